// The learner's local progress: watched stretches merged into a union of second ranges (overlap,
// touching, seeks back and forth), the stored form kept small and read back even when damaged,
// the shares, and the table kept only in databases of this version.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "common/TestSupport.h"
#include "core/Progress.h"
#include "core/Store.h"

Q_DECLARE_METATYPE(Spans)

namespace {

// The two ids differ in their last digit alone, so a lookup that ignored the end of the id would
// mix up their records. The bytes of kId are spelled out again in the raw INSERT in store() and
// must be changed there too.
QByteArray const kId = QByteArray::fromHex("5f01ab00112233445566778a");
QByteArray const kOther = QByteArray::fromHex("5f01ab00112233445566778b");

// "0-10 20-30" as spans.
Spans Parse(QString const &text) {
    // Spans are taken as written, neither sorted nor joined, and an empty text gives none. A minus
    // sign cannot be read here because it is also the separator: "-10-20" would split into an
    // empty part, 10 and 20, and give 0-10.
    Spans spans;
    for (QString const &part : text.split(' ', Qt::SkipEmptyParts)) {
        QStringList const ends = part.split('-');
        spans.append(Span{ends.value(0).toInt(), ends.value(1).toInt()});
    }
    return spans;
}

// The reverse of Parse, so expected results can be written as text; no spans give an empty string.
QString Show(Spans const &spans) {
    QStringList parts;
    for (Span const &span : spans)
        parts << QStringLiteral("%1-%2").arg(span.from).arg(span.to);
    return parts.join(' ');
}

QStringList Tables() {
    // Sorted so that two listings can be compared whatever order the driver reports.
    QStringList tables = QSqlDatabase::database().tables();
    tables.sort();
    return tables;
}

} // namespace

// merge, bounded, share and storedForm work on values alone. store and otherVersionUntouched need
// a database and call Reopen first, then bring it into the state they want before Store::Prepare.
class tst_Progress : public QObject {
    Q_OBJECT

