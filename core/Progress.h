// How far the learner has come, kept on this computer only: the seconds watched of each media
// item (the union of its viewed stretches) and the texts opened. The service never sees it; it
// gets the view records as before. GUI thread, on the default connection.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVector>

// Seconds [from, to) of an item.
struct Span {
    int from = 0;
    int to = 0;

    bool operator==(Span const &other) const { return from == other.from && to == other.to; }
};
using Spans = QVector<Span>;

class Progress {
public:
    // The table exists in databases of this program's version only; any other is left as it is
    // and simply shows no progress.
    static char const *const kSchema;
    // However often an item is watched, it keeps at most this many stretches: past it the
    // narrowest gaps are taken as watched.
    static constexpr int kMaxSpans = 256;
    // An item counts as watched from this share on.
    static constexpr int kDonePercent = 90;

    struct Item {
        Spans spans;
        bool read = false; // a text that was opened
    };
    using Items = QHash<QByteArray, Item>;

    // The union of sorted, disjoint spans with one more: sorted and disjoint again, touching
    // spans joined, everything cut to [0, limit] when limit > 0, and at most kMaxSpans.
    static Spans Merge(Spans spans, Span add, int limit);
    // Seconds covered, within [0, limit] when limit > 0.
    static qint64 Seconds(Spans const &spans, int limit);
    // part of whole in whole percent, rounded down but at least 1 when part is positive, 0..100;
    // 0 when whole is not positive.
    static int Percent(qint64 part, qint64 whole);
    // Share watched of an item of the given duration in seconds, and whether it counts as done.
    static int Share(Spans const &spans, int duration);
    static bool Done(Spans const &spans, int duration);

    // The stored form: each span as two big-endian int32. Decoding keeps every well-formed span
    // of a damaged value and merges them again, so a bad row cannot stop later merges.
    static QByteArray Encode(Spans const &spans);
    static Spans Decode(QByteArray const &bytes);

    // Whether this database keeps progress.
    static bool Available();
    // Every item's progress; false (and nothing) when the database keeps none.
    static bool Load(Items *items);
    static bool Load(QByteArray const &id, Item *item);
    // Merges a watched stretch into the item's record; merged receives the item's spans after it.
    // False, with nothing written, when the database keeps no progress.
    static bool Add(QByteArray const &id, Span span, int duration, Spans *merged = nullptr);
    // The whole item as watched.
    static bool SetWatched(QByteArray const &id, int duration, Spans *merged = nullptr);
    // A text as opened.
    static bool SetRead(QByteArray const &id);
    // Forgets the progress of these items.
    static bool Clear(QList<QByteArray> const &ids);

private:
    static bool Write(QByteArray const &id, Item const &item);
};
