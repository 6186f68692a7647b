// ctest: labels threads
// ctest: timeout 300
// Playing an item while its file downloads: the decoder with its downloader against the local
// course service (faults and throttling), sound going to the PulseAudio null sink.
#include <atomic>
#include <memory>

#include <QAudioDeviceInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

extern "C" {
#include <libavutil/frame.h>
}

#include "common/DecoderRelay.h"
#include "common/TestMedia.h"
#include "common/TestSupport.h"
#include "core/DownloadAddress.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/LumoMemorySource.h"
#include "playback/LumoReader.h"
#include "playback/Player.h"
#include "playback/ThreadOrder.h"
#include "tools/ServiceProcess.h"

// QSKIP returns only from the function it is written in, so the check is a macro.
#define REQUIRE_SOUND()                                                                            \
    do {                                                                                           \
        if (!m_device)                                                                             \
            QSKIP("no audio output device: the PulseAudio null sink is not running");              \
    } while (false)

namespace {

WMedia *const kMedia = reinterpret_cast<WMedia *>(quintptr(0x5eed)); // never dereferenced
const QByteArray kLid = QByteArray::fromHex("0a0b");
const QByteArray kCid = QByteArray::fromHex("0c0d");
const QByteArray kId = QByteArray::fromHex("5f01ab00112233445566778a");
constexpr qint64 kMiB = 1 << 20;

QList<int> Positions(const QSignalSpy &spy) {
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toInt());
    return out;
}

} // namespace

class tst_Progressive : public QObject {
    Q_OBJECT

    QTemporaryDir m_clips;
    QByteArray m_short; // 4 s, about 140 KB
    QByteArray m_long;  // 8 s, about 1.4 MB
    QByteArray m_sound; // 40 s of sound only, about 9 KB a second
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<DecoderRelay> m_relay;
    bool m_device = false;

