#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <memory>

#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Store.h"

// Opening, versioning, the one-time import and the learner documents, each test on a fresh data
// directory.
class tst_Store : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRun();
    void otherVersionLeftAlone_data();
    void otherVersionLeftAlone();
    void unusableVersionGetsSchema_data();
    void unusableVersionGetsSchema();
    void importOnce();
    void importMovesAsideBesideTakenName();
    void moveAside();
    void importSkippedWhenUnreadable();
    void learnerTableAddedToOldDatabase();
    void learnerDocuments();
    void pages();
    void openFails_data();
    void openFails();
    void notADatabase_data();
    void notADatabase();
    void emptyFileIsNew();

private:
    static QStringList Tables();
    static QByteArray Value(const QString &sql);
    static void MakeOldDatabase(const QString &path);
};

void tst_Store::initTestCase() {
    QCoreApplication::setApplicationName("Korvane");
}

void tst_Store::init() {
    QDir(Store::DataDir()).removeRecursively();
    QVERIFY(!QDir(Store::DataDir()).exists());
}

void tst_Store::cleanup() {
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    QFile::remove(Store::DataDir()); // the blocking file of openFails
}

QStringList tst_Store::Tables() {
    QStringList tables = QSqlDatabase::database().tables();
    tables.removeAll("sqlite_sequence");
    tables.sort();
    return tables;
}

QByteArray tst_Store::Value(const QString &sql) {
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return "<none>";
    return q.value(0).toByteArray();
}

// An older database with two courses, whose columns the import must carry over.
void tst_Store::MakeOldDatabase(const QString &path) {
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old");
        old.setDatabaseName(path);
        QVERIFY(old.open());
        QSqlQuery q(old);
        QVERIFY(q.exec("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, "
                       "path TEXT, sync INTEGER, star INTEGER, last INTEGER)"));
        QVERIFY(q.exec("INSERT INTO courses VALUES (x'01', x'0a', 'old data', '{\"name\":\"A\"}', "
                       "'/courses/a', 5, 1, 99)"));
        QVERIFY(q.exec("INSERT INTO courses VALUES (x'01', x'0b', 'old data', '{\"name\":\"B\"}', "
                       "'/courses/b', 5, 1, 99)"));
        old.close();
    }
    QSqlDatabase::removeDatabase("old");
}

void tst_Store::firstRun() {
    QVERIFY(Store::Open());
    QVERIFY(QFile::exists(Store::FilePath()));
    QCOMPARE(Store::FilePath(), QDir(Store::DataDir()).absoluteFilePath("lm5.db"));
    QCOMPARE(QSqlDatabase::database().connectionName(), QSqlDatabase::defaultConnection);
    QCOMPARE(QSqlDatabase::database().driverName(), QStringLiteral("QSQLITE"));
    Store::Prepare();

    QCOMPARE(Tables(), QStringList({"configs", "courses", "downloads", "learners", "metas", "pages",
                                    "progress", "uploads"}));
    QCOMPARE(Value("SELECT val FROM configs WHERE key='ver'"), QByteArray("1"));
    QCOMPARE(Value("SELECT COUNT(*) FROM configs"), QByteArray("1"));
    QCOMPARE(Value("SELECT name FROM sqlite_master WHERE type='index' AND name='uniq'"),
             QByteArray("uniq"));

    // The unique index refuses a second entry of the same file.
    QSqlQuery q;
    const QString insert = "INSERT INTO downloads (lid, cid, mid, low, size, name) "
                           "VALUES (x'01', x'02', x'03', 0, 10, 'n')";
    QVERIFY(q.exec(insert));
    QVERIFY(!q.exec(insert));

    // A second start changes nothing.
    Store::Prepare();
    QCOMPARE(Value("SELECT COUNT(*) FROM configs"), QByteArray("1"));
}

void tst_Store::otherVersionLeftAlone_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::newRow("2") << QByteArray("2");
    QTest::newRow("negative") << QByteArray("-1");
}

