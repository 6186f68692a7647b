// ctest: labels threads
// The download list's worker on its own thread against the local course service and its faults:
// the address form, the first request for empty and partial files, complete files, the finishing
// rules (another server, retries alternating schemes, a fresh start, failures), stops, and files
// that cannot be opened. Retry waits are shortened except where a stop during one is measured.
#include <algorithm>
#include <mutex>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/DownloadAddress.h"
#include "downloads/SDownloader.h"
#include "tools/ServiceProcess.h"

namespace {

const QByteArray kLid = QByteArray::fromHex("0a0b");
const QByteArray kCid = QByteArray::fromHex("0c0d");
const QString kName = QStringLiteral("5f01ab.lumo");
constexpr int kContentBytes = 1200000;

struct Report {
    double progress;
    int code;
    int fileError;
};

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

SDownloader::Timing Fast() {
    SDownloader::Timing t;
    t.retryStepMs = 1;
    t.retrySteps = 5;
    return t;
}

// A port free on the first download servers' addresses just now.
int FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.10")), 0))
        return 0;
    return probe.serverPort();
}

} // namespace

class tst_SDownloader : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SDownloader> m_worker;
    QByteArray m_content;
    std::mutex m_lock;       // Qt's own locks are invisible to the race detector
    QList<Report> m_reports; // guarded by m_lock
    int m_port = 0;

    QString FilePath() const { return m_dir->filePath(kName); }
    QString Base() const {
        return DownloadAddress::QueueBase(kLid, kCid, kName, QStringLiteral(":%1").arg(m_port));
    }
    QString LogPath() const { return "/" + DownloadAddress::CoursePath(kLid, kCid) + "/" + kName; }

    bool StartService(QJsonObject config = {}) {
        config["servers"] = QJsonArray{0, 1, 2};
        if (m_port)
            config["downloadPort"] = m_port;
        if (!m_service->Start(config))
            return false;
        m_port = m_service->Ready().value("downloadPort").toInt();
        // The worker checks certificates; this one is the service's own, trusted by the test.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(m_service->Dir() + "/cert.pem"));
        QSslConfiguration::setDefaultConfiguration(tls);
        return true;
    }
    void WriteFile(const QByteArray &bytes) {
        QFile f(FilePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray OnDisk() const {
        QFile f(FilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    bool WaitIdle(int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (m_worker->busy && t.elapsed() < TestSupport::Scaled(ms))
            QTest::qWait(5);
        return !m_worker->busy;
    }
    QList<Report> Reports() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reports;
    }
    Report Last() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reports.isEmpty() ? Report{-9, -9, -9} : m_reports.last();
    }
    // "<server> <scheme> <query>" of each request for the file, in the order they arrived (the
    // log's lines follow the order the exchanges ended: a redirect's exchange may end after the
    // one it led to). Qt's HTTP layer may send a request again by itself when a connection
    // closes early; such a repeat carries the same query and is counted once.
    QStringList Requests() const {
        QList<QJsonObject> entries = m_service->LogFor(LogPath());
        std::stable_sort(entries.begin(), entries.end(),
                         [](const QJsonObject &a, const QJsonObject &b) {
                             return a.value("arrival").toDouble() < b.value("arrival").toDouble();
                         });
        QStringList made;
        for (const QJsonObject &e : entries) {
            const QString line =
                QStringLiteral("%1 %2 %3")
                    .arg(e.value("serverNumber").toInt())
                    .arg(e.value("scheme").toString(), e.value("query").toString());
            if (made.isEmpty() || made.last() != line)
                made << line;
        }
        return made;
    }

private slots:
    void init() {
        m_port = 0;
        m_service = std::make_unique<ServiceProcess>();
        m_content = m_service->AddMedia(kLid.toHex(), kCid.toHex(), kName, kContentBytes);
        m_dir = std::make_unique<QTemporaryDir>(TestSupport::TempRoot() + "/course-XXXXXX");
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_reports.clear();
        }
        m_worker = std::make_unique<SDownloader>(
            SDownloader::Listener{[this](double progress, int code, int fileError) {
                                      std::lock_guard<std::mutex> lock(m_lock);
                                      m_reports << Report{progress, code, fileError};
                                  },
                                  {}});
        m_worker->SetTiming(Fast());
    }

    void cleanup() {
        m_worker.reset();
        m_service.reset();
        m_dir.reset();
    }

    // Odd attempts go over "https"; the server number fills the host; the query keeps its order.
    void address_data() {
        QTest::addColumn<int>("f");
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("url");
        QTest::newRow("first") << 3 << 0 << 0 << qint64(0)
                               << "http://127.0.0.10:81/0a0b/0c0d/5f01ab.lumo?r=0&f=3&v=33&bytes=0";
        QTest::newRow("second attempt") << 3 << 0 << 1 << qint64(1000000)
                                        << "https://127.0.0.10:81/0a0b/0c0d/5f01ab.lumo"
                                           "?r=1&f=3&v=33&bytes=1000000";
        QTest::newRow("server 12, fresh start")
            << 0 << 12 << 2 << qint64(0)
            << "http://127.0.0.112:81/0a0b/0c0d/5f01ab.lumo?r=2&f=0&v=33&bytes=0";
    }
    void address() {
        QFETCH(int, f);
        QFETCH(int, server);
        QFETCH(int, attempt);
        QFETCH(qint64, bytes);
        const QString base = DownloadAddress::QueueBase(kLid, kCid, kName, ":81");
        QTEST(SDownloader::Address(base, f, server, attempt, bytes).toString(), "url");
    }

    // The first request asks server 0 over plain HTTP for f=3 from the bytes already there; the
    // first report shows them; the file ends as the server's.
    void firstRequest_data() {
        QTest::addColumn<int>("before"); // -1: no file
        QTest::newRow("missing") << -1;
        QTest::newRow("empty") << 0;
        QTest::newRow("partial") << 1000000;
    }
    void firstRequest() {
        QFETCH(int, before);
        if (before >= 0)
            WriteFile(m_content.left(before));
        QVERIFY(StartService());
        m_worker->Start(Base(), FilePath(), m_content.size());
        QVERIFY(WaitIdle());
        const int b = std::max(before, 0);
        // The service logs an exchange once it has ended on its side.
        QTRY_COMPARE(Requests(),
                     QStringList{QStringLiteral("0 http r=0&f=3&v=33&bytes=%1").arg(b)});
        const QList<Report> reports = Reports();
        QVERIFY(reports.size() >= 2);
        QCOMPARE(reports.first().progress, double(b) / m_content.size());
        QCOMPARE(reports.first().code, 0);
        QCOMPARE(reports.last().progress, 1.0);
        QCOMPARE(reports.last().code, -1);
        QCOMPARE(OnDisk(), m_content);
    }

    // A file already as long as the size (or longer) is reported complete without a request.
    void complete_data() {
        QTest::addColumn<int>("extra");
        QTest::newRow("exact") << 0;
        QTest::newRow("longer") << 10;
    }
    void complete() {
        QFETCH(int, extra);
        WriteFile(m_content + QByteArray(extra, 'x'));
        QVERIFY(StartService());
        m_worker->Start(Base(), FilePath(), m_content.size());
        QVERIFY(WaitIdle());
        QCOMPARE(Reports().size(), 1);
        QCOMPARE(Last().progress, 1.0);
        QCOMPARE(Last().code, 0);
        QCOMPARE(m_service->LogFor(LogPath()).size(), 0);
    }

    // How a chain of requests ends against the service's answers: the requests made, the final
    // code and what the file holds.
    void endings_data() {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<int>("before");   // bytes of the file at the start (the served ones)
        QTest::addColumn<bool>("garbage"); // the file starts with bytes the server never sent
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("whole");
        QTest::newRow("302, then the transfer breaks")
            << QByteArray(R"([{"server":0,"redirectTo":2,"closeAfterBytes":1000,"times":1}])") << 0
            << false << QStringList{"0 http r=0&f=3&v=33&bytes=0", "2 http r=0&f=3&v=33&bytes=0"}
            << -1 << true;
        QTest::newRow("302 answered whole")
            << QByteArray(R"([{"server":0,"redirectTo":1,"times":1}])") << 0 << false
            << QStringList{"0 http r=0&f=3&v=33&bytes=0", "1 http r=0&f=3&v=33&bytes=0"} << -1
            << true;
        QTest::newRow("broken transfers alternate schemes")
            << QByteArray(R"([{"closeAfterBytes":10000,"throttleBps":1000000,"times":2}])") << 0
            << false
            << QStringList{"0 http r=0&f=3&v=33&bytes=0", "0 https r=1&f=3&v=33&bytes=10000",
                           "0 http r=2&f=3&v=33&bytes=20000"}
            << -1 << true;
        QTest::newRow("400 empties the file")
            << QByteArray(R"([{"status":400,"times":1}])") << 5000 << true
            << QStringList{"0 http r=0&f=3&v=33&bytes=5000", "0 http r=0&f=0&v=33&bytes=0"} << -1
            << true;
        QTest::newRow("404 ends") << QByteArray(R"([{"status":404}])") << 5000 << false
                                  << QStringList{"0 http r=0&f=3&v=33&bytes=5000"} << 404 << false;
        QTest::newRow("498 ends") << QByteArray(R"([{"status":498}])") << 0 << false
                                  << QStringList{"0 http r=0&f=3&v=33&bytes=0"} << 498 << false;
        QTest::newRow("servers naming each other")
            << QByteArray(R"([{"server":0,"redirectTo":1},{"server":1,"redirectTo":0}])") << 0
            << false << QStringList{} << -1 << false;
    }
    void endings() {
        QFETCH(QByteArray, faults);
        QFETCH(int, before);
        QFETCH(bool, garbage);
        QFETCH(QStringList, requests);
        QFETCH(int, code);
        QFETCH(bool, whole);
        const QByteArray start = garbage ? QByteArray(before, 'g') : m_content.left(before);
        WriteFile(start);
        QVERIFY(StartService());
        QCOMPARE(m_service->Control(R"({"faults":)" + faults + "}"), 200);
        m_worker->Start(Base(), FilePath(), m_content.size());
        if (requests.isEmpty()) {
            // An endless chain of servers naming each other falls back to the retry wait.
            QTRY_VERIFY_WITH_TIMEOUT(m_worker->Waits() >= 2, 20000);
            QVERIFY(m_worker->busy);
            m_worker->Stop(true);
            QCOMPARE(Last().code, -1);
            QCOMPARE(OnDisk(), start);
            return;
        }
        QVERIFY(WaitIdle());
        // Exchanges are logged as they end, which under load need not be the order they were
        // asked in; each row's requests differ, and its faults fix their order.
        QTRY_COMPARE(Sorted(Requests()), Sorted(requests));
        const QStringList made = Requests();
        QCOMPARE(Last().code, code);
        if (whole) {
            QVERIFY2(made.size() == requests.size(), qPrintable(made.join(" | ")));
            QCOMPARE(Last().progress, 1.0);
            QCOMPARE(OnDisk(), m_content);
        } else {
            QCOMPARE(OnDisk(), start); // a refusal keeps what is there
            QCOMPARE(Last().progress, double(before) / m_content.size());
        }
    }

    // An answer whose length is not what the file misses writes nothing and is a failed
    // transfer, asked again from the same bytes after the retry wait over "https": a server (or
    // a cache before it) that ignores bytes= and sends the file from its first byte, or one
    // holding more or less than the size the course document gives.
    void wrongLength_data() {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<int>("before");    // bytes of the file at the start
        QTest::addColumn<int>("sizeDelta"); // the document's size against the served file's
        QTest::addColumn<bool>("whole");    // the next answer brings the rest
        QTest::newRow("bytes= ignored once")
            << QByteArray(R"([{"ignoreBytes":true,"times":1}])") << 1000000 << 0 << true;
        QTest::newRow("server holds more") << QByteArray("[]") << 0 << -1000 << false;
        QTest::newRow("server holds less") << QByteArray("[]") << 1000 << 1000 << false;
    }
    void wrongLength() {
        QFETCH(QByteArray, faults);
        QFETCH(int, before);
        QFETCH(int, sizeDelta);
        QFETCH(bool, whole);
        WriteFile(m_content.left(before));
        QVERIFY(StartService());
        QCOMPARE(m_service->Control(R"({"faults":)" + faults + "}"), 200);
        m_worker->Start(Base(), FilePath(), m_content.size() + sizeDelta);
        if (whole) {
            QVERIFY(WaitIdle());
            QCOMPARE(Last().progress, 1.0);
            QCOMPARE(m_worker->Waits(), 1);
            QTRY_COMPARE(
                Requests(),
                (QStringList{QStringLiteral("0 http r=0&f=3&v=33&bytes=%1").arg(before),
                             QStringLiteral("0 https r=1&f=3&v=33&bytes=%1").arg(before)}));
            QCOMPARE(OnDisk(), m_content);
            return;
        }
        QTRY_VERIFY(m_worker->Waits() >= 2);
        QVERIFY(m_worker->busy);
        m_worker->Stop(true);
        QCOMPARE(Last().code, -1);
        QCOMPARE(OnDisk(), m_content.left(before));
        QCOMPARE(Last().progress, double(before) / (m_content.size() + sizeDelta));
    }

    // A server that keeps answering 400 (start again from byte 0): the fresh start is asked at
    // once, the next one after the retry wait, and the one after that fails with 400.
    void refusedAgain() {
        WriteFile(QByteArray(5000, 'g'));
        QVERIFY(StartService());
        QCOMPARE(m_service->Control(R"({"faults":[{"status":400}]})"), 200);
        m_worker->Start(Base(), FilePath(), m_content.size());
        QVERIFY(WaitIdle());
        QCOMPARE(Last().code, 400);
        QCOMPARE(Last().progress, 0.0);
        QCOMPARE(m_worker->Waits(), 1);
        QTRY_COMPARE(m_service->LogFor(LogPath()).size(), 3);
        QCOMPARE(Requests(),
                 (QStringList{"0 http r=0&f=3&v=33&bytes=5000", "0 http r=0&f=0&v=33&bytes=0"}));
        QCOMPARE(OnDisk(), QByteArray());
        QTest::qWait(100);
        QCOMPARE(m_service->LogFor(LogPath()).size(), 3); // nothing asked after the failure
    }

    // Replies that the server closes part way through their bodies, again and again: the network
    // layer takes some of them for a clean end, yet each one is a broken transfer, asked again
    // from where it broke after the retry wait, alternating the scheme, until the file is whole.
    void closedEarly() {
        constexpr int kCut = 100000;
        constexpr int kTimes = 10;
        // By attempt, so a request that the network layer sends again by itself is cut as well.
        QJsonArray faults;
        for (int r = 0; r < kTimes; ++r)
            faults << QJsonObject{{"attempt", r}, {"closeAfterBytes", kCut}};
        QVERIFY(StartService({{"faults", faults}}));
        m_worker->Start(Base(), FilePath(), m_content.size());
        QVERIFY(WaitIdle());
        QCOMPARE(Last().progress, 1.0);
        QCOMPARE(m_worker->Waits(), kTimes);
        QStringList expected;
        for (int r = 0; r <= kTimes; ++r)
            expected << QStringLiteral("0 %1 r=%2&f=3&v=33&bytes=%3")
                            .arg(r % 2 ? "https" : "http")
                            .arg(r)
                            .arg(r * kCut);
        QTRY_COMPARE(Requests(), expected);
        QCOMPARE(OnDisk(), m_content);
    }

    // A file deleted or cut short while it is fetched is never reported complete: the final
    // report carries the length that is really there, from which the queue takes it again.
    void fileChangedUnderTransfer_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << true;
        QTest::newRow("cut short") << false;
    }
    void fileChangedUnderTransfer() {
        QFETCH(bool, deleted);
        QVERIFY(StartService({{"faults", QJsonArray{QJsonObject{{"throttleBps", 400000}}}}}));
        m_worker->Start(Base(), FilePath(), m_content.size());
        QTRY_VERIFY(QFileInfo(FilePath()).size() > 10000);
        const int left = deleted ? 0 : 1000;
        if (deleted)
            QVERIFY(QFile::remove(FilePath()));
        else
            QVERIFY(QFile::resize(FilePath(), left));
        QVERIFY(WaitIdle());
        for (const Report &r : Reports())
            QVERIFY(r.progress < 1.0); // a report of 1.0 would remove the row
        QCOMPARE(Last().code, -1);
        QCOMPARE(Last().progress, double(left) / m_content.size());
        QCOMPARE(QFileInfo(FilePath()).size(), qint64(left));
        QCOMPARE(OnDisk(), m_content.left(left));
    }

    // A file of 2 GiB and more: its size is not cut to 32 bits. The rest is asked for from the
    // bytes there (a sparse file of 2 GiB) and the file is complete only with them.
    void largeFile() {
        const qint64 size = (qint64(1) << 31) + 4096;
        const QByteArray tail = m_content.left(4096);
        QFile served(m_service->ContentFile(kLid.toHex(), kCid.toHex(), kName));
        QVERIFY(served.open(QIODevice::ReadWrite));
        if (!served.resize(size))
            QSKIP("no sparse file of 2 GiB here");
        QVERIFY(served.seek(size - tail.size()) && served.write(tail) == tail.size());
        served.close();
        QFile local(FilePath());
        QVERIFY(local.open(QIODevice::ReadWrite));
        QVERIFY(local.resize(size - tail.size()));
        local.close();
        QVERIFY(StartService());
        m_worker->Start(Base(), FilePath(), size);
        QVERIFY(WaitIdle());
        QCOMPARE(Last().code, -1);
        QCOMPARE(Last().progress, 1.0);
        QTRY_COMPARE(Requests(), QStringList{"0 http r=0&f=3&v=33&bytes=2147483648"});
        QVERIFY(local.open(QIODevice::ReadOnly));
        QCOMPARE(local.size(), size);
        QVERIFY(local.seek(size - tail.size()));
        QCOMPARE(local.readAll(), tail);
    }

    // A refused connection: 15 s later (shortened here) the same server over "https" with r=1,
    // then over plain HTTP with r=2.
    void refused() {
        m_port = FreePort();
        QVERIFY(m_port > 0);
        SDownloader::Timing timing = Fast();
        timing.retryStepMs = 10;
        timing.retrySteps = 100000; // until the test lets it go on
        m_worker->SetTiming(timing);
        m_worker->Start(Base(), FilePath(), m_content.size());
        QTRY_COMPARE_WITH_TIMEOUT(m_worker->Waits(), 1, 10000); // nobody listens yet
        QVERIFY(StartService({{"faults", QJsonArray{QJsonObject{{"attempt", 1},
                                                                {"closeAfterBytes", 1000},
                                                                {"throttleBps", 1000000}}}}}));
        timing.retrySteps = 0; // ends the wait in progress
        m_worker->SetTiming(timing);
        QVERIFY(WaitIdle());
        QTRY_COMPARE(Requests(), (QStringList{"0 https r=1&f=3&v=33&bytes=0",
                                              "0 http r=2&f=3&v=33&bytes=1000"}));
        QCOMPARE(m_worker->Waits(), 2);
        QCOMPARE(OnDisk(), m_content);
    }

    // Stopping during the retry wait (shipping step) ends it within a step and reports -1.
    void stopDuringRetryWait() {
        // The wait lasts until the stop, so that a loaded machine cannot let it pass unseen.
        SDownloader::Timing timing;
        timing.retrySteps = 100000;
        m_worker->SetTiming(timing);
        WriteFile(m_content.left(1000));
        // By attempt, so that a request the network layer sends again by itself after the
        // early close is cut as well (a whole answer to it would leave no retry wait to stop).
        QVERIFY(StartService(
            {{"faults", QJsonArray{QJsonObject{
                            {"attempt", 0}, {"closeAfterBytes", 5000}, {"throttleBps", 1000000}}}}}));
        m_worker->Start(Base(), FilePath(), m_content.size());
        QTRY_COMPARE_WITH_TIMEOUT(m_worker->Waits(), 1, 10000);
        QElapsedTimer t;
        t.start();
        m_worker->Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(Last().code, -1, 5000);
        const qint64 ms = t.elapsed();
        qInfo("report %lld ms after the stop", ms);
        // A step is 100 ms; the rest is the machine's load, longer under the sanitizers.
        QVERIFY2(ms < TestSupport::Scaled(1000), qPrintable(QString::number(ms)));
        QVERIFY(WaitIdle(1000));
        QCOMPARE(Last().progress, 6000.0 / m_content.size());
        QCOMPARE(OnDisk(), m_content.left(6000));
        QTRY_COMPARE(Requests().size(), 1);
    }

    // Stopping during a transfer: with wait, the call returns with the file closed and the
    // bytes so far kept; nothing is asked afterwards.
    void stopDuringTransfer() {
        QVERIFY(StartService({{"faults", QJsonArray{QJsonObject{{"throttleBps", 200000}}}}}));
        m_worker->Start(Base(), FilePath(), m_content.size());
        QTRY_VERIFY_WITH_TIMEOUT(Last().progress > 0.02, 10000);
        m_worker->Stop(true);
        QVERIFY(!m_worker->busy);
        QCOMPARE(Last().code, -1);
        const QByteArray kept = OnDisk();
        QVERIFY(kept.size() > 0 && kept.size() < m_content.size());
        QCOMPARE(kept, m_content.left(kept.size()));
        QCOMPARE(Last().progress, double(kept.size()) / m_content.size());
        QTest::qWait(100);
        QTRY_COMPARE(Requests().size(), 1);
    }

    // A file that cannot be opened fails with 2 and the file layer's error number.
    void cannotOpen() {
        QVERIFY(QDir().mkpath(FilePath())); // a folder where the file should be
        QVERIFY(StartService());
        m_worker->Start(Base(), FilePath(), m_content.size());
        QVERIFY(WaitIdle());
        QCOMPARE(Reports().size(), 1);
        QCOMPARE(Last().progress, 0.0);
        QCOMPARE(Last().code, int(SDownloader::kOpenFailed));
        QCOMPARE(Last().fileError, int(QFileDevice::OpenError));
        QCOMPARE(m_service->LogFor(LogPath()).size(), 0);
    }

    // Not enough free space for what is missing: 1, before any request.
    void noSpace() {
        const QStorageInfo storage(m_dir->path());
        if (!storage.isValid() || storage.bytesAvailable() >= std::numeric_limits<int>::max())
            QSKIP("the temporary folder has room for the largest file");
        WriteFile(m_content.left(1000));
        QVERIFY(StartService());
        m_worker->Start(Base(), FilePath(), std::numeric_limits<int>::max());
        QVERIFY(WaitIdle());
        QCOMPARE(Last().code, int(SDownloader::kNoSpace));
        QCOMPARE(OnDisk(), m_content.left(1000));
    }
};

KORVANE_TEST_MAIN(tst_SDownloader)
#include "tst_SDownloader.moc"