    QByteArray Make(const QString &name, const QStringList &video, int seconds) {
        TestMedia::ClipSpec spec;
        spec.video = video.value(0);
        spec.seconds = seconds;
        spec.extra = video.mid(1);
        QFile f(TestMedia::MakeClip(QDir(m_clips.path()), name, spec));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    QString FilePath() const {
        return m_folder->filePath(CourseFolder::MediaFileName(kId, CourseFolder::Variant::Normal));
    }
    QString LogPath() const {
        return "/" + DownloadAddress::CoursePath(kLid, kCid) + "/" +
               CourseFolder::MediaFileName(kId, CourseFolder::Variant::Normal);
    }
    QByteArray OnDisk() const {
        QFile f(FilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Serves the clip, keeps its first `keep` bytes in the course folder, and gives the run's
    // item (servers mask 1 unless told).
    MediaItem Place(const QByteArray &clip, qint64 keep, int mask = 1) {
        QFile in(m_service->ContentFile(kLid.toHex(), kCid.toHex(),
                                        CourseFolder::MediaFileName(kId, {})));
        QDir().mkpath(QFileInfo(in).absolutePath());
        in.open(QIODevice::WriteOnly);
        in.write(clip);
        in.close();
        QFile out(FilePath());
        out.open(QIODevice::WriteOnly);
        out.write(clip.left(int(keep)));
        MediaItem item;
        item.id = kId;
        item.size = clip.size();
        item.servers = mask;
        return item;
    }
    void Faults(const QByteArray &json) {
        QCOMPARE(m_service->Control(R"({"faults":)" + json + "}"), 200);
    }
    bool WaitEnded() {
        QElapsedTimer t;
        t.start();
        while ((m_decoder->PendingStarts() > 0 || m_decoder->downloader()->busy) &&
               t.elapsed() < TestSupport::Scaled(10000))
            QTest::qWait(20);
        return m_decoder->PendingStarts() == 0 && !m_decoder->downloader()->busy;
    }

private slots:
    void initTestCase() {
        m_device = !QAudioDeviceInfo::defaultOutputDevice().isNull();
        m_short = Make("short", {"testsrc=size=320x240:rate=30", "-g", "15"}, 4);
        m_long = Make("long", {"testsrc2=size=320x240:rate=30", "-crf", "14", "-g", "30"}, 8);
        m_sound = Make("sound", {}, 40);
        QVERIFY(m_short.size() > 100000 && m_long.size() > 600000 && m_sound.size() > 300000);
    }

    void init() {
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->Start({{"servers", QJsonArray{0, 1, 2, 3, 4, 5}}}));
        m_folder = std::make_unique<QTemporaryDir>(TestSupport::TempRoot() + "/course-XXXXXX");
        m_decoder = std::make_unique<Decoder>();
        m_relay = std::make_unique<DecoderRelay>(m_decoder.get());
        connect(m_relay.get(), &DecoderRelay::Paint, m_relay.get(), [](AVFrame *frame) {
            ThreadOrder::Acquire(frame); // the test is the receiver and owns the frame
            av_frame_free(&frame);
        });
        m_decoder->SetCourseFolder(QDir(m_folder->path()));
        const QString suffix =
            QStringLiteral(":%1").arg(m_service->Ready().value("downloadPort").toInt());
        m_decoder->SetDownloadBase(DownloadAddress::PlaybackBase(kLid, kCid, suffix));
        m_decoder->SetOutputSize(640, 360);
        Downloader::Timing fast;
        fast.pauseStepMs = 1;
        // A time-out that a loaded machine reaches turns an answer into a failed transfer.
        fast.timeoutUnitMs = TestSupport::Scaled(1000);
        fast.timeoutCapMs = TestSupport::Scaled(2000);
        m_decoder->downloader()->SetTiming(fast);
    }

    void cleanup() {
        m_decoder.reset();
        QCoreApplication::sendPostedEvents(); // paints still queued to the test are freed
        m_relay.reset();
        m_folder.reset();
        m_service.reset();
    }

    // An empty file: the run reports itself starting, waits with Loading(0.0) and no text until
    // the first chunk is on disk, starts, and plays on while the rest arrives.
    void emptyFilePlaysAfterFirstChunk() {
        REQUIRE_SOUND();
        // The first answer brings more than the cache (1 MiB) and stalls; later attempts stall at
        // once until the test lets the rest through, so the run surely starts while the file is
        // still incomplete, however slow the build. The reader waits for the cache beyond what
        // is on disk when it comes within 128 KiB of it, which on a slow build can be as late
        // as 128 KiB into the file: the first answer covers that too.
        const qint64 first = kMiB + 300000;
        Faults(QStringLiteral(R"([{"attempt":0,"delayMs":400,"stallAfterBytes":%1},)"
                              R"({"stallAfterBytes":0}])")
                   .arg(first)
                   .toUtf8());
        // The first answer's delay stays well inside the transfer time-out on a loaded machine.
        Downloader::Timing timing;
        timing.pauseStepMs = 1;
        timing.timeoutUnitMs = timing.timeoutCapMs = TestSupport::Scaled(2000);
        m_decoder->downloader()->SetTiming(timing);
        PlaybackSettings settings;
        settings.pcache = 1;
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy downloading(m_relay.get(), &DecoderRelay::Downloading);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place(m_long, 0), settings);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QCOMPARE(playing.at(0), (QList<QVariant>{-1, false}));
        QVERIFY(loading.count() >= 3); // the 400 ms before the first byte, every 50 ms
        for (const QList<QVariant> &l : loading.mid(0, 3))
            QCOMPARE(l, (QList<QVariant>{0.0, QString()}));
        QTRY_VERIFY(!downloading.isEmpty());
        const int partial = downloading.last().at(0).toInt();
        QVERIFY(partial < m_decoder->Duration());
        QVERIFY(m_decoder->downloader()->busy);

        Faults("[]"); // the rest arrives while playing
        QTRY_VERIFY_WITH_TIMEOUT(!m_decoder->downloader()->busy, 10000);
        QCOMPARE(OnDisk(), m_long);
        QTRY_COMPARE(downloading.last().at(0).toInt(), m_decoder->Duration());
        for (int i = 1; i < downloading.count(); ++i)
            QVERIFY(downloading.at(i).at(0).toInt() > downloading.at(i - 1).at(0).toInt());
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(2), 5000); // and plays on
        QCOMPARE(errors.count(), 0);
    }