    void Reopen() {
        // Passing false keeps database() from opening the connection just to close it. The handle
        // is a temporary that is gone before removeDatabase, which needs the connection to be out
        // of use, and the files are deleted after that.
        QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
        QDir(Store::DataDir()).removeRecursively();
        QVERIFY(Store::Open());
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Korvane"); }

    // Runs after each test, including those that opened no database; the handle is then invalid
    // and both calls do nothing. Queries in the tests are locals, so they are destroyed before the
    // connection is removed.
    void cleanup() {
        QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

    // Each stretch, in the order watched, merged into what was there.
    void merge_data() {
        QTest::addColumn<QString>("stretches");
        // A limit of 0 means that the duration is not known and nothing is cut at the end.
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << "10-40" << 0 << "10-40";
        QTest::newRow("overlap") << "10-40 30-60" << 0 << "10-60";
        QTest::newRow("overlap before") << "30-60 10-40" << 0 << "10-60";
        QTest::newRow("inside") << "10-60 20-30" << 0 << "10-60";
        QTest::newRow("around") << "20-30 10-60" << 0 << "10-60";
        QTest::newRow("touching") << "0-20 20-40" << 0 << "0-40";
        QTest::newRow("touching before") << "20-40 0-20" << 0 << "0-40";
        // Spans join when one ends at the second where the other starts. Here the second between
        // 20 and 21 was not watched, so the gap stays.
        QTest::newRow("a second apart") << "0-20 21-40" << 0 << "0-20 21-40";
        // 5-65 overlaps the first and the last span and swallows the one between, so three spans
        // become one.
        QTest::newRow("bridging two") << "0-10 30-40 60-70 5-65" << 0 << "0-70";
        QTest::newRow("between two") << "0-10 50-60 20-30" << 0 << "0-10 20-30 50-60";
        // 0 to 100, a jump to 300 and on to 320, back to 50 and on to 120, forward again.
        QTest::newRow("seeks back and forth")
            << "0-100 300-320 50-120 310-330 200-210" << 0 << "0-120 200-210 300-330";
        QTest::newRow("same stretch again") << "0-60 0-60 0-60" << 0 << "0-60";
        QTest::newRow("cut to the duration") << "50-90" << 60 << "50-60";
        QTest::newRow("wholly past the end") << "70-90" << 60 << "";
        QTest::newRow("before the start") << "-10-20" << 0 << "0-20";
        QTest::newRow("empty") << "20-20" << 0 << "";
        // A stretch that ends before it starts is dropped, not turned round.
        QTest::newRow("backwards") << "30-20" << 0 << "";
    }
    void merge() {
        QFETCH(QString, stretches);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        Spans spans;
        // "-10-20" reads as from -10 to 20
        for (QString part : stretches.split(' ', Qt::SkipEmptyParts)) {
            // The leading minus is taken off before Parse and put back on the start: "-10-20" is
            // parsed as 10-20 and becomes -10 to 20, which Merge has to cut to 0-20.
            bool const negative = part.startsWith('-');
            Span span = Parse(negative ? part.mid(1) : part).value(0);
            if (negative)
                span.from = -span.from;
            spans = Progress::Merge(spans, span, limit);
        }
        QCOMPARE(Show(spans), expected);
    }

    // However often and however scattered the watching, the record stays within its bound, and
    // a bounded record still covers everything that was watched.
    void bounded() {
        Spans spans;
        qint64 watched = 0;
        for (int i = 0; i < 2000; ++i) {
            // The spans run 0-6, 10-16 and so on up to 19990-19996, so none touch and the list
            // would grow to 2000 without a bound.
            Span const span{i * 10, i * 10 + 6}; // four seconds apart each
            watched += 6;
            spans = Progress::Merge(spans, span, 0);
            QVERIFY(spans.size() <= Progress::kMaxSpans);
        }
        // The record must use its full bound, not shrink further than needed.
        QCOMPARE(spans.size(), Progress::kMaxSpans);
        // Staying within the bound means closing gaps, which counts unwatched seconds as watched.
        // The sum may therefore exceed the 12000 seconds really watched but must not fall below
        // them.
        QVERIFY(Progress::Seconds(spans, 0) >= watched);
        QCOMPARE(spans.first().from, 0);
        QCOMPARE(spans.last().to, 1999 * 10 + 6);
        // Strictly less, because spans that touch should have been joined.
        for (int i = 1; i < spans.size(); ++i)
            QVERIFY(spans[i - 1].to < spans[i].from);
        // A span is stored as two 32-bit numbers, 8 bytes.
        QVERIFY(Progress::Encode(spans).size() <= Progress::kMaxSpans * 8);

        // Watching the same hour a thousand times keeps one span.
        Spans again;
        for (int i = 0; i < 1000; ++i)
            again = Progress::Merge(again, Span{0, 3600}, 3600);
        QCOMPARE(Progress::Encode(again).size(), 8);
    }

    void share_data() {
        QTest::addColumn<QString>("spans");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("done");
        QTest::newRow("nothing") << "" << 100 << 0 << false;
        QTest::newRow("a third, rounded down") << "0-1" << 3 << 33 << false;
        // 1 of 3600 is about 0.03 percent and would round down to 0; a started item must show at
        // least 1.
        QTest::newRow("a second of an hour shows") << "0-1" << 3600 << 1 << false;
        QTest::newRow("two spans") << "0-20 50-70" << 100 << 40 << false;
        QTest::newRow("just under ninety") << "0-89" << 100 << 89 << false;
        QTest::newRow("ninety") << "0-90" << 100 << 90 << true;
        // 54 of 61 is 88.5 percent, rounded down to 88 and short of the 90 at which an item counts
        // as done.
        QTest::newRow("ninety of an odd length") << "0-54" << 61 << 88 << false;
        QTest::newRow("all") << "0-100" << 100 << 100 << true;
        QTest::newRow("past the end counts to the end") << "50-500" << 100 << 50 << false;
        // Without a duration there is no share to work out, so the result is 0 and not done.
        QTest::newRow("no duration") << "0-100" << 0 << 0 << false;
    }
    void share() {
        QFETCH(QString, spans);
        QFETCH(int, duration);
        QFETCH(int, percent);
        QFETCH(bool, done);
        QCOMPARE(Progress::Share(Parse(spans), duration), percent);
        QCOMPARE(Progress::Done(Parse(spans), duration), done);
    }

    // Big-endian int32 pairs; a damaged value gives back what is well-formed in it, mended.
    void storedForm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("spans");
        QTest::newRow("two") << QByteArray::fromHex("0000000000000014000000320000003c")
                             << "0-20 50-60";
        QTest::newRow("empty") << QByteArray() << "";
        // Twelve bytes hold one whole pair and half of another; the half is ignored.
        QTest::newRow("cut short") << QByteArray::fromHex("000000000000001400000032") << "0-20";
        // The pairs are 50-60, 0-20 and 16-64, followed by two stray bytes. Sorted and joined they
        // give 0-64.
        QTest::newRow("out of order and overlapping")
            << QByteArray::fromHex("000000320000003c000000000000001400000010000000400000")
            << "0-64";
        // The first pair, 20-0, is dropped; the second, -10 to 10, is cut at zero.
        QTest::newRow("backwards and negative")
            << QByteArray::fromHex("0000001400000000fffffff60000000a") << "0-10";
    }
    void storedForm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, spans);
        QCOMPARE(Show(Progress::Decode(bytes)), spans);
        // The round trip can compare spans directly because the expected texts are already sorted
        // and disjoint.
        QCOMPARE(Progress::Decode(Progress::Encode(Parse(spans))), Parse(spans));
    }

    // The record in the database: merged over several stops, marked whole, cleared; texts read.
    void store() {
        Reopen();
        Store::Prepare();
        QVERIFY(Progress::Available());
        Spans merged;
        QVERIFY(Progress::Add(kId, Span{0, 100}, 600, &merged));
        QVERIFY(Progress::Add(kId, Span{300, 320}, 600, &merged));
        QVERIFY(Progress::Add(kId, Span{90, 130}, 600, &merged));
        QCOMPARE(Show(merged), QStringLiteral("0-130 300-320"));
        Progress::Item item;
        QVERIFY(Progress::Load(kId, &item));
        QCOMPARE(item.spans, merged);
        QVERIFY(!item.read);

        // Marking the same item twice must succeed both times and leave one record.
        QVERIFY(Progress::SetRead(kOther));
        QVERIFY(Progress::SetRead(kOther));
        Progress::Items items;
        QVERIFY(Progress::Load(&items));
        QCOMPARE(items.size(), 2);
        QVERIFY(items.value(kOther).read);
        QVERIFY(items.value(kOther).spans.isEmpty());
        QCOMPARE(items.value(kId).spans, merged);

        QVERIFY(Progress::SetWatched(kId, 600, &merged));
        QCOMPARE(Show(merged), QStringLiteral("0-600"));
        QVERIFY(!Progress::SetWatched(kId, 0)); // no duration, nothing to mark

        QVERIFY(Progress::Clear({kId, kOther}));
        // items still holds the two records loaded before, so Load has to replace the contents and
        // not add to them.
        QVERIFY(Progress::Load(&items));
        QVERIFY(items.isEmpty());
        QVERIFY(Progress::Clear({}));

        // A damaged row does not stop the next merge.
        QSqlQuery bad;
        // The spans value is six bytes, too short for one pair, and the read flag is text instead
        // of a number. The row has the id of kId, so the next Add meets it and must start from no
        // spans.
        QVERIFY(bad.exec("INSERT INTO progress (id, spans, read) VALUES "
                         "(x'5f01ab00112233445566778a', x'0000000a0000', 'x')"));
        QVERIFY(Progress::Add(kId, Span{10, 20}, 600, &merged));
        QCOMPARE(Show(merged), QStringLiteral("10-20"));
    }

    // A database of another version gets no table, and watching, marking, reading and clearing
    // leave its file as it was.
    void otherVersionUntouched() {
        Reopen();
        QSqlQuery q;
        // These tables are made between Open and Prepare, so Prepare finds a database that already
        // says it has version 2.
        QVERIFY(q.exec("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
        QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('ver', '2')"));
        QVERIFY(q.exec("CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, "
                       "PRIMARY KEY (id, key))"));
        Store::Prepare();
        QFile file(Store::FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Taken after Prepare, so the comparison at the end covers what the Progress calls do to
        // the file.
        QByteArray const before = file.readAll();
        file.close();
        QStringList const tables = Tables();

        QVERIFY(!Progress::Available());
        // Starts with an entry so that the check below shows a failed Load empties the map.
        Progress::Items items{{kId, Progress::Item{}}};
        QVERIFY(!Progress::Load(&items));
        QVERIFY(items.isEmpty());
        QVERIFY(!Progress::Add(kId, Span{0, 60}, 600));
        QVERIFY(!Progress::SetWatched(kId, 600));
        QVERIFY(!Progress::SetRead(kId));
        QVERIFY(!Progress::Clear({kId}));

        QCOMPARE(Tables(), tables);
        QVERIFY(!tables.contains("progress"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

KORVANE_TEST_MAIN(tst_Progress)
#include "tst_Progress.moc"
