// The reader's wait rule and the arrival rate it is sized by, as plain values.
#include <cmath>

#include "common/TestSupport.h"
#include "playback/ReadAhead.h"

Q_DECLARE_METATYPE(ReadAhead::State)

namespace {

constexpr qint64 kMiB = qint64(1) << 20;
constexpr qint64 kFirstRead = ReadAhead::kFloorBytes + 1;

// A 60-second item of 300 000 bytes a second, read from its start, nothing on disk yet.
ReadAhead::State Item() {
    ReadAhead::State s;
    s.mediaSize = 18000000;
    s.bitrate = 300000;
    s.cacheBytes = 2 * kMiB;
    return s;
}

} // namespace

class tst_ReadAhead : public QObject {
    Q_OBJECT

private slots:
    // The rate is unknown until the samples span a quarter second, then the bytes over the time
    // of the last three seconds.
    void rate_data() {
        QTest::addColumn<QList<qint64>>("samples"); // ms, offset, ms, offset, ...
        QTest::addColumn<double>("rate");
        QTest::newRow("no sample") << QList<qint64>{} << -1.0;
        QTest::newRow("one sample") << QList<qint64>{0, 5000} << -1.0;
        QTest::newRow("too short a span") << QList<qint64>{0, 0, 100, 50000, 200, 90000} << -1.0;
        QTest::newRow("steady") << QList<qint64>{0, 0, 100, 20000, 200, 40000, 300, 60000}
                                << 200000.0;
        // Fast at first, then slow: only the last three seconds count.
        QTest::newRow("window") << QList<qint64>{0, 0, 1000, 4000000, 2000, 4100000, 3000,
                                                 4200000, 4000, 4300000, 5000, 4400000}
                                << 100000.0;
        // A stalled download measures nothing arriving.
        QTest::newRow("stalled") << QList<qint64>{0, 70000, 500, 70000, 1000, 70000} << 0.0;
        // The file started again from byte 0: what came before says nothing of the new transfer.
        QTest::newRow("restarted") << QList<qint64>{0, 0, 1000, 900000, 1100, 0, 1200, 10000}
                                   << -1.0;
        QTest::newRow("same instant") << QList<qint64>{0, 0, 500, 10000, 500, 50000} << 100000.0;
    }
    void rate() {
        QFETCH(QList<qint64>, samples);
        QFETCH(double, rate);
        ArrivalRate meter;
        for (int i = 0; i + 1 < samples.size(); i += 2)
            meter.Sample(samples.at(i), samples.at(i + 1));
        QCOMPARE(meter.BytesPerSecond(), rate);
    }

    // The bytes a wait waits for after it began, for links above and below the bitrate.
    void target_data() {
        QTest::addColumn<ReadAhead::State>("state");
        QTest::addColumn<qint64>("target");
        ReadAhead::State s = Item();

        s.rate = 3000000; // ten times the bitrate: the least reserve, two seconds of the item
        QTest::newRow("fast link") << s << qint64(600000);
        s.tempo = 2.0; // played twice as fast: four seconds of the item
        QTest::newRow("fast link at 2x") << s << qint64(1200000);
        s.tempo = 1.0;
        s.readPosition = 3000000;
        s.onDisk = s.waitStart = 3050000; // what is ahead counts
        QTest::newRow("fast link, some ahead") << s << qint64(600000 - 50000);
        s = Item();
        s.bitrate = 50000; // two seconds of a small item are less than a whole read
        s.rate = 500000;
        QTest::newRow("fast link, small item") << s << kFirstRead;

        s = Item();
        s.rate = 1.2 * s.bitrate; // a little above the bitrate: the rest arrives in time
        QTest::newRow("1.2x the bitrate") << s << qint64(600000);

        s.rate = 0.8 * s.bitrate; // below: the reserve must last until the rest has arrived
        s.cacheBytes = 100 * kMiB;
        const qint64 through = qint64(std::ceil(18000000 * (1 - 0.8 / ReadAhead::kMargin)));
        QTest::newRow("0.8x the bitrate") << s << through;
        s.cacheBytes = 2 * kMiB; // never more than the cache
        QTest::newRow("0.8x, small cache") << s << 2 * kMiB;
        s.rate = 0;
        QTest::newRow("stalled link") << s << 2 * kMiB;
        s.rate = -1;
        QTest::newRow("rate not known yet") << s << 2 * kMiB;
        s.rate = 1000000;
        s.fixed = true;
        QTest::newRow("fixed rule, fast link") << s << 2 * kMiB;

        // Near the end: never more than the rest of the file, however slow the link.
        s = Item();
        s.rate = 0.1 * s.bitrate;
        s.readPosition = 17900000;
        s.onDisk = s.waitStart = 17950000;
        QTest::newRow("near the end") << s << qint64(50000);
        s.cacheBytes = 100 * kMiB;
        QTest::newRow("near the end, large cache") << s << qint64(50000);

        // While the container opens the bitrate is unknown: the read can be whole.
        s = Item();
        s.bitrate = 0;
        s.onDisk = s.waitStart = 30000;
        QTest::newRow("opening") << s << kFirstRead - 30000;
        s.mediaSize = 80000;
        QTest::newRow("opening a small file") << s << qint64(50000);

        // A read position beyond the bytes on disk (a seek) waits for the gap as well.
        s = Item();
        s.rate = 3000000;
        s.readPosition = 400000;
        s.onDisk = s.waitStart = 300000;
        QTest::newRow("beyond the download") << s << qint64(100000 + 600000);
        s.rate = -1;
        QTest::newRow("beyond the download, no rate") << s << 100000 + 2 * kMiB;
    }
    void target() {
        QFETCH(ReadAhead::State, state);
        QFETCH(qint64, target);
        QCOMPARE(qint64(ReadAhead::Target(state)), target);
    }

    // However the link and the item are, the wait ends once the cache beyond the read position
    // has arrived.
    void neverBeyondCache_data() {
        QTest::addColumn<double>("rateToBitrate");
        QTest::addColumn<double>("tempo");
        for (double r : {0.0, 0.3, 0.8, 1.0, 1.2, 2.0, 10.0})
            for (double t : {0.5, 1.0, 4.0})
                QTest::newRow(qPrintable(QStringLiteral("rate %1x, tempo %2").arg(r).arg(t)))
                    << r << t;
    }
    void neverBeyondCache() {
        QFETCH(double, rateToBitrate);
        QFETCH(double, tempo);
        for (int64_t position : {int64_t(0), int64_t(1000000), int64_t(17000000)}) {
            ReadAhead::State s = Item();
            s.cacheBytes = kMiB;
            s.tempo = tempo;
            s.rate = rateToBitrate * s.bitrate;
            s.readPosition = position;
            s.onDisk = s.waitStart = position + 1000;
            const int64_t t = ReadAhead::Target(s);
            QVERIFY(t >= 0);
            QVERIFY(t <= kMiB);
            QVERIFY(t <= s.mediaSize - s.waitStart);
        }
    }
};

KORVANE_TEST_MAIN(tst_ReadAhead)
#include "tst_ReadAhead.moc"
