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

        // Well above the bitrate: the next picture and a second of sound, from the index.
        s.rate = 3000000;
        s.quickBytes = 450000;
        QTest::newRow("fast link") << s << qint64(450000);
        s.quickBytes = 0; // no index: a second of the item
        QTest::newRow("fast link, no index") << s << qint64(300000);
        s.tempo = 2.0; // a second of sound played twice as fast is two of the item
        QTest::newRow("fast link at 2x") << s << qint64(600000);
        s.tempo = 1.0;
        s.quickBytes = 450000;
        s.readPosition = 3000000;
        s.onDisk = s.waitStart = 3050000; // what is ahead counts
        QTest::newRow("fast link, some ahead") << s << qint64(450000 - 50000);
        s = Item();
        s.rate = 3000000;
        s.quickBytes = 20000; // never less than a whole read
        QTest::newRow("fast link, little to play") << s << kFirstRead;
        s = Item();
        s.bitrate = 50000; // a second of a small item is less than a whole read
        s.rate = 500000;
        QTest::newRow("fast link, small item") << s << kFirstRead;

        // From kFastRatio down, the reader's lead is rebuilt from a reserve of two seconds.
        s = Item();
        s.quickBytes = 450000;
        s.rate = ReadAhead::kFastRatio * s.bitrate;
        QTest::newRow("at the fast ratio") << s << qint64(450000);
        s.rate = 0.99 * ReadAhead::kFastRatio * s.bitrate;
        QTest::newRow("just below the fast ratio") << s << qint64(600000);
        s.tempo = 0.5; // played at half speed the same link is well above what playing drains
        QTest::newRow("below the fast ratio, slow tempo") << s << qint64(450000);
        s = Item();
        s.rate = 1.2 * s.bitrate; // a little above the bitrate: the rest arrives in time
        QTest::newRow("1.2x the bitrate") << s << qint64(600000);

        s.rate = 0.8 * s.bitrate; // below: the reserve must last until the rest has arrived
        s.cacheBytes = 100 * kMiB;
        // The reader keeps two reads and half a second of frames ahead of playing: the rest must
        // be there before the reader, not playing, reaches the end.
        const double lead = 2.0 * kFirstRead + ReadAhead::kLeadSeconds * 300000;
        const qint64 through =
            qint64(std::ceil(18000000 - 0.8 / ReadAhead::kMargin * (18000000 - lead)));
        QTest::newRow("0.8x the bitrate") << s << through;
        s.readPosition = s.onDisk = s.waitStart = 17800000; // less left than the reader's lead
        QTest::newRow("0.8x, the rest within the lead") << s << qint64(200000);
        s.readPosition = s.onDisk = s.waitStart = 0;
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
        QTest::newRow("beyond the download") << s << qint64(100000 + 300000);
        s.rate = -1;
        QTest::newRow("beyond the download, no rate") << s << 100000 + 2 * kMiB;
    }
    void target() {
        QFETCH(ReadAhead::State, state);
        QFETCH(qint64, target);
        QCOMPARE(qint64(ReadAhead::Target(state)), target);
    }

    // The bytes that hold the next picture and some seconds of sound, walked through a small index:
    // sound at 0 and 0.5 s in front of the key frame, then sound and pictures every half second.
    void quickBytes_data() {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("needPicture");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("a second with its picture") << qint64(1000) << 1.0 << true << qint64(5200);
        QTest::newRow("sound alone") << qint64(1000) << 0.4 << false << qint64(100);
        QTest::newRow("the picture comes late") << qint64(1000) << 0.4 << true << qint64(5200);
        // Inside a packet: the reader is past its start, so the next entry begins the count.
        QTest::newRow("inside a packet") << qint64(1150) << 1.0 << true << qint64(7250);
        QTest::newRow("near the end") << qint64(6200) << 5.0 << true << qint64(2300);
        QTest::newRow("past the index") << qint64(9000) << 1.0 << true << qint64(0);
    }
    void quickBytes() {
        QFETCH(qint64, from);
        QFETCH(double, seconds);
        QFETCH(bool, needPicture);
        QFETCH(qint64, bytes);
        auto entry = [](uint32_t pos, int64_t ms, uint32_t size, uint8_t type) {
            lumo::Entry e;
            e.pos = pos;
            e.timestamp = ms * 1000;
            e.size = size;
            e.type = type;
            return e;
        };
        const std::vector<lumo::Entry> index{
            entry(1000, 0, 100, 0),     entry(1100, 500, 100, 0),  entry(1200, 0, 5000, 2),
            entry(6200, 1000, 100, 0),  entry(6300, 500, 1000, 1), entry(7300, 1500, 100, 0),
            entry(7400, 1000, 1000, 1), entry(8400, 2000, 100, 0),
        };
        const auto at = [&index](int i) -> const lumo::Entry & { return index.at(size_t(i)); };
        QCOMPARE(qint64(ReadAhead::QuickBytes(int(index.size()), at, from, seconds, needPicture)),
                 bytes);
        QCOMPARE(qint64(ReadAhead::QuickBytes(0, at, from, seconds, needPicture)), qint64(0));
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
            s.quickBytes = 3 * kMiB; // a second of a large key frame, more than the cache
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
