// ctest: labels threads
// The course service's exchanges against the real korvane-service process: uploads kept in its
// SQLite file, exam checks with their x-wait answers, the version check, course pictures, the
// control request and the refusal of bad configurations.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "ServiceProcess.h"

namespace {

// Each of the three ids is twelve bytes, written as 24 hex digits. The exam id appears raw in a
// request body but as hex text when it is a key in the exam rules.
const QByteArray kLid = QByteArray::fromHex("0a0b0c0d0e0f101112131415");
const QByteArray kCid = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
const QByteArray kExamId = QByteArray::fromHex("0102030405060708090a0b0c");
// Keeps its leading question mark so it can be appended straight to a path; uploadStored strips it
// with mid(1), because the log holds the query without it.
const QString kApiQuery = "?p=2&v=33&u=6b6f7276616e650000000001";

// Builds an upload body: one kind byte, the format byte 2, then the two ids and the payload. The
// header is 2 + 12 + 12 = 26 bytes, so an empty payload still gives a 26-byte body.
QByteArray Record(int kind, const QByteArray &payload) {
    return QByteArray(1, char(kind)) + char(2) + kLid + kCid + payload;
}

// Kind 0x32 with format 2. With a full exam id the body is 26 bytes, as long as an upload with no
// payload, so length alone can't tell the two apart.
QByteArray ExamCheckBody(const QByteArray &examId = kExamId) {
    return QByteArray("\x32\x02", 2) + kLid + examId;
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row talks to a newly started
// service process. Checks such as exactly one stored row or one log entry rely on that, and so do
// rows that leave a rule set.
class tst_CourseService : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_svc;

    // Uploads and exam checks go to the same address; only the body's leading bytes tell the
    // service which one it has received.
    Fetched Post(const QByteArray &body) {
        return m_svc->Fetch(QNetworkRequest(m_svc->ServiceUrl("/" + kApiQuery)), "POST", body);
    }

    // Rows of the service's upload store as (kind, body).
    QList<QPair<int, QByteArray>> Stored() {
        QList<QPair<int, QByteArray>> rows;
        {
            // The inner block makes the query and the database handle go out of scope before
            // removeDatabase, which Qt requires; otherwise it warns that the connection is still
            // in use. Removing the connection lets the next call register the same name again.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "uploads");
            db.setDatabaseName(m_svc->Dir() + "/uploads.db");
            if (db.open()) {
                // If the table can't be read, next() returns false and the list stays empty. The
                // order by id gives the rows a fixed order.
                QSqlQuery q("SELECT kind, body FROM uploads ORDER BY id", db);
                while (q.next())
                    rows << qMakePair(q.value(0).toInt(), q.value(1).toByteArray());
            }
        }
        QSqlDatabase::removeDatabase("uploads");
        return rows;
    }

private slots:
    void init() {
        m_svc.reset(new ServiceProcess);
        QDir(m_svc->Dir()).mkpath("pictures");
        QVERIFY(m_svc->Start());
    }
    // Part of each row's verdict: Stop must return 0 even after the row has sent refused input or
    // set faults.
    void cleanup() { QCOMPARE(m_svc->Stop(), 0); }

    void readyLine() {
        const QJsonObject ready = m_svc->Ready();
        QVERIFY(ready.value("service").toString().startsWith("127.0.0.1:"));
        const QJsonObject servers = ready.value("servers").toObject();
        const QString port = QString::number(ready.value("downloadPort").toInt());
        QCOMPARE(servers.value("0").toString(), "127.0.0.10:" + port);
        QCOMPARE(servers.value("13").toString(), "127.0.0.113:" + port);
    }

    void uploadStored_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("view record") << 110 << QByteArray::fromHex("00000010000000200000");
        // The explicit length is needed because the payload starts with a zero byte; without it
        // the array would end there and be empty.
        QTest::newRow("exam answers") << 111 << QByteArray("\x00\x01\x02\xff", 4);
        QTest::newRow("empty payload") << 110 << QByteArray();
    }
    void uploadStored() {
        QFETCH(int, kind);
        QFETCH(QByteArray, payload);
        const Fetched f = Post(Record(kind, payload));
        QCOMPARE(f.error, QNetworkReply::NoError);
        QCOMPARE(f.status, 200);
        const auto rows = Stored();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].first, kind);
        // The stored body is the whole request, header bytes included, not just the payload.
        QCOMPARE(rows[0].second, Record(kind, payload));
        // Polls instead of comparing once, since the log entry may become visible only after the
        // reply has arrived.
        QTRY_COMPARE(m_svc->LogFor("/").size(), 1);
        const QJsonObject e = m_svc->LogFor("/").first();
        QCOMPARE(e.value("method").toString(), QString("POST"));
        QCOMPARE(e.value("query").toString(), kApiQuery.mid(1));
        QCOMPARE(e.value("status").toInt(), 200);
        QCOMPARE(e.value("server").toString(), m_svc->Ready().value("service").toString());
        QCOMPARE(e.value("body").toString().toLatin1(), Record(kind, payload).toHex());
    }

    // A configured failure leaves nothing stored; putting the rule back stores again.
    void uploadFault_data() {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("loggedStatus");
        QTest::newRow("status 500")
            << QByteArray(R"({"status":500})") << int(QNetworkReply::InternalServerError) << 500;
        QTest::newRow("status 503") << QByteArray(R"({"status":503})")
                                    << int(QNetworkReply::ServiceUnavailableError) << 503;
        // With no answer sent there is no HTTP status, so the log entry carries 0 and the client
        // sees a closed connection.
        QTest::newRow("dropped") << QByteArray(R"({"drop":true})")
                                 << int(QNetworkReply::RemoteHostClosedError) << 0;
    }
    void uploadFault() {
        QFETCH(QByteArray, rule);
        QFETCH(int, error);
        QFETCH(int, loggedStatus);
        // The rule is spliced in as the section's value, giving for example
        // {"upload":{"status":500}}.
        QCOMPARE(m_svc->Control("{\"upload\":" + rule + "}"), 200);
        const Fetched f = Post(Record(110, "x"));
        QCOMPARE(int(f.error), error);
        QVERIFY(Stored().isEmpty());
        // Qt sends a request once more when the connection closes without an answer.
        QTRY_VERIFY(!m_svc->LogFor("/").isEmpty());
        for (const QJsonObject &e : m_svc->LogFor("/")) {
            QCOMPARE(e.value("status").toInt(), loggedStatus);
            QCOMPARE(e.value("body").toString().toLatin1(), Record(110, "x").toHex());
        }

        QCOMPARE(m_svc->Control(R"({"upload":{}})"), 200);
        QCOMPARE(Post(Record(110, "x")).error, QNetworkReply::NoError);
        // A count of exactly one also shows that none of the failed attempts was stored late.
        QCOMPARE(Stored().size(), 1);
    }

    void badPost_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        // One below 110, the lower of the two kinds that uploadStored sends.
        QTest::newRow("unknown kind") << Record(109, "x");
        QTest::newRow("upload with format 3") << QByteArray("\x6e\x03", 2) + kLid;
        QTest::newRow("upload of one byte") << QByteArray("\x6e", 1);
        // Only four bytes in all: the header pair and the first two bytes of the first id.
        QTest::newRow("exam check without exam id") << QByteArray("\x32\x02", 2) + kLid.left(2);
        QTest::newRow("exam check with format 1") << QByteArray("\x32\x01", 2) + kLid + kExamId;
    }
    void badPost() {
        QFETCH(QByteArray, body);
        const Fetched f = Post(body);
        QCOMPARE(f.status, 400);
        QVERIFY(f.error != QNetworkReply::NoError);
        QVERIFY(Stored().isEmpty());
    }

    void examCheck_data() {
        QTest::addColumn<QByteArray>("exams");
        QTest::addColumn<QByteArray>("examIdHex");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("wait"); // null: no header
        const QByteArray id = kExamId.toHex();
        QTest::newRow("no rule: no header") << QByteArray("{}") << id << 0 << QByteArray();
        // The rule's number 90 comes back as the header text "90".
        QTest::newRow("wait 90") << "{\"" + id + "\":{\"wait\":90}}" << id << 0 << QByteArray("90");
        QTest::newRow("other exam") << "{\"" + id + "\":{\"wait\":90}}"
                                    << QByteArray("ffffffffffffffffffffffff") << 0 << QByteArray();
        QTest::newRow("any exam") << QByteArray(R"({"*":{"wait":5}})") << id << 0
                                  << QByteArray("5");
        // A string value is passed through unchanged, which lets a test send the player a header
        // that isn't a number.
        QTest::newRow("not a number")
            << "{\"" + id + "\":{\"wait\":\"soon\"}}" << id << 0 << QByteArray("soon");
        // Only the rule's key is upper-cased, ending in 0A0B0C, while the posted id is raw bytes;
        // the match must therefore ignore the case of the hex digits.
        QTest::newRow("upper-case id in rules")
            << "{\"" + id.toUpper() + "\":{\"wait\":7}}" << id << 0 << QByteArray("7");
        QTest::newRow("server error") << "{\"" + id + "\":{\"status\":500}}" << id
                                      << int(QNetworkReply::InternalServerError) << QByteArray();
    }
    void examCheck() {
        QFETCH(QByteArray, exams);
        QFETCH(QByteArray, examIdHex);
        QFETCH(int, error);
        QFETCH(QByteArray, wait);
        QCOMPARE(m_svc->Control("{\"exams\":" + exams + "}"), 200);
        const Fetched f = Post(ExamCheckBody(QByteArray::fromHex(examIdHex)));
        QCOMPARE(int(f.error), error);
        // Needed beside the next comparison, because QByteArray treats null and empty as equal and
        // so can't tell a missing header from an empty one.
        QCOMPARE(f.hasWaitHeader, !wait.isNull());
        QCOMPARE(f.waitHeader, wait);
        QVERIFY(Stored().isEmpty()); // an exam check is never taken for an upload
    }

    void versionCheck_data() {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("default") << QByteArray("{}") << 200 << QByteArray("33-33");
        QTest::newRow("newer") << QByteArray(R"({"lowest":30,"newest":35})") << 200
                               << QByteArray("30-35");
        // A body rule replaces the usual "lowest-newest" text entirely.
        QTest::newRow("any body") << QByteArray(R"({"body":"35"})") << 200 << QByteArray("35");
        QTest::newRow("failure") << QByteArray(R"({"status":502})") << 502 << QByteArray();
    }
    void versionCheck() {
        QFETCH(QByteArray, rule);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QCOMPARE(m_svc->Control("{\"version\":" + rule + "}"), 200);
        const Fetched f = m_svc->Get(m_svc->ServiceUrl("/player/" + kApiQuery));
        QCOMPARE(f.status, status);
        // The body is compared only on success; the failure row's empty value is never checked.
        if (status == 200)
            QCOMPARE(f.body, body);
    }

    void picture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("present") << "a.png" << 200;
        QTest::newRow("missing") << "b.png" << 404;
        // The encoded slash keeps the name a single path segment after /img/, so the refusal has
        // to come from the service's own look at the name.
        QTest::newRow("parent folder") << "..%2Fconfig.json" << 403;
        QTest::newRow("backslash") << "..%5Cconfig.json" << 403;
        QTest::newRow("hidden name") << ".secret" << 403;
        // The link itself sits inside the pictures folder under an ordinary name, so the name
        // alone gives no ground for the 403; where the link points does.
        QTest::newRow("link leading out") << "out.png" << 403;
        QTest::newRow("folder") << "sub" << 404;
    }
    void picture() {
        QFETCH(QString, name);
        QFETCH(int, status);
        // Ten bytes including a zero, hence the explicit length.
        const QByteArray png("\x89PNG\r\n\x1a\n\x00\x01", 10);
        QFile f(m_svc->Dir() + "/pictures/a.png");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png);
        f.close();
        // Opening for writing creates the file, so the 403 for this name is not just a missing
        // file.
        QFile(m_svc->Dir() + "/pictures/.secret").open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(m_svc->Dir() + "/config.json", m_svc->Dir() + "/pictures/out.png"));
        QDir(m_svc->Dir()).mkpath("pictures/sub");

        const Fetched got = m_svc->Get(m_svc->ServiceUrl("/img/" + name + kApiQuery));
        QCOMPARE(got.status, status);
        if (status == 200)
            QCOMPARE(got.body, png);
        else
            QVERIFY(!got.body.contains("servicePort")); // nothing of the configuration leaks
    }

    // A picture fault answers every picture request, present or not, until it is taken back.
    void pictureFault() {
        QFile f(m_svc->Dir() + "/pictures/a.png");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png");
        f.close();
        const QUrl url = m_svc->ServiceUrl("/img/a.png" + kApiQuery);
        QCOMPARE(m_svc->Control(R"({"picture":{"status":503}})"), 200);
        const Fetched failed = m_svc->Get(url);
        QCOMPARE(failed.status, 503);
        QCOMPARE(failed.error, QNetworkReply::ServiceUnavailableError);
        // Reads the rule back through the service, showing that the fault is reported as well as
        // applied.
        QCOMPARE(m_svc->Rules().value("picture").toObject().value("status").toInt(), 503);
        QCOMPARE(m_svc->Control(R"({"picture":{}})"), 200);
        const Fetched fetched = m_svc->Get(url);
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.body, QByteArray("png"));
    }

    // Bad control requests change nothing.
    void controlRefusesBadInput_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("{\"faults\":");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("unknown section") << QByteArray(R"({"fault":[]})");
        // The misspelt key is what this row tests; correcting it would turn the rule into a valid
        // one.
        QTest::newRow("unknown fault key") << QByteArray(R"({"faults":[{"staus":500}]})");
        QTest::newRow("status not a number") << QByteArray(R"({"faults":[{"status":"500"}]})");
        QTest::newRow("server out of range") << QByteArray(R"({"faults":[{"server":100}]})");
        QTest::newRow("unknown picture key") << QByteArray(R"({"picture":{"wait":5}})");
        // The faults section is acceptable by itself, so this row shows that a request is applied
        // as a whole or not at all.
        QTest::newRow("good faults, bad exams")
            << QByteArray(R"({"faults":[{"status":404}],"exams":{"x":5}})");
    }
    void controlRefusesBadInput() {
        QFETCH(QByteArray, body);
        // Sets a rule first so that there is something to lose: a refused request that cleared or
        // replaced the rules would show in the comparison below.
        QCOMPARE(m_svc->Control(R"({"faults":[{"server":1,"status":500}]})"), 200);
        const QJsonObject before = m_svc->Rules();
        QCOMPARE(m_svc->Control(body), 400);
        QCOMPARE(m_svc->Rules(), before);
    }

    void badConfiguration_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{\"servicePort\": 0,") << "not a JSON object";
        QTest::newRow("unknown key")
            << QByteArray(R"({"servicePort":0,"contentdir":"x"})") << "unknown key \"contentdir\"";
        // Ports end at 65535.
        QTest::newRow("bad port") << QByteArray(R"({"servicePort":70000})") << "servicePort";
        QTest::newRow("bad server")
            << QByteArray(R"({"servicePort":0,"servers":[100]})") << "server numbers";
        QTest::newRow("bad fault")
            << QByteArray(R"({"servicePort":0,"faults":[{"times":0}]})") << "times";
    }
    void badConfiguration() {
        QFETCH(QByteArray, config);
        QFETCH(QString, message);
        ServiceProcess other;
        // Runs a second process beside the one from init. It must fail to start, exit with code 2
        // and name the cause on standard error, where the expected message is matched as a
        // substring.
        QVERIFY(!other.StartWithFile(other.WriteConfig(config)));
        QCOMPARE(other.Process()->exitCode(), 2);
        QVERIFY2(other.Process()->readAllStandardError().contains(message.toUtf8()),
                 qPrintable(message));
    }

    void portTaken() {
        ServiceProcess other;
        QJsonObject config;
        // Takes the port that the service from init is already listening on, so the configuration
        // is valid and only the listening fails.
        config["servicePort"] = m_svc->ServiceUrl("/").port();
        QVERIFY(!other.Start(config));
        QCOMPARE(other.Process()->exitCode(), 2);
        QVERIFY(other.Process()->readAllStandardError().contains("cannot listen"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it.
KORVANE_TEST_MAIN(tst_CourseService)
#include "tst_CourseService.moc"
