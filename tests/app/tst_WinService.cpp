// ctest: labels threads
// ctest: timeout 300
// The main window's service requests against the real korvane-service process: upload records
// as the service stored them, the queue kept offline and on error statuses and replayed at the
// next start, no double delivery, the version answers, the exam check, pictures, TLS trust,
// and a window killed right after it queued a record.
#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "BuildSettings.h"
#include "app/Service.h"
#include "app/WSide.h"
#include "app/Win.h"
#include "common/WindowTest.h"
#include "core/Configs.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "errors/MError.h"
#include "player/WMain.h"
#include "tools/ServiceProcess.h"

namespace {

const QByteArray kLid = QByteArray::fromHex("0a0b0c0d0e0f101112131415");
const QByteArray kCid = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
const QByteArray kExamId = QByteArray::fromHex("0102030405060708090a0b0c");
const QByteArray kItemId = QByteArray::fromHex("5f01ab00112233445566778a");

constexpr int kSettleMs = 30000; // loopback answers come at once; this is for a loaded machine

using Row = QPair<int, QByteArray>;

// The local upload queue, in row order.
QList<Row> Queued() {
    QList<Row> rows;
    QSqlQuery q(QStringLiteral("SELECT id, body FROM uploads ORDER BY id"));
    while (q.next())
        rows << Row(q.value(0).toInt(), q.value(1).toByteArray());
    return rows;
}

QList<QByteArray> Bodies(QList<Row> const &rows) {
    QList<QByteArray> bodies;
    for (Row const &r : rows)
        bodies << r.second;
    return bodies;
}

int QueueRow(QByteArray const &body) {
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
    q.addBindValue(body);
    return q.exec() ? q.lastInsertId().toInt() : -1;
}

QByteArray Record(int kind, QByteArray const &payload) {
    return QByteArray(1, char(kind)) + char(2) + kLid + kCid + payload;
}

} // namespace

class tst_WinService : public WindowTest<> {
    Q_OBJECT


    QString Api(QString const &scheme = QStringLiteral("http")) const {
        return scheme + "://" + m_svc->Ready().value("service").toString() +
               "/?p=2&v=33&u=6b6f7276616e650000000001";
    }

    // A window on the given service; its start-up exchanges (replay, version) are under way.
    void Open(QString const &api) {
        NewWindow(api);
        m_win->SetCourseIds(kLid, kCid);
    }

    // Waits until that many more of the window's exchanges have finished (their handlers ran).
    // Replies finish on the event loop, so none has before this is called.
    bool Settle(int expected) {
        QSignalSpy finished(&m_win->Network(), &QNetworkAccessManager::finished);
        return QTest::qWaitFor([&] { return finished.count() >= expected; },
                               TestSupport::Scaled(kSettleMs));
    }

    // The record bodies the service stored, in arrival order.
    QList<QByteArray> Stored() const {
        QList<QByteArray> bodies;
        for (auto const &row : m_svc->Uploads())
            bodies << row.second;
        return bodies;
    }

    // The code whose catalogue message the error overlay shows; 0 while it is hidden.
    int ShownCode() const {
        auto *shown = m_win->findChild<MError *>();
        return shown && shown->isVisible() ? shown->Code() : 0;
    }

    QList<QUrl> m_opened; // addresses handed to the system browser

public slots:
    void Browse(QUrl const &url) { m_opened << url; }

private slots:
    void initTestCase() {
        QVERIFY(Ground());
        qRegisterMetaType<QNetworkReply *>();
    }

    void init() {
        QSqlQuery(QStringLiteral("DELETE FROM uploads")).exec();
        m_svc = std::make_unique<ServiceProcess>();
        QDir(m_svc->Dir()).mkpath("pictures");
        QVERIFY(m_svc->Start(QJsonObject{{"servers", QJsonArray{0}}}));
    }

    void cleanup() { CloseAll(); }

