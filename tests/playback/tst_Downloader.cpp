// ctest: labels threads
// The playback-time downloader on its own thread against the local course service and its
// faults: host order, per-request time-outs, the finishing rules, retries of broken and stalled
// transfers, the status text, stops. Pauses and time-outs are shortened for the suite.
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "common/TestSupport.h"
#include "core/DownloadAddress.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/PostedCall.h"
#include "tools/ServiceProcess.h"

namespace {

const QByteArray kLid = QByteArray::fromHex("0a0b");
const QByteArray kCid = QByteArray::fromHex("0c0d");
const QString kName = QStringLiteral("5f01ab.lumo");
constexpr int kContentBytes = 300000;

Downloader::Timing Fast() {
    Downloader::Timing t;
    t.pauseStepMs = 1;
    // Short enough for the stalled rows, long enough that a loaded machine does not turn a slow
    // answer (a 500 asking for a fresh start) into a time-out retried from the same byte.
    t.timeoutUnitMs = TestSupport::Scaled(1000);
    t.timeoutCapMs = TestSupport::Scaled(2000);
    return t;
}

} // namespace

class tst_Downloader : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<Downloader> m_downloader;
    QByteArray m_content;

    QString Path() const {
        const QString suffix =
            QStringLiteral(":%1").arg(m_service->Ready().value("downloadPort").toInt());
        return DownloadAddress::PlaybackBase(kLid, kCid, suffix) + kName;
    }
    QString LogPath() const { return "/" + DownloadAddress::CoursePath(kLid, kCid) + "/" + kName; }

    // Starts a download of the rest of the file (whatever it holds now) from the servers.
    void Run(const QList<int> &servers) {
        m_downloader->Reset(m_file->size(), m_content.size());
        m_downloader->Start(Path(), servers);
    }
    bool WaitIdle(int ms = 15000) {
        QElapsedTimer t;
        t.start();
        while (m_downloader->busy && t.elapsed() < TestSupport::Scaled(ms))
            QTest::qWait(10);
        return !m_downloader->busy;
    }
    void StopDownload() {
        Downloader *d = m_downloader.get();
        d->stop = true;
        PostedCall::Post(d, [d] { d->Stop(); });
    }
    QByteArray OnDisk() const {
        QFile f(m_file->fileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The service's log of the media file: "<server number> <query>" per request, in the order
    // of the attempt counter r (an exchange is logged when it ends, and a stalled one ends
    // late). Qt's HTTP layer may itself send a request again when its connection closes early;
    // such a repeat carries the same query and is counted once.
    QStringList Requests() const {
        QMap<int, QString> byAttempt;
        for (const QJsonObject &e : m_service->LogFor(LogPath())) {
            const QString query = e.value("query").toString();
            const int r = QUrlQuery(query).queryItemValue("r").toInt();
            byAttempt.insert(
                r, QStringLiteral("%1 %2").arg(e.value("serverNumber").toInt()).arg(query));
        }
        return byAttempt.values();
    }

private slots:
    void init() {
        m_service = std::make_unique<ServiceProcess>();
        m_content = m_service->AddMedia(kLid.toHex(), kCid.toHex(), kName, kContentBytes);
        QVERIFY(m_service->Start({{"servers", QJsonArray{0, 1, 2, 3, 4, 5, 6, 7}}}));
        m_dir = std::make_unique<QTemporaryDir>(TestSupport::TempRoot() + "/dl-XXXXXX");
        m_file = std::make_unique<QFile>(m_dir->filePath(kName));
        QVERIFY(m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        m_downloader = std::make_unique<Downloader>(nullptr, m_file.get());
        m_downloader->SetTiming(Fast());
        m_downloader->Launch();
    }

    void cleanup() {
        if (m_downloader && m_downloader->busy) {
            StopDownload();
            WaitIdle();
        }
        m_downloader.reset();
        m_file.reset();
        m_dir.reset();
        m_service.reset();
    }

    // Each server s of the list stands for hosts 2s and 2s + 1; passes over the list alternate.
    void hostNumber_data() {
        QTest::addColumn<QList<int>>("servers");
        QTest::addColumn<QList<int>>("hosts"); // of attempts 0, 1, 2, ...
        QTest::newRow("2, 0") << QList<int>{2, 0} << QList<int>{4, 0, 5, 1, 4, 0};
        QTest::newRow("one server") << QList<int>{3} << QList<int>{6, 7, 6, 7};
        QTest::newRow("9, 1, 4") << QList<int>{9, 1, 4} << QList<int>{18, 2, 8, 19, 3, 9, 18};
    }
    void hostNumber() {
        QFETCH(QList<int>, servers);
        QFETCH(QList<int>, hosts);
        for (int a = 0; a < hosts.size(); ++a)
            QCOMPARE(Downloader::HostNumber(servers, a), hosts.at(a));
    }

    // Shipping time-outs: one second for the first two passes over the servers' hosts, one
    // more second every two passes, never above 20 s.
    void requestTimeout_data() {
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("ms");
        QTest::newRow("n 2, a 0") << 2 << 0 << 1000;
        QTest::newRow("n 2, a 3") << 2 << 3 << 1000;
        QTest::newRow("n 2, a 4") << 2 << 4 << 2000;
        QTest::newRow("n 2, a 7") << 2 << 7 << 2000;
        QTest::newRow("n 2, a 8") << 2 << 8 << 3000;
        QTest::newRow("n 2, a 75") << 2 << 75 << 19000;
        QTest::newRow("n 2, a 76") << 2 << 76 << 20000;
        QTest::newRow("n 2, a 100000") << 2 << 100000 << 20000;
        QTest::newRow("n 1, a 2") << 1 << 2 << 2000;
    }
    void requestTimeout() {
        QFETCH(int, servers);
        QFETCH(int, attempt);
        QTEST(Downloader::RequestTimeoutMs(attempt, servers, Downloader::Timing()), "ms");
    }

    // Server numbers of a mask in increasing order, shuffled by the given random numbers.
    void serverList_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<quint32>("random");
        QTest::addColumn<QList<int>>("servers");
        QTest::newRow("0 counts as 1") << 0 << 0u << QList<int>{0};
        QTest::newRow("negative counts as 1") << -8 << 0u << QList<int>{0};
        QTest::newRow("0b101, low random swaps") << 0b101 << 0u << QList<int>{2, 0};
        QTest::newRow("0b101, high random keeps") << 0b101 << 0xFFFFFFFFu << QList<int>{0, 2};
        QTest::newRow("bits above 9 ignored") << (1 << 10 | 1 << 3) << 0u << QList<int>{3};
        QTest::newRow("no bit 0 to 9") << (1 << 10) << 0u << QList<int>{};
        QTest::newRow("0b111, high random keeps") << 0b111 << 0xFFFFFFFFu << QList<int>{0, 1, 2};
        QTest::newRow("0b111, low random") << 0b111 << 0u << QList<int>{1, 2, 0};
    }
    void serverList() {
        QFETCH(int, mask);
        QFETCH(quint32, random);
        QTEST(Decoder::ServerList(mask, [random] { return random; }), "servers");
    }

    // The reader waits within 128 KiB of the end of the bytes on disk, but never when the whole
    // file is there (waiting then only drains the player and leaves a gap in the sound).
    void mustWait_data() {
        QTest::addColumn<qint64>("onDisk");
        QTest::addColumn<qint64>("read");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("wait");
        QTest::newRow("128 KiB ahead")
            << qint64(0x30000) << qint64(0x10000) << qint64(1 << 24) << false;
        QTest::newRow("128 KiB - 1 ahead")
            << qint64(0x2FFFF) << qint64(0x10000) << qint64(1 << 24) << true;
        QTest::newRow("read beyond the download")
            << qint64(1000) << qint64(5000) << qint64(1 << 24) << true;
        QTest::newRow("complete, 10 bytes left")
            << qint64(1 << 24) << qint64((1 << 24) - 10) << qint64(1 << 24) << false;
        QTest::newRow("complete, at the end")
            << qint64(1 << 24) << qint64(1 << 24) << qint64(1 << 24) << false;
        QTest::newRow("one byte missing")
            << qint64((1 << 24) - 1) << qint64((1 << 24) - 10) << qint64(1 << 24) << true;
    }
    void mustWait() {
        QFETCH(qint64, onDisk);
        QFETCH(qint64, read);
        QFETCH(qint64, size);
        QTEST(Decoder::MustWait(onDisk, read, size), "wait");
    }

    // How a download ends against the service's answers: the error left, the requests made
    // (server number and query, in order), and whether the file ends as the server's.
    void endings_data() {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QByteArray>("before"); // the file's bytes at the start
        QTest::addColumn<QList<int>>("servers");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("requests"); // the first ones
        QTest::addColumn<bool>("whole");
        const QByteArray none;
        const QByteArray garbage(1000, 'g');
        QTest::newRow("complete") << QByteArray("[]") << none << QList<int>{1} << 0
                                  << QStringList{"2 bytes=0&r=0&f=3&v=33"} << true;
        QTest::newRow("continues a partial file")
            << QByteArray("[]") << QByteArray() << QList<int>{0} << 0
            << QStringList{"0 bytes=123456&r=0&f=3&v=33"} << true;
        QTest::newRow("3xx from every server")
            << QByteArray(R"([{"redirectTo":3}])") << none << QList<int>{2, 0} << 580
            << QStringList{"4 bytes=0&r=0&f=3&v=33", "1 bytes=0&r=1&f=3&v=33"} << false;
        QTest::newRow("no server in the mask")
            << QByteArray("[]") << none << QList<int>{} << 580 << QStringList{} << false;
        QTest::newRow("500 starts again from byte 0")
            << QByteArray(R"([{"status":500,"times":1}])") << garbage << QList<int>{0} << 0
            << QStringList{"0 bytes=1000&r=0&f=3&v=33", "1 bytes=0&r=1&f=3&v=33"} << true;
        QTest::newRow("502 ends") << QByteArray(R"([{"status":502}])") << garbage << QList<int>{0}
                                  << 502 << QStringList{"0 bytes=1000&r=0&f=3&v=33"} << false;
        QTest::newRow("404 is retried on the other host")
            << QByteArray(R"([{"status":404,"times":2}])") << none << QList<int>{3} << 0
            << QStringList{"6 bytes=0&r=0&f=3&v=33", "7 bytes=0&r=1&f=3&v=33",
                           "6 bytes=0&r=2&f=3&v=33"}
            << true;
        // The network layer may call a cut transfer complete (depending on when it notices the
        // close); the file is not, so the download goes on from where it broke.
        QTest::newRow("dropped connections")
            << QByteArray(R"([{"closeAfterBytes":10000,"throttleBps":1000000,"times":20}])") << none
            << QList<int>{0} << 0
            << QStringList{"0 bytes=0&r=0&f=3&v=33", "1 bytes=10000&r=1&f=3&v=33",
                           "0 bytes=20000&r=2&f=3&v=33"}
            << true;
        // A server (or a cache before it) that ignores bytes= sends the file from its start;
        // appended, those bytes would corrupt the file. Nothing is written, the next host asked.
        QTest::newRow("bytes= ignored once")
            << QByteArray(R"([{"ignoreBytes":true,"times":1}])") << QByteArray() << QList<int>{0}
            << 0 << QStringList{"0 bytes=123456&r=0&f=3&v=33", "1 bytes=123456&r=1&f=3&v=33"}
            << true;
        QTest::newRow("stalled transfers time out")
            << QByteArray(R"([{"stallAfterBytes":50000,"times":2}])") << none << QList<int>{0} << 0
            << QStringList{"0 bytes=0&r=0&f=3&v=33", "1 bytes=50000&r=1&f=3&v=33",
                           "0 bytes=100000&r=2&f=3&v=33"}
            << true;
    }
    void endings() {
        QFETCH(QByteArray, faults);
        QFETCH(QByteArray, before);
        QFETCH(QList<int>, servers);
        QFETCH(int, error);
        QFETCH(QStringList, requests);
        QFETCH(bool, whole);
        const QByteArray tag(QTest::currentDataTag());
        if (tag == "continues a partial file" || tag == "bytes= ignored once")
            before = m_content.left(123456);
        m_file->write(before);
        QCOMPARE(m_service->Control(R"({"faults":)" + faults + "}"), 200);
        Run(servers);
        QVERIFY(WaitIdle());
        QCOMPARE(m_downloader->error.load(), error);
        // The service logs an exchange when it ends on its side, which may be after the
        // downloader saw the answer: wait for the expected requests, then read them.
        QTRY_VERIFY2_WITH_TIMEOUT(Requests().mid(0, requests.size()) == requests,
                                  qPrintable(Requests().join(", ")), 10000);
        const QStringList made = Requests();
        if (whole) {
            QCOMPARE(OnDisk(), m_content);
            QCOMPARE(m_downloader->offset.load(), qint64(m_content.size()));
            QVERIFY(m_downloader->data);
        } else {
            QCOMPARE(OnDisk(), before); // a refusal loses nothing already there
            QCOMPARE(made.size(), requests.size());
        }
    }

    // From the failure that completes five passes over both hosts of every server on, the
    // status text names the network error and the host; the next chunk clears it.
    void statusText() {
        Downloader::Timing timing = Fast();
        timing.timeoutUnitMs = timing.timeoutCapMs = 10000; // the delayed answers are not cut
        m_downloader->SetTiming(timing);
        QCOMPARE(m_service->Control(R"({"faults":[
            {"attempt":9,"status":404,"delayMs":1500},
            {"attempt":10,"delayMs":1500},
            {"status":404,"times":9}]})"),
                 200);
        Run({0});
        QTRY_COMPARE_WITH_TIMEOUT(m_downloader->attempts.load(), 10, 10000);
        QCOMPARE(m_downloader->StatusText(), QString()); // after nine failures: nothing yet
        QTRY_COMPARE_WITH_TIMEOUT(m_downloader->attempts.load(), 11, 5000);
        QCOMPARE(m_downloader->StatusText(),
                 QStringLiteral("Error %1 while downloading from http://127.0.0.11")
                     .arg(int(QNetworkReply::ContentNotFoundError)));
        QVERIFY(WaitIdle());
        QCOMPARE(m_downloader->StatusText(), QString());
        QCOMPARE(OnDisk(), m_content);
    }

    // A stop ends the download wherever it is, within a pause step, keeping every byte written.
    void stop_data() {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<int>("pauseStepMs");
        QTest::newRow("during a transfer") << QByteArray(R"([{"throttleBps":40000}])") << 1;
        QTest::newRow("waiting for an answer") << QByteArray(R"([{"delayMs":20000}])") << 1;
        QTest::newRow("during a retry pause") << QByteArray(R"([{"status":404}])") << 2000;
    }
    void stop() {
        QFETCH(QByteArray, faults);
        QFETCH(int, pauseStepMs);
        Downloader::Timing timing = Fast();
        timing.pauseStepMs = pauseStepMs;
        timing.timeoutUnitMs = timing.timeoutCapMs = 30000;
        m_downloader->SetTiming(timing);
        m_file->write(m_content.left(1000));
        QCOMPARE(m_service->Control(R"({"faults":)" + faults + "}"), 200);
        Run({0});
        QTRY_VERIFY(m_downloader->attempts >= 1);
        QTest::qWait(200);
        StopDownload();
        QVERIFY(WaitIdle(pauseStepMs + 1000));
        QCOMPARE(m_downloader->error.load(), 0);
        const QByteArray kept = OnDisk();
        QCOMPARE(qint64(kept.size()), m_downloader->offset.load());
        QVERIFY(kept.size() >= 1000 && kept.size() < m_content.size());
        QCOMPARE(kept, m_content.left(kept.size()));
        const int made = m_downloader->attempts;
        QTest::qWait(100);
        QCOMPARE(m_downloader->attempts.load(), made); // nothing asked after the stop
    }

    // A server that sends more than the rest of the file (its file is longer than the course
    // document says): its answer is not the file's rest, so nothing is written, and it is asked
    // again like after any failed transfer.
    void surplusIsNotWritten_data() {
        QTest::addColumn<int>("have");
        QTest::newRow("from the start") << 0;
        QTest::newRow("continuing") << 100000;
    }
    void surplusIsNotWritten() {
        QFETCH(int, have);
        const int size = kContentBytes - 50000; // what the course document declares
        m_file->write(m_content.left(have));
        m_downloader->Reset(m_file->size(), size);
        m_downloader->Start(Path(), {0});
        QTRY_VERIFY(m_downloader->attempts >= 3);
        QVERIFY(m_downloader->busy);
        QCOMPARE(m_downloader->error.load(), 0);
        QCOMPARE(m_downloader->offset.load(), qint64(have));
        QVERIFY(!m_downloader->data);
        StopDownload();
        QVERIFY(WaitIdle());
        QCOMPARE(OnDisk(), m_content.left(have));
    }

    // A file that cannot take the bytes ends the download with 13 and is not changed.
    void writeFails() {
        m_file->close();
        QVERIFY(m_file->open(QIODevice::ReadOnly));
        Run({0});
        QVERIFY(WaitIdle());
        QCOMPARE(m_downloader->error.load(), 13);
        QCOMPARE(OnDisk(), QByteArray());
        QTRY_COMPARE(Requests().size(), 1); // logged once the service sees the client leave
    }
};

KORVANE_TEST_MAIN(tst_Downloader)
#include "tst_Downloader.moc"