    // Reading catches up with a throttled download: it waits, reporting a growing fraction of
    // its target, then 1.0, and playback goes on; the file ends byte for byte the server's.
    void catchesUpWithThrottledDownload() {
        REQUIRE_SOUND();
        // At four times the speed the reader outruns a download of 150 KB/s at once, even in a slow
        // (instrumented) build.
        Faults(R"([{"throttleBps":150000}])");
        m_decoder->SetTempo(4.0);
        PlaybackSettings settings;
        settings.pcache = 1;
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place(m_long, 200000), settings);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_decoder->downloader()->busy, 30000);
        QCOMPARE(OnDisk(), m_long);
        QTRY_VERIFY(loading.contains(QList<QVariant>{1.0, QString()}));
        QList<double> fractions;
        for (const QList<QVariant> &l : loading)
            fractions.append(l.at(0).toDouble());
        const int end = fractions.indexOf(1.0);
        QVERIFY2(end >= 3, "the reader waited for the cache");
        for (int i = 1; i < end; ++i)
            QVERIFY(fractions.at(i) >= fractions.at(i - 1));
        QVERIFY(fractions.at(end - 1) > 0.0 && fractions.at(end - 1) < 1.0);
        // Plays on to the end of the item (at this tempo it may be there already).
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        QCOMPARE(errors.count(), 0);
    }

    // The downloader's byte offset when the first sound of the run was decoded, noted on the
    // decoder thread as it happens; -1 until then.
    std::shared_ptr<std::atomic<qint64>> OffsetAtFirstSound() {
        auto at = std::make_shared<std::atomic<qint64>>(-1);
        Downloader *downloader = m_decoder->downloader();
        connect(
            m_decoder.get(), qOverload<int, bool>(&Decoder::Playing), m_decoder.get(),
            [at, downloader](int position, bool) {
                qint64 none = -1;
                if (position >= 0)
                    at->compare_exchange_strong(none, downloader->offset);
            },
            Qt::DirectConnection);
        return at;
    }

    // A link three times faster than the item starts playing once a second or so of it is
    // there, long before the cache (here more than the whole file) has arrived, and plays on;
    // the fixed rule waits for all of it.
    void fastLinkStartsEarly_data() {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("measured rule") << false;
        QTest::newRow("fixed rule") << true;
    }
    void fastLinkStartsEarly() {
        REQUIRE_SOUND();
        QFETCH(bool, fixed);
        const qint64 bitrate = m_long.size() / 8;
        Faults(QStringLiteral(R"([{"throttleBps":%1}])").arg(3 * bitrate).toUtf8());
        PlaybackSettings settings;
        settings.pcache = 2; // more than the whole item
        settings.fixedReadAhead = fixed;
        const auto atFirstSound = OffsetAtFirstSound();
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place(m_long, 0), settings);
        QTRY_VERIFY_WITH_TIMEOUT(*atFirstSound >= 0, 20000);
        if (fixed)
            QCOMPARE(atFirstSound->load(), qint64(m_long.size()));
        else
            QVERIFY2(*atFirstSound < m_long.size() / 2, qPrintable(QString::number(*atFirstSound)));
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(3), 10000); // and plays on
        QVERIFY(!loading.isEmpty());
        QCOMPARE(loading.last(), (QList<QVariant>{1.0, QString()}));
        QCOMPARE(errors.count(), 0);
    }

    // A link slower than the item waits, with a cache larger than the file, only for a reserve
    // that lasts until the rest has arrived: it starts before the whole file is there and then
    // plays to the end without waiting again. Every wait reports a growing fraction ending at 1.
    void slowLinkReserveLasts() {
        REQUIRE_SOUND();
        const qint64 bitrate = m_long.size() / 8;
        Faults(QStringLiteral(R"([{"throttleBps":%1}])").arg(6 * bitrate / 10).toUtf8());
        PlaybackSettings settings;
        settings.pcache = 100; // the rule, not the cache, ends the wait
        const auto atFirstSound = OffsetAtFirstSound();
        QList<QPair<int, double>> events; // (0, loading fraction) or (1, position), in order
        QObject sink; // ends the connections with this function, however it ends
        connect(m_relay.get(), &DecoderRelay::Loading, &sink,
                [&events](double f, const QString &) { events.append({0, f}); });
        connect(m_relay.get(), &DecoderRelay::Playing, &sink,
                [&events](int p, bool) { events.append({1, double(p)}); });
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place(m_long, 0), settings);
        QTRY_VERIFY_WITH_TIMEOUT(events.contains({1, -2.0}), 40000);
        QVERIFY2(*atFirstSound > m_long.size() / 4 && *atFirstSound < m_long.size(),
                 qPrintable(QString::number(*atFirstSound)));
        bool played = false;
        double last = 1.0; // the previous fraction of the wait in progress
        for (const QPair<int, double> &e : events) {
            if (e.first == 1) {
                played = played || e.second >= 0;
                if (e.second == -2)
                    break;
                continue;
            }
            QVERIFY2(!played || e.second == 1.0, "waited again after playing began");
            if (last < 1.0)
                QVERIFY(e.second >= last);
            last = e.second;
        }
        QCOMPARE(last, 1.0);
        QCOMPARE(errors.count(), 0);
    }

    // A seek requested while the reader waits ends the wait (the demuxer gets EAGAIN) and is
    // carried out; one beyond the time on disk is not.
    void seekWhileReadWaits() {
        REQUIRE_SOUND();
        Faults(R"([{"status":404}])"); // nothing more arrives
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place(m_long, 300000), PlaybackSettings());
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(loading.count() >= 3, 10000); // the reader waits
        m_decoder->Jump(7, 0);
        QVERIFY(!m_decoder->SeekPending()); // beyond what is on disk
        const int waited = loading.count();
        QTRY_VERIFY(loading.count() > waited + 2); // still waiting
        m_decoder->Jump(0, 0);
        QTRY_VERIFY(playing.contains(QList<QVariant>{0, true}));
        QCOMPARE(errors.count(), 0);
    }

    // A seek asked while the reader waits for data lands on its target, whether the target lies
    // a few KiB or a few tens of KiB past the waiting read (which the I/O layer reaches by
    // reading on) or behind it; it is never taken for the end of the file.
    void seekDuringWaitLands_data() {
        QTest::addColumn<int>("step"); // seconds from the first target to the second
        QTest::newRow("a few KiB ahead") << 1;
        QTest::newRow("tens of KiB ahead") << 3;
        QTest::newRow("behind") << -3;
    }
    void seekDuringWaitLands() {
        REQUIRE_SOUND();
        QFETCH(int, step);
        lumo::MemorySource clip(reinterpret_cast<const uint8_t *>(m_sound.constData()),
                                size_t(m_sound.size()));
        lumo::Reader index;
        QCOMPARE(index.ReadHeader(clip), 0);
        auto offsetOf = [&](int second) {
            index.Seek(int64_t(second) * 1000000, 4);
            return int64_t(index.entryAt(index.current()).pos);
        };
        auto landing = [&](int second) {
            index.Seek(int64_t(second) * 1000000, 4);
            return int(index.entryAt(index.current()).timestamp / 1000000);
        };
        // What is on disk ends 64 KiB after the first target, so the reader waits right there.
        const int first = 15;
        const qint64 keep = offsetOf(first) + 64 * 1024;
        const qint64 gap = offsetOf(first + step) - offsetOf(first);
        QVERIFY2(step < 0 || (gap > 4096 && gap < 32768), qPrintable(QString::number(gap)));

        Faults(R"([{"stallAfterBytes":0}])"); // nothing more arrives until the test says so
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy downloading(m_relay.get(), &DecoderRelay::Downloading);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place(m_sound, keep), PlaybackSettings());
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        // What is on disk is told after the start, and reaches the test after it.
        QTRY_VERIFY(!downloading.isEmpty());
        QVERIFY(downloading.last().at(0).toInt() >= first + step);
        m_decoder->Jump(first, 0);
        QTRY_VERIFY(!m_decoder->SeekPending());
        const int waits = loading.count();
        QTRY_VERIFY_WITH_TIMEOUT(loading.count() > waits + 2, 10000); // waiting at the target
        playing.clear();
        m_decoder->Jump(first + step, 0);
        QTRY_VERIFY(!m_decoder->SeekPending());
        QTest::qWait(200); // a lost seek ends the item here
        QVERIFY2(!Positions(playing).contains(-2), "the seek was taken for the end of the file");

        Faults("[]"); // the rest arrives
        auto seekedAt = [&] {
            for (const QList<QVariant> &p : playing)
                if (p.at(1).toBool())
                    return p.at(0).toInt();
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(seekedAt() >= 0, 15000);
        QCOMPARE(seekedAt(), landing(first + step));
        QVERIFY(!Positions(playing).contains(-2));
        QVERIFY(m_decoder->player()->Playing());
        QCOMPARE(errors.count(), 0);
    }

    // Servers 0 and 2 shuffled to the order 2, 0: hosts 4, 0, 5, 1 in turn.
    void hostOrder() {
        REQUIRE_SOUND();
        Faults(R"([{"status":404,"times":4}])");
        m_decoder->SetRandomSource([] { return 0u; });
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        m_decoder->Start(kMedia, Place(m_short, 0, 0b101), PlaybackSettings());
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_decoder->downloader()->busy, 10000);
        const auto hosts = [this] {
            QMap<int, int> byAttempt;
            for (const QJsonObject &e : m_service->LogFor(LogPath()))
                byAttempt.insert(QUrlQuery(e.value("query").toString()).queryItemValue("r").toInt(),
                                 e.value("serverNumber").toInt());
            return byAttempt.values().mid(0, 5);
        };
        // The service logs an exchange when it ends, maybe after the download went idle.
        QTRY_COMPARE(hosts(), (QList<int>{4, 0, 5, 1, 4}));
        QCOMPARE(OnDisk(), m_short);
    }

    // A stop while waiting for the first bytes, in a retry pause or during a transfer ends the
    // run without an error, with the downloader idle and every byte so far kept.
    void stopKeepsBytes_data() {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("pauseStepMs");
        QTest::newRow("waiting for the first bytes")
            << QByteArray(R"([{"delayMs":20000}])") << 0 << 1;
        QTest::newRow("retry pause") << QByteArray(R"([{"status":404}])") << 200000 << 1000;
        QTest::newRow("transfer") << QByteArray(R"([{"throttleBps":50000}])") << 200000 << 1;
    }
    void stopKeepsBytes() {
        REQUIRE_SOUND();
        QFETCH(QByteArray, faults);
        QFETCH(int, keep);
        QFETCH(int, pauseStepMs);
        Downloader::Timing timing;
        timing.pauseStepMs = pauseStepMs;
        m_decoder->downloader()->SetTiming(timing);
        Faults(faults);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place(m_long, keep), PlaybackSettings());
        QTRY_VERIFY(m_decoder->downloader()->attempts >= 1);
        QTest::qWait(300);
        m_decoder->Stop();
        QVERIFY(WaitEnded());
        QTest::qWait(100);
        QCOMPARE(errors.count(), 0);
        QVERIFY(!m_decoder->downloader()->busy);
        const QByteArray kept = OnDisk();
        QVERIFY(kept.size() >= keep && kept.size() < m_long.size());
        QCOMPARE(kept, m_long.left(kept.size()));
    }

    // Not enough room on the file's volume for what is missing: code 14 with the shortage in
    // whole MiB and the volume's name; nothing is asked from the servers.
    void notEnoughSpace_data() {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("mib");
        QTest::newRow("1.5 MiB short") << 3 * kMiB / 2 << 14 << 1;
        QTest::newRow("half a MiB short") << 5 * kMiB / 2 << 14 << 0;
        QTest::newRow("just enough") << 3 * kMiB << 0 << 0;
    }
    void notEnoughSpace() {
        QFETCH(qint64, available);
        QFETCH(int, code);
        QFETCH(int, mib);
        m_decoder->SetVolumeSource([available](const QString &) {
            return Decoder::Volume{true, available, QStringLiteral("Course disk")};
        });
        Faults(R"([{"delayMs":20000}])");
        MediaItem item = Place(m_short, 0);
        item.size = 3 * kMiB; // as the course document declares it
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, item, PlaybackSettings());
        if (code == 0) {
            QTRY_VERIFY(m_decoder->downloader()->attempts >= 1);
            m_decoder->Stop();
            QVERIFY(WaitEnded());
            QCOMPARE(errors.count(), 0);
            return;
        }
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0), (QList<QVariant>{code, mib, QStringLiteral("Course disk\u200E")}));
        QCOMPARE(m_decoder->downloader()->attempts.load(), 0);
        QVERIFY(WaitEnded());
    }
};

KORVANE_TEST_MAIN(tst_Progressive)
#include "tst_Progressive.moc"