    // What the service stores is the header (109 - code, 2, lid, cid) and the payload.
    void recordBytes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("kind");
        QTest::newRow("view record")
            << int(Service::kViewRecord) << Win::ViewRecord(kItemId, {VView{0, 20}, VView{60, 64}})
            << 110;
        QTest::newRow("exam answers")
            << int(Service::kExamAnswers) << QByteArray("\x00\x01\x02\xff", 4) << 111;
    }
    void recordBytes() {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QFETCH(int, kind);
        Open(Api());
        QVERIFY(Settle(1)); // the version check
        m_win->Upload(code, payload, false);
        QCOMPARE(m_win->UploadsInFlight().size(), 1);
        QVERIFY(Settle(1));
        QByteArray const expected = Record(kind, payload);
        QCOMPARE(Stored(), QList<QByteArray>{expected});
        QVERIFY(Queued().isEmpty());
        QVERIFY(m_win->UploadsInFlight().isEmpty());
        // The service logs an exchange when it ends, which may be after the window saw the answer.
        QTRY_VERIFY(!m_svc->LogFor("/").isEmpty());
        QList<QJsonObject> const posts = m_svc->LogFor("/");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].value("body").toString().toLatin1(), expected.toHex());
        if (code == Service::kViewRecord) // the item, then each span as two big-endian int16
            QCOMPARE(payload, kItemId + QByteArray::fromHex("00000014003c0040"));
    }

    // Records made while the window closes are only stored; the next start sends them.
    void queueOnly() {
        Open(Api());
        QVERIFY(Settle(1));
        m_win->Upload(Service::kViewRecord, "payload", true);
        QVERIFY(m_win->UploadsInFlight().isEmpty());
        QCOMPARE(Bodies(Queued()), QList<QByteArray>{Record(110, "payload")});
        Open(Api());
        QVERIFY(Settle(2));
        QVERIFY(Queued().isEmpty());
        QCOMPARE(Stored(), QList<QByteArray>{Record(110, "payload")});
    }

    // Offline, every queued row is posted at once, fails and stays; the next start with the
    // service reachable sends each once and empties the queue.
    void offlineThenOnline() {
        QList<QByteArray> const bodies = {Record(110, "one"), Record(111, "two"),
                                          Record(110, "three")};
        for (QByteArray const &b : bodies)
            QVERIFY(QueueRow(b) > 0);
        QString const api = Api();
        QCOMPARE(m_svc->Stop(), 0); // nothing listens there now
        Open(api);
        QCOMPARE(m_win->UploadsInFlight().size(), 3); // all in flight together
        QVERIFY(Settle(4));
        QVERIFY(m_win->UploadsInFlight().isEmpty());
        QCOMPARE(Bodies(Queued()), bodies);

        QVERIFY(StartService(QJsonObject{{"servers", QJsonArray{0}}}));
        Open(Api());
        QVERIFY(Settle(4));
        QVERIFY(Queued().isEmpty());
        QList<QByteArray> stored = Stored();
        std::sort(stored.begin(), stored.end());
        QList<QByteArray> sent = bodies;
        std::sort(sent.begin(), sent.end());
        QCOMPARE(stored, sent);
    }

    // Anything but an accepting answer keeps the row; once the service accepts, it leaves.
    void refusedKeepsRow_data() {
        QTest::addColumn<QByteArray>("rule");
        QTest::newRow("500") << QByteArray(R"({"status":500})");
        QTest::newRow("404") << QByteArray(R"({"status":404})");
        QTest::newRow("400") << QByteArray(R"({"status":400})");
        QTest::newRow("302 without a redirect") << QByteArray(R"({"status":302})");
        QTest::newRow("dropped connection") << QByteArray(R"({"drop":true})");
    }
    void refusedKeepsRow() {
        QFETCH(QByteArray, rule);
        Open(Api());
        QVERIFY(Settle(1));
        QCOMPARE(m_svc->Control("{\"upload\":" + rule + "}"), 200);
        m_win->Upload(Service::kViewRecord, "kept", false);
        QVERIFY(Settle(1));
        QCOMPARE(Bodies(Queued()), QList<QByteArray>{Record(110, "kept")});
        QVERIFY(m_win->UploadsInFlight().isEmpty());

        QCOMPARE(m_svc->Control(R"({"upload":{}})"), 200);
        m_win->ReplayUploads();
        QVERIFY(Settle(1));
        QVERIFY(Queued().isEmpty());
        QCOMPARE(Stored(), QList<QByteArray>{Record(110, "kept")});
    }

    // A row whose post is in flight is not posted again by a replay or a second request.
    void noDoubleDelivery_data() {
        QTest::addColumn<bool>("queuedAtStart");
        QTest::newRow("new record, then a replay") << false;
        QTest::newRow("replay at start, then another") << true;
    }
    void noDoubleDelivery() {
        QFETCH(bool, queuedAtStart);
        QCOMPARE(m_svc->Control(R"({"upload":{"delayMs":400}})"), 200);
        if (queuedAtStart)
            QVERIFY(QueueRow(Record(110, "once")) > 0);
        Open(Api());
        if (!queuedAtStart)
            m_win->Upload(Service::kViewRecord, "once", false);
        QCOMPARE(m_win->UploadsInFlight().size(), 1);
        int const id = m_win->UploadsInFlight().values().first();
        m_win->ReplayUploads();
        m_win->Upload(id, Record(110, "once"), false);
        QCOMPARE(m_win->UploadsInFlight().size(), 1);
        QVERIFY(Settle(2)); // the version check and the one post
        QTRY_VERIFY(m_win->UploadsInFlight().isEmpty());
        QTest::qWait(600); // a second post, had there been one, ends within the service's delay
        QCOMPARE(Stored(), QList<QByteArray>{Record(110, "once")});
        QTRY_VERIFY(!m_svc->LogFor("/").isEmpty());
        QCOMPARE(m_svc->LogFor("/").size(), 1);
        QVERIFY(Queued().isEmpty());
    }

    // The database refuses the record: it is posted anyway, and queued again when that fails.
    void queueRefused_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("service accepts") << true;
        QTest::newRow("service refuses") << false;
    }
    void queueRefused() {
        QFETCH(bool, accepted);
        Open(Api());
        QVERIFY(Settle(1));
        if (!accepted)
            QCOMPARE(m_svc->Control(R"({"upload":{"status":503}})"), 200);
        QVERIFY(QSqlQuery().exec(QStringLiteral("PRAGMA query_only = ON")));
        m_win->Upload(Service::kViewRecord, "unstored", false);
        QVERIFY(QSqlQuery().exec(QStringLiteral("PRAGMA query_only = OFF")));
        QVERIFY(Settle(1));
        QCOMPARE(Stored().size(), accepted ? 1 : 0);
        QCOMPARE(Bodies(Queued()),
                 accepted ? QList<QByteArray>() : QList<QByteArray>{Record(110, "unstored")});
    }

    // Notices come from the newest build number; the update demand also from the required one.
    void versionAnswer_data() {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("code");
        QTest::newRow("30-35: new version") << QByteArray(R"({"lowest":30,"newest":35})") << 1;
        QTest::newRow("34-35: update required")
            << QByteArray(R"({"lowest":34,"newest":35})") << 550;
        QTest::newRow("35: one part") << QByteArray(R"({"body":"35"})") << 0;
        QTest::newRow("30-33: current") << QByteArray(R"({"lowest":30,"newest":33})") << 0;
        QTest::newRow("33-33: current") << QByteArray(R"({"lowest":33,"newest":33})") << 0;
        QTest::newRow("x-35: required not a number") << QByteArray(R"({"body":"x-35"})") << 1;
        QTest::newRow("30-35-36: three parts") << QByteArray(R"({"body":"30-35-36"})") << 0;
        QTest::newRow("500 with no answer") << QByteArray(R"({"status":500})") << 0;
    }
    void versionAnswer() {
        QFETCH(QByteArray, rule);
        QFETCH(int, code);
        QCOMPARE(m_svc->Control("{\"version\":" + rule + "}"), 200);
        Open(Api());
        QVERIFY(Settle(1));
        QTRY_VERIFY(!m_svc->LogFor("/player/").isEmpty()); // logged when the exchange ends
        QCOMPARE(m_svc->LogFor("/player/").size(), 1);
        QCOMPARE(m_svc->LogFor("/player/")[0].value("query").toString(),
                 QStringLiteral("p=2&v=33&u=6b6f7276616e650000000001"));
        QCOMPARE(ShownCode(), code);
        QCOMPARE(m_win->Side()->isHidden(), code == 550);
    }

    // The service's own certificate is not trusted: every exchange fails rather than being
    // accepted; trusting it makes the same exchanges work, so the refusal is the trust's.
    void untrustedCertificate() {
        QSslConfiguration const original = QSslConfiguration::defaultConfiguration();
        QCOMPARE(m_svc->Control(R"({"version":{"lowest":34,"newest":35}})"), 200);
        Open(Api(QStringLiteral("https")));
        m_win->Upload(Service::kViewRecord, "secret", false);
        QVERIFY(Settle(2));
        QCOMPARE(ShownCode(), 0);
        QCOMPARE(Bodies(Queued()), QList<QByteArray>{Record(110, "secret")});
        QVERIFY(Stored().isEmpty());
        int error = -1;
        m_win->ExamCheck(kExamId, [&](int e, int) { error = e; });
        QTRY_VERIFY(error != -1);
        QCOMPARE(error, int(QNetworkReply::SslHandshakeFailedError));
        QVERIFY(m_svc->LogFor("/").isEmpty());

        QList<QSslCertificate> const certificate =
            QSslCertificate::fromPath(m_svc->Dir() + "/cert.pem");
        QCOMPARE(certificate.size(), 1);
        QSslConfiguration trusting = original;
        trusting.setCaCertificates(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        Open(Api(QStringLiteral("https")));
        QVERIFY(Settle(2));
        QSslConfiguration::setDefaultConfiguration(original);
        QCOMPARE(ShownCode(), 550);
        QVERIFY(Queued().isEmpty());
        QCOMPARE(Stored(), QList<QByteArray>{Record(110, "secret")});
    }

    void examCheck_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("wait");
        QTest::newRow("x-wait 90") << QByteArray(R"({"wait":90})") << false << 90;
        QTest::newRow("no x-wait") << QByteArray("{}") << false << 0;
        QTest::newRow("x-wait not a number") << QByteArray(R"({"wait":"soon"})") << false << 0;
        QTest::newRow("status 503") << QByteArray(R"({"status":503})") << true << 0;
        QTest::newRow("dropped") << QByteArray(R"({"drop":true})") << true << 0;
    }
    void examCheck() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, failed);
        QFETCH(int, wait);
        QCOMPARE(m_svc->Control("{\"exams\":{\"" + kExamId.toHex() + "\":" + answer + "}}"), 200);
        Open(Api());
        int calls = 0;
        int error = -1;
        int seconds = -1;
        m_win->ExamCheck(kExamId, [&](int e, int w) {
            ++calls;
            error = e;
            seconds = w;
        });
        QTRY_COMPARE(calls, 1);
        QCOMPARE(error != 0, failed);
        QCOMPARE(seconds, wait);
        QVERIFY(Stored().isEmpty());
        QTRY_VERIFY(!m_svc->LogFor("/").isEmpty());
        QCOMPARE(m_svc->LogFor("/").last().value("body").toString().toLatin1(),
                 (QByteArray("\x32\x02") + kLid + kExamId).toHex());
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }

    // A picture's name travels as one path segment: a name from a course document cannot
    // reach another address of the service.
    void picture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<bool>("ok");
        QTest::newRow("present") << "a_b.png" << QByteArray("{}") << true;
        QTest::newRow("missing") << "none.png" << QByteArray("{}") << false;
        QTest::newRow("status 500") << "a_b.png" << QByteArray(R"({"status":500})") << false;
        QTest::newRow("climbing out") << "../player/" << QByteArray("{}") << false;
        QTest::newRow("own query") << "a_b.png?x=1" << QByteArray("{}") << false;
        QTest::newRow("own fragment") << "a_b.png#x" << QByteArray("{}") << false;
    }
    void picture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, rule);
        QFETCH(bool, ok);
        QFile file(m_svc->Dir() + "/pictures/a_b.png");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG picture");
        file.close();
        QCOMPARE(m_svc->Control("{\"picture\":" + rule + "}"), 200);
        Open(Api());
        QByteArray body("unset");
        bool fetched = false;
        m_win->service().FetchPicture(name, [&](bool good, QByteArray const &bytes) {
            fetched = good;
            body = bytes;
        });
        QTRY_VERIFY(body != "unset");
        QCOMPARE(fetched, ok);
        QCOMPARE(body, ok ? QByteArray("\x89PNG picture") : QByteArray());
        QVERIFY(m_svc->LogFor("/player/").size() <= 1); // only the window's own version check
    }

    // The package support page names the open course in lower-case hex.
    void supportPage() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Browse");
        Open(Api());
        m_win->Support();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://%1/%2/%3")
                                                .arg(BuildSettings::kProductWebHost,
                                                     "0a0b0c0d0e0f101112131415",
                                                     "a0a1a2a3a4a5a6a7a8a9aaab"))});
    }

    void urls() {
        Service service(nullptr, QStringLiteral("https://h/?p=2&v=33&u=ab"));
        QCOMPARE(service.UploadUrl(), QUrl("https://h/?p=2&v=33&u=ab"));
        QCOMPARE(service.VersionUrl(), QUrl("https://h/player/?p=2&v=33&u=ab"));
        QCOMPARE(service.PictureUrl("c.jpg"), QUrl("https://h/img/c.jpg?p=2&v=33&u=ab"));
        QCOMPARE(service.PictureUrl("../x?y#z").toString(QUrl::FullyEncoded),
                 QStringLiteral("https://h/img/..%2Fx%3Fy%23z?p=2&v=33&u=ab"));
        QCOMPARE(Service::RecordHeader(Service::kViewRecord, "L", "C"), QByteArray("\x6e\x02LC"));
        QCOMPARE(Service::RecordHeader(Service::kExamAnswers, "L", "C"), QByteArray("\x6f\x02LC"));
    }

    // Killed right after it queued a record: nothing is lost, and the next start sends it once.
    void killedAfterRecord() {
        // The service holds the first post until the child is gone, so it is never accepted.
        QCOMPARE(m_svc->Control(R"({"upload":{"delayMs":60000}})"), 200);
        QString const child = TestSupport::ToolsDir() + "/korvane-upload-child";
        QString const app = QCoreApplication::applicationName();
        QProcess first;
        first.start(child, {app, Api(), "record", kLid.toHex(), kCid.toHex(), "c0ffee"});
        QVERIFY(first.waitForStarted());
        while (!first.canReadLine())
            QVERIFY2(first.waitForReadyRead(60000), first.readAllStandardError().constData());
        QByteArray const queued = first.readLine();
        QVERIFY2(queued.startsWith("queued ") && queued.mid(7).trimmed().toInt() > 0,
                 queued.constData());
        first.kill(); // SIGKILL
        QVERIFY(first.waitForFinished());
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QCOMPARE(Bodies(Queued()), QList<QByteArray>{Record(110, QByteArray::fromHex("c0ffee"))});

        QCOMPARE(m_svc->Control(R"({"upload":{}})"), 200);
        QProcess second;
        second.start(child, {app, Api(), "start"});
        QVERIFY(second.waitForFinished(TestSupport::Scaled(60000)));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray("settled\n"));
        QVERIFY(Queued().isEmpty());
        QCOMPARE(Stored(), QList<QByteArray>{Record(110, QByteArray::fromHex("c0ffee"))});
    }
};

KORVANE_TEST_MAIN(tst_WinService)
#include "tst_WinService.moc"