void tst_Store::otherVersionLeftAlone() {
    QFETCH(QByteArray, version);
    QVERIFY(QDir().mkpath(Store::DataDir()));
    MakeOldDatabase(QDir(Store::DataDir()).absoluteFilePath("lm.db"));
    QVERIFY(Store::Open());
    QSqlQuery q;
    QVERIFY(q.exec("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
    q.prepare("INSERT INTO configs (key, val) VALUES ('ver', ?)");
    q.addBindValue(version);
    QVERIFY(q.exec());

    Store::Prepare();

    // No schema, no import, not even the learner documents' table.
    QCOMPARE(Tables(), QStringList({"configs"}));
    QCOMPARE(Value("SELECT val FROM configs WHERE key='ver'"), version);
    QVERIFY(QFile::exists(QDir(Store::DataDir()).absoluteFilePath("lm.db")));

    // Without the table a package has no learner document; none can be stored either.
    QJsonObject doc{{"stale", true}};
    QVERIFY(Store::LoadLearner("\x01", &doc));
    QVERIFY(doc.isEmpty());
    QVERIFY(!Store::StoreLearner("\x01", QJsonObject{{"exams", "x"}}));
    QCOMPARE(Tables(), QStringList({"configs"}));
}

void tst_Store::unusableVersionGetsSchema_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("version"); // the insert of "ver" fails when a row exists
    const QString table = "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)";
    QTest::newRow("no row") << table << QByteArray("1");
    QTest::newRow("zero") << table + ";INSERT INTO configs VALUES ('ver', '0')" << QByteArray("0");
    QTest::newRow("not a number") << table + ";INSERT INTO configs VALUES ('ver', 'x')"
                                  << QByteArray("x");
}

// A version that is missing or unreadable counts as a new database: the statements run, those
// whose object exists fail harmlessly.
void tst_Store::unusableVersionGetsSchema() {
    QFETCH(QString, setup);
    QFETCH(QByteArray, version);
    QVERIFY(Store::Open());
    for (const QString &sql : setup.split(';'))
        QVERIFY(QSqlQuery().exec(sql));
    Store::Prepare();
    QCOMPARE(Tables(), QStringList({"configs", "courses", "downloads", "learners", "metas", "pages",
                                    "progress", "uploads"}));
    QCOMPARE(Value("SELECT val FROM configs WHERE key='ver'"), version);
}

void tst_Store::importOnce() {
    const QDir dir(Store::DataDir());
    QVERIFY(Store::Open());
    Store::Prepare();
    // A course already in the new library stays as it is.
    QVERIFY(QSqlQuery().exec("INSERT INTO courses (lid, cid, data) VALUES (x'01', x'0b', 'new')"));
    MakeOldDatabase(dir.absoluteFilePath("lm.db"));

    Store::Prepare(); // the start that finds the old file
    QCOMPARE(Value("SELECT COUNT(*) FROM courses"), QByteArray("2"));
    QCOMPARE(Value("SELECT data FROM courses WHERE cid = x'0b'"), QByteArray("new"));

    QSqlQuery q;
    QVERIFY(q.exec("SELECT lid, cid, data, info, path, sync, star, last FROM courses "
                   "ORDER BY cid"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), QByteArray("\x01"));
    QCOMPARE(q.value(1).toByteArray(), QByteArray("\x0a"));
    for (int column : {2, 5, 6, 7})
        QVERIFY2(q.value(column).isNull(), qPrintable(QString::number(column)));
    QCOMPARE(q.value(3).toString(), QStringLiteral("{\"name\":\"A\"}"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("/courses/a"));

    QVERIFY(!QFile::exists(dir.absoluteFilePath("lm.db")));
    const QStringList moved = dir.entryList({"lm4@*.db"}, QDir::Files);
    QCOMPARE(moved.size(), 1);
    QVERIFY2(QRegularExpression("^lm4@\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.db$")
                 .match(moved.first())
                 .hasMatch(),
             qPrintable(moved.first()));
    QVERIFY(!QSqlDatabase::contains("lm4"));

    // The next start finds nothing to import, even after the library changed.
    QVERIFY(q.exec("DELETE FROM courses"));
    Store::Prepare();
    QCOMPARE(Value("SELECT COUNT(*) FROM courses"), QByteArray("0"));
}

// The name the old file moves to may be taken (an import of another old file in the same minute,
// or a copy the learner put back): it moves under a free name, and the next start does not import
// again. Both minutes the import may run in are taken.
void tst_Store::importMovesAsideBesideTakenName() {
    const QDir dir(Store::DataDir());
    QVERIFY(Store::Open());
    Store::Prepare();
    MakeOldDatabase(dir.absoluteFilePath("lm.db"));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (const QDateTime &when : {now, now.addSecs(60)}) {
        taken << "lm4@" + when.toString("yyyy-MM-dd-hh-mm") + ".db";
        QFile blocker(dir.absoluteFilePath(taken.last()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("an earlier copy");
    }

    Store::Prepare();
    QCOMPARE(Value("SELECT COUNT(*) FROM courses"), QByteArray("2"));
    QVERIFY(!QFile::exists(dir.absoluteFilePath("lm.db")));
    for (const QString &name : taken) {
        QFile blocker(dir.absoluteFilePath(name));
        QVERIFY(blocker.open(QIODevice::ReadOnly));
        QCOMPARE(blocker.readAll(), QByteArray("an earlier copy"));
    }
    QCOMPARE(dir.entryList({"lm4@*.db"}, QDir::Files).size(), 3);

    // The learner removes the courses; they stay removed.
    QVERIFY(QSqlQuery().exec("DELETE FROM courses"));
    Store::Prepare();
    QCOMPARE(Value("SELECT COUNT(*) FROM courses"), QByteArray("0"));
}

void tst_Store::moveAside() {
    const QDir dir(Store::DataDir());
    QVERIFY(QDir().mkpath(dir.path()));
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 59));
    const QStringList expected = {"lm4@2026-01-02-03-04.db", "lm4@2026-01-02-03-04_2.db",
                                  "lm4@2026-01-02-03-04_3.db"};
    for (int round = 0; round < expected.size(); ++round) {
        QFile old(dir.absoluteFilePath("lm.db"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray::number(round));
        old.close();
        const QString moved = Store::MoveAside(old.fileName(), when);
        QCOMPARE(moved, dir.absoluteFilePath(expected[round]));
        QVERIFY(!old.exists());
    }
    for (int round = 0; round < expected.size(); ++round) {
        QFile moved(dir.absoluteFilePath(expected[round]));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray::number(round));
    }
    // Nothing to move: nothing moved.
    QCOMPARE(Store::MoveAside(dir.absoluteFilePath("lm.db"), when), QString());
}

void tst_Store::importSkippedWhenUnreadable() {
    const QDir dir(Store::DataDir());
    QVERIFY(QDir().mkpath(dir.path()));
    QFile bad(dir.absoluteFilePath("lm.db"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();

    QVERIFY(Store::Open());
    Store::Prepare();
    QCOMPARE(Value("SELECT COUNT(*) FROM courses"), QByteArray("0"));
    QCOMPARE(Value("SELECT val FROM configs WHERE key='ver'"), QByteArray("1"));
    QVERIFY(bad.exists());
    QCOMPARE(bad.size(), 4096);
    QVERIFY(dir.entryList({"lm4@*"}).isEmpty());
}

void tst_Store::learnerTableAddedToOldDatabase() {
    QVERIFY(Store::Open());
    Store::Prepare();
    QVERIFY(QSqlQuery().exec("DROP TABLE learners"));
    Store::Prepare();
    QVERIFY(Tables().contains("learners"));
    QVERIFY(Store::StoreLearner("\x01", QJsonObject{{"exams", "x"}}));
}

// The download page element of each package: replaced by a later store, empty when unknown.
void tst_Store::pages() {
    QVERIFY(Store::Open());
    Store::Prepare();
    QString page = "stale";
    QVERIFY(Store::LoadPage("\x01", &page));
    QVERIFY(page.isEmpty());
    QVERIFY(Store::StorePage("\x01", "first"));
    QVERIFY(Store::StorePage("\x01", "second"));
    QVERIFY(Store::StorePage("\x02", "other"));
    QVERIFY(Store::LoadPage("\x01", &page));
    QCOMPARE(page, QStringLiteral("second"));
    QCOMPARE(Value("SELECT COUNT(*) FROM pages"), QByteArray("2"));
    QVERIFY(QSqlQuery().exec("DROP TABLE pages"));
    QVERIFY(!Store::LoadPage("\x01", &page));
    QVERIFY(!Store::StorePage("\x01", "x"));
}

void tst_Store::learnerDocuments() {
    QVERIFY(Store::Open());
    Store::Prepare();
    const QByteArray lid("\x00\x01\xff", 3);
    QJsonObject doc{{"confs", 1}, {"exams", QJsonArray{"aa"}}};

    QJsonObject loaded{{"stale", true}};
    QVERIFY(Store::LoadLearner(lid, &loaded));
    QVERIFY(loaded.isEmpty());

    QVERIFY(Store::StoreLearner(lid, doc));
    QVERIFY(Store::LoadLearner(lid, &loaded));
    QCOMPARE(loaded, doc);
    QCOMPARE(Value("SELECT doc FROM learners"), QByteArray("{\"confs\":1,\"exams\":[\"aa\"]}"));

    // Written back after an exam: replaced, not added.
    doc["exams"] = QJsonArray{"aa", "bb"};
    QVERIFY(Store::StoreLearner(lid, doc));
    QVERIFY(Store::LoadLearner(lid, &loaded));
    QCOMPARE(loaded, doc);
    QCOMPARE(Value("SELECT COUNT(*) FROM learners"), QByteArray("1"));

    // Another package has its own document; a damaged one reads as empty.
    QVERIFY(Store::LoadLearner("\x02", &loaded));
    QVERIFY(loaded.isEmpty());
    QVERIFY(QSqlQuery().exec("UPDATE learners SET doc = '[1, 2' "));
    QVERIFY(Store::LoadLearner(lid, &loaded));
    QVERIFY(loaded.isEmpty());

    // A failing query is told apart from a missing document.
    QVERIFY(QSqlQuery().exec("DROP TABLE learners"));
    QVERIFY(QSqlQuery().exec("CREATE TABLE learners (lid BLOB PRIMARY KEY, other TEXT)"));
    QVERIFY(!Store::LoadLearner(lid, &loaded));
    QVERIFY(!Store::StoreLearner(lid, doc));
}

void tst_Store::openFails_data() {
    QTest::addColumn<bool>("directoryIsFile");
    QTest::newRow("directory cannot be created") << true;
    QTest::newRow("file cannot be opened") << false;
}

void tst_Store::openFails() {
    QFETCH(bool, directoryIsFile);
    const QString dataDir = Store::DataDir();
    QVERIFY(QDir().mkpath(QFileInfo(dataDir).path()));
    if (directoryIsFile) {
        QFile blocker(dataDir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(Store::FilePath())); // a folder where the file belongs
    }
    QVERIFY(!Store::Open());
    if (!directoryIsFile)
        QVERIFY(QDir(Store::FilePath()).removeRecursively());
}

// The driver opens any file; one that is not a database must not pass for an empty library.
void tst_Store::notADatabase_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("courses: none\n").repeated(300);
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4000, '\0');
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("header only") << QByteArray("SQLite format 3\0", 16);
    // A database whose header page was overwritten: its size fields are garbage.
    QTest::newRow("damaged header") << QByteArray();
}

void tst_Store::notADatabase() {
    QFETCH(QByteArray, content);
    const QDir dir(Store::DataDir());
    QVERIFY(QDir().mkpath(dir.path()));
    if (content.isEmpty()) {
        QVERIFY(Store::Open());
        Store::Prepare();
        QVERIFY(QSqlQuery().exec("INSERT INTO courses (lid, cid) VALUES (x'01', x'02')"));
        cleanup();
        QFile file(Store::FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        content = file.readAll();
        QVERIFY(content.startsWith("SQLite format 3"));
        content.replace(16, 84, QByteArray(84, '\xa5'));
    }
    QFile file(Store::FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();

    QVERIFY(!Store::Open());

    // Left as it was, for the learner or a support person to look at; nothing beside it.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{"lm5.db"});
}

// An empty file is a new database, as is a missing one.
void tst_Store::emptyFileIsNew() {
    QVERIFY(QDir().mkpath(Store::DataDir()));
    QFile empty(Store::FilePath());
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(Store::Open());
    Store::Prepare();
    QCOMPARE(Value("SELECT val FROM configs WHERE key='ver'"), QByteArray("1"));
    QVERIFY(Tables().contains("courses"));
}

KORVANE_TEST_MAIN(tst_Store)
#include "tst_Store.moc"
