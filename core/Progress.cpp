/*
 * Keeps the watched stretches of media items and the opened flag of texts in the `progress` table,
 * and computes shares from them. A change goes through a full cycle: Load reads the row, Merge or
 * the flag alters the item, and Write replaces the row. Merge is also what Decode uses, so spans
 * read from the database are sorted and disjoint before anything else sees them.
 */
#include "core/Progress.h"

#include <algorithm>
#include <climits>

#include <QDataStream>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {
char const *const kTable = "progress";
constexpr int kSpanBytes = 8; // two int32
} // namespace

char const *const Progress::kSchema =
    "CREATE TABLE IF NOT EXISTS progress (id BLOB PRIMARY KEY, spans BLOB, read INTEGER)";

// The given spans must already be sorted and disjoint. The new one is clipped, inserted by its
// start and joined in one pass: [0,10) and [20,30) with [10,20) added become [0,30), because a
// span that starts exactly at the previous end is joined too.
Spans Progress::Merge(Spans spans, Span add, int limit) {
    add.from = qMax(0, add.from);
    if (limit > 0)
        add.to = qMin(limit, add.to);
    // Also drops a stretch that lies wholly past the limit: with limit 100, [120,130) becomes
    // [120,100) and adds nothing.
    if (add.to <= add.from)
        return spans;
    auto const at = std::lower_bound(spans.begin(), spans.end(), add,
                                     [](Span const &a, Span const &b) { return a.from < b.from; });
    spans.insert(at, add);
    Spans joined;
    joined.reserve(spans.size());
    for (Span const &span : qAsConst(spans)) {
        if (!joined.isEmpty() && span.from <= joined.last().to)
            joined.last().to = qMax(joined.last().to, span.to);
        else
            joined.append(span);
    }
    // Filling the narrowest gap costs the least: the share grows by the fewest seconds.
    while (joined.size() > kMaxSpans) {
        // Index i stands for the gap between spans i and i + 1. With [0,10), [12,20) and [50,60)
        // the gaps are 2 and 30, so the first two would become [0,20).
        int narrowest = 0;
        for (int i = 1; i + 1 < joined.size(); ++i)
            if (joined[i + 1].from - joined[i].to <
                joined[narrowest + 1].from - joined[narrowest].to)
                narrowest = i;
        joined[narrowest].to = joined[narrowest + 1].to;
        joined.remove(narrowest + 1);
    }
    return joined;
}

qint64 Progress::Seconds(Spans const &spans, int limit) {
    qint64 seconds = 0;
    for (Span const &span : spans) {
        // Decode merges without a limit, so a stored span may reach past the duration; it is
        // clipped again for the count.
        int const to = limit > 0 ? qMin(limit, span.to) : span.to;
        int const from = qMax(0, span.from);
        if (to > from)
            seconds += to - from;
    }
    return seconds;
}

int Progress::Percent(qint64 part, qint64 whole) {
    if (whole <= 0 || part <= 0)
        return 0;
    if (part >= whole)
        return 100;
    // Anything watched shows, and only all of it is 100.
    return qMax(1, int(part * 100 / whole));
}

int Progress::Share(Spans const &spans, int duration) {
    return Percent(Seconds(spans, duration), duration);
}

bool Progress::Done(Spans const &spans, int duration) {
    // Compared by multiplication so that no rounding decides: of 10 seconds, 9 are enough (900 >=
    // 900), while of 7 seconds 6 are not (600 < 630). Without the duration check an item of length
    // 0 would count as done.
    return duration > 0 && Seconds(spans, duration) * 100 >= qint64(duration) * kDonePercent;
}

QByteArray Progress::Encode(Spans const &spans) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (Span const &span : spans)
        out << qint32(span.from) << qint32(span.to);
    return bytes;
}

Spans Progress::Decode(QByteArray const &bytes) {
    Spans spans;
    QDataStream in(bytes);
    // Bytes after the last whole span are ignored: a value of 20 bytes gives two spans.
    for (int i = 0; i + kSpanBytes <= bytes.size(); i += kSpanBytes) {
        qint32 from = 0;
        qint32 to = 0;
        in >> from >> to;
        spans = Merge(spans, Span{from, to}, 0); // a span out of order or overlapping is mended
    }
    return spans;
}

bool Progress::Available() {
    QSqlDatabase const db = QSqlDatabase::database();
    return db.isOpen() && db.tables().contains(QLatin1String(kTable));
}

bool Progress::Load(Items *items) {
    items->clear();
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT id, spans, read FROM progress")))
        return false;
    while (q.next())
        items->insert(q.value(0).toByteArray(),
                      Item{Decode(q.value(1).toByteArray()), q.value(2).toInt() != 0});
    return true;
}

// An item without a row is no failure: it returns true with an empty record, which lets Add and
// SetRead create the row.
bool Progress::Load(QByteArray const &id, Item *item) {
    *item = Item();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT spans, read FROM progress WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return false;
    if (q.next())
        *item = Item{Decode(q.value(0).toByteArray()), q.value(1).toInt() != 0};
    return true;
}

// Replaces the whole row, so the item must carry both columns; the callers load it first to keep
// the one they do not change.
bool Progress::Write(QByteArray const &id, Item const &item) {
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO progress (id, spans, read) VALUES (?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(Encode(item.spans));
    q.addBindValue(item.read ? 1 : 0);
    return q.exec();
}

bool Progress::Add(QByteArray const &id, Span span, int duration, Spans *merged) {
    Item item;
    if (!Load(id, &item))
        return false;
    item.spans = Merge(item.spans, span, duration);
    // Filled before the write, so the caller has the new spans even when storing them fails.
    if (merged)
        *merged = item.spans;
    return Write(id, item);
}

bool Progress::SetWatched(QByteArray const &id, int duration, Spans *merged) {
    return duration > 0 && Add(id, Span{0, duration}, duration, merged);
}

bool Progress::SetRead(QByteArray const &id) {
    Item item;
    if (!Load(id, &item))
        return false;
    if (item.read)
        return true;
    item.read = true;
    return Write(id, item);
}

bool Progress::Clear(QList<QByteArray> const &ids) {
    if (!Available())
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM progress WHERE id = ?"));
    QVariantList binds;
    for (QByteArray const &id : ids)
        binds << id;
    q.addBindValue(binds);
    // An empty list succeeds without running anything; otherwise the statement runs once per id,
    // and an id without a row deletes nothing.
    return ids.isEmpty() || q.execBatch();
}
