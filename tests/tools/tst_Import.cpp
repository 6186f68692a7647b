#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/Startup.h"
#include "app/Store.h"
#include "common/TestSupport.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;

const char *const kCheckConnection = "check";

QJsonObject Bundle(const QString &lid, const QString &cid, const QString &path,
                   const QString &name) {
    return QJsonObject{
        {"lid", lid},
        {"cid", cid},
        {"path", path},
        {"info", QJsonObject{{"name", name}, {"desc", "<p>About " + name + "</p>"}}},
        {"data", QJsonArray{QJsonObject{{"type", "seg"}, {"name", "One"}},
                            QJsonObject{{"type", "vid"}, {"time", 1500}}}},
        {"learner", QJsonObject{{"confs", 1}, {"limit", QJsonObject{}}}},
        {"page", "course-" + cid},
    };
}

} // namespace

// The import tool against the player's own database, each case on a fresh data folder.
class tst_Import : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void newCourse();
    void replacedCourseKeepsLast();
    void severalBundles();
    void refused_data();
    void refused();
    void everyProblemReported();
    void usage();
    void failureRollsBack();

private:
    int Import(const QStringList &files, QByteArray *out = nullptr, QByteArray *err = nullptr);
    QString Write(const QString &name, const QByteArray &bytes);
    QString Write(const QString &name, const QJsonObject &bundle);
    // Every stored row of the tables the tool writes, as text; "<none>" without a database.
    static QString Snapshot();
    static QVariantList Row(const QString &sql, const QVariantList &binds = {});
    static void Exec(const QString &sql);

    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_Import::initTestCase() {
    // The tool runs with the real locations of this isolated home; look where it looks.
    QStandardPaths::setTestModeEnabled(false);
    QCoreApplication::setApplicationName(QLatin1String(Startup::kAppName));
    QVERIFY(Store::FilePath().startsWith(TestSupport::TempRoot()));
}

void tst_Import::init() {
    QDir(Store::DataDir()).removeRecursively();
    m_dir.reset(new QTemporaryDir(TestSupport::TempRoot() + "/import-XXXXXX"));
}

int tst_Import::Import(const QStringList &files, QByteArray *out, QByteArray *err) {
    QProcess p;
    p.setWorkingDirectory(m_dir->path()); // relative course folders are made absolute from here
    p.start(TestSupport::ToolsDir() + "/korvane-import", files);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

QString tst_Import::Write(const QString &name, const QByteArray &bytes) {
    QFile f(m_dir->filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
    return name;
}

QString tst_Import::Write(const QString &name, const QJsonObject &bundle) {
    return Write(name, QJsonDocument(bundle).toJson());
}

QString tst_Import::Snapshot() {
    if (!QFile::exists(Store::FilePath()))
        return "<none>";
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kCheckConnection);
        db.setDatabaseName(Store::FilePath());
        if (!db.open())
            return "<does not open>";
        for (const char *sql :
             {"SELECT * FROM courses ORDER BY lid, cid", "SELECT * FROM learners ORDER BY lid",
              "SELECT * FROM pages ORDER BY lid"}) {
            QSqlQuery q(db);
            text += QString(sql) + (q.exec(sql) ? "\n" : " failed\n");
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    text += v.isNull() ? QString("NULL") : v.toByteArray().toHex();
                    text += ' ';
                }
                text += '\n';
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
    return text;
}

QVariantList tst_Import::Row(const QString &sql, const QVariantList &binds) {
    QVariantList row;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kCheckConnection);
        db.setDatabaseName(Store::FilePath());
        db.open();
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &bind : binds)
            q.addBindValue(bind);
        if (q.exec() && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
        db.close();
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
    return row;
}

void tst_Import::Exec(const QString &sql) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kCheckConnection);
        db.setDatabaseName(Store::FilePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
}

// A new course: the row as the player reads it, the learner document and the page element of
// its package, the folder made absolute and created, and a new database with the full schema.
void tst_Import::newCourse() {
    const QJsonObject bundle = Bundle("0A1b", "00ff", "courses/first", "First Course");
    QByteArray out, err;
    QCOMPARE(Import({Write("first.json", bundle)}, &out, &err), 0);
    QVERIFY2(err.isEmpty(), err.constData());
    const QString folder = m_dir->filePath("courses/first");
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QString::fromUtf8(out), "added 0a1b/00ff \"First Course\" in " + folder + "\n");

    const QVariantList row =
        Row("SELECT data, info, path, sync, star, last, typeof(lid), typeof(data) FROM courses "
            "WHERE lid = ? AND cid = ?",
            {QByteArray("\x0a\x1b"), QByteArray("\x00\xff", 2)});
    QCOMPARE(row.size(), 8);
    QCOMPARE(row[0].toByteArray(),
             QJsonDocument(bundle["data"].toArray()).toJson(QJsonDocument::Compact));
    QCOMPARE(row[1].toString(),
             QString(QJsonDocument(bundle["info"].toObject()).toJson(QJsonDocument::Compact)));
    QCOMPARE(row[2].toString(), folder);
    QVERIFY(row[3].isNull() && row[4].isNull() && row[5].isNull());
    QCOMPARE(row[6].toString(), QStringLiteral("blob"));
    QCOMPARE(row[7].toString(), QStringLiteral("blob"));

    // The player's own store reads what the tool wrote.
    QVERIFY(Store::Open());
    QJsonObject learner;
    QVERIFY(Store::LoadLearner(QByteArray("\x0a\x1b"), &learner));
    QCOMPARE(learner, bundle["learner"].toObject());
    QString page;
    QVERIFY(Store::LoadPage(QByteArray("\x0a\x1b"), &page));
    QCOMPARE(page, QStringLiteral("course-00ff"));
    QSqlQuery version;
    QVERIFY(version.exec("SELECT val FROM configs WHERE key = 'ver'") && version.next());
    QCOMPARE(version.value(0).toByteArray(), QByteArray("1"));
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

// Importing a course again replaces its documents and folder but keeps when it was last opened.
void tst_Import::replacedCourseKeepsLast() {
    QCOMPARE(Import({Write("a.json", Bundle("01", "02", "a", "Old Name"))}), 0);
    Exec("UPDATE courses SET last = 1700000000123, sync = 42");

    QJsonObject again = Bundle("01", "02", "b", "New Name");
    again["learner"] = QJsonObject{{"exams", QJsonArray{"e1"}}};
    QByteArray out;
    QCOMPARE(Import({Write("b.json", again)}, &out), 0);
    QVERIFY(out.startsWith("replaced 01/02 \"New Name\""));
    const QVariantList row = Row("SELECT COUNT(*), info, path, last, sync FROM courses");
    QCOMPARE(row[0].toInt(), 1);
    QVERIFY(row[1].toString().contains("New Name"));
    QCOMPARE(row[2].toString(), m_dir->filePath("b"));
    QCOMPARE(row[3].toLongLong(), 1700000000123LL);
    QCOMPARE(row[4].toLongLong(), 42LL);
    QCOMPARE(Row("SELECT doc FROM learners")[0].toString(), QStringLiteral("{\"exams\":[\"e1\"]}"));
}

// Several bundles in one call: every course stored; a later bundle of a package wins for the
// package's learner document and page element.
void tst_Import::severalBundles() {
    QJsonObject second = Bundle("aa", "02", "two", "Two");
    second["learner"] = QJsonObject{{"confs", 0}};
    second["page"] = "later";
    QByteArray out;
    QCOMPARE(Import({Write("1.json", Bundle("aa", "01", "one", "One")), Write("2.json", second),
                     Write("3.json", Bundle("bb", "01", "three", "Three"))},
                    &out),
             0);
    QCOMPARE(out.count('\n'), 3);
    QCOMPARE(Row("SELECT COUNT(*) FROM courses")[0].toInt(), 3);
    QCOMPARE(Row("SELECT doc FROM learners WHERE lid = x'aa'")[0].toString(),
             QStringLiteral("{\"confs\":0}"));
    QCOMPARE(Row("SELECT page FROM pages WHERE lid = x'aa'")[0].toString(),
             QStringLiteral("later"));
    QCOMPARE(Row("SELECT COUNT(*) FROM pages")[0].toInt(), 2);
    for (const char *folder : {"one", "two", "three"})
        QVERIFY(QFileInfo(m_dir->filePath(folder)).isDir());
}

void tst_Import::refused_data() {
    QTest::addColumn<QByteArray>("bundle");
    QTest::addColumn<QString>("message");

    auto with = [](const QString &key, const QJsonValue &value) {
        QJsonObject b = Bundle("cc", "0d", "bad", "Bad");
        if (value.isUndefined())
            b.remove(key);
        else
            b[key] = value;
        return QJsonDocument(b).toJson();
    };
    QTest::newRow("not JSON") << QByteArray("{\"lid\": \"cc\",") << "bad.json: not JSON: ";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "bad.json: not a JSON object";
    QTest::newRow("empty file") << QByteArray() << "bad.json: not JSON: ";
    QTest::newRow("missing lid") << with("lid", QJsonValue::Undefined) << "bad.json: lid: missing";
    QTest::newRow("missing page") << with("page", QJsonValue::Undefined)
                                  << "bad.json: page: missing";
    QTest::newRow("unknown key") << with("name", "x") << "bad.json: name: unknown key";
    QTest::newRow("lid a number") << with("lid", 12)
                                  << "bad.json: lid: must be a string, not a number";
    QTest::newRow("cid null") << with("cid", QJsonValue::Null)
                              << "bad.json: cid: must be a string, not null";
    QTest::newRow("info an array")
        << with("info", QJsonArray{}) << "bad.json: info: must be an object, not an array";
    QTest::newRow("learner a string")
        << with("learner", "{}") << "bad.json: learner: must be an object, not a string";
    QTest::newRow("data an object")
        << with("data", QJsonObject{}) << "bad.json: data: must be an array, not an object";
    QTest::newRow("data a string")
        << with("data", "[]") << "bad.json: data: must be an array, not a string";
    QTest::newRow("odd lid") << with("lid", "abc")
                             << "bad.json: lid: \"abc\" has an odd number of hex digits (3)";
    QTest::newRow("non-hex lid") << with("lid", "0g")
                                 << "bad.json: lid: \"0g\" holds \"g\", which is not a hex digit";
    QTest::newRow("empty cid") << with("cid", "") << "bad.json: cid: empty";
    QTest::newRow("empty path") << with("path", "") << "bad.json: path: empty";
    QTest::newRow("path a file") << with("path", "bad.json") << "bad.json: path: \"";
    QTest::newRow("page with a slash") << with("page", "a/../b") << "bad.json: page: \"a/../b\"";
    QTest::newRow("page with a query") << with("page", "a?x=1") << "bad.json: page: ";
    QTest::newRow("page dot dot") << with("page", "..") << "bad.json: page: ";
}

// A bad bundle is refused with its name and key, and nothing changes: not the stored library,
// nor the good bundle named beside it, nor its folder.
void tst_Import::refused() {
    QFETCH(QByteArray, bundle);
    QFETCH(QString, message);
    QCOMPARE(Import({Write("old.json", Bundle("01", "01", "old", "Old"))}), 0);
    Exec("UPDATE courses SET last = 5");
    const QString before = Snapshot();

    QByteArray out, err;
    QCOMPARE(
        Import({Write("good.json", Bundle("01", "02", "good", "Good")), Write("bad.json", bundle)},
               &out, &err),
        kExitRefused);
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    QVERIFY2(!err.contains("good.json"), err.constData());
    QVERIFY(err.endsWith("nothing imported\n"));
    QVERIFY(out.isEmpty());
    QCOMPARE(Snapshot(), before);
    QVERIFY(!QFileInfo::exists(m_dir->filePath("good")));
}

// Every problem of every bundle is told in one run, and a refused call makes no database.
void tst_Import::everyProblemReported() {
    QJsonObject worse = Bundle("1", "xy", "", "Worse");
    worse.remove("info");
    worse["data"] = 3;
    QByteArray err;
    QCOMPARE(
        Import({Write("worse.json", worse), Write("junk.json", QByteArray("nope")), "missing.json"},
               nullptr, &err),
        kExitRefused);
    const QString text = QString::fromUtf8(err);
    for (const char *line : {"worse.json: lid: ", "worse.json: cid: ", "worse.json: path: ",
                             "worse.json: info: missing", "worse.json: data: ",
                             "junk.json: not JSON", "missing.json: cannot be read"})
        QVERIFY2(text.contains(line), qPrintable(QString(line) + " in:\n" + text));
    QCOMPARE(Snapshot(), QStringLiteral("<none>"));
}

void tst_Import::usage() {
    QByteArray out, err;
    QCOMPARE(Import({}, &out, &err), kExitUsage);
    QVERIFY(err.contains("BUNDLE.json"));
    QCOMPARE(Import({"--help"}, &out, &err), 0);
    QVERIFY(out.contains("one transaction"));
    QCOMPARE(Snapshot(), QStringLiteral("<none>"));
}

// A failure while storing, after an earlier bundle went in, undoes the whole call, including
// the folders it made.
void tst_Import::failureRollsBack() {
    QCOMPARE(Import({Write("old.json", Bundle("01", "01", "old", "Old"))}), 0);
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON courses WHEN NEW.cid = x'0bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    const QString before = Snapshot();

    QByteArray out, err;
    QCOMPARE(Import({Write("a.json", Bundle("01", "02", "made/a", "A")),
                     Write("b.json", Bundle("02", "0bad", "made/b", "B"))},
                    &out, &err),
             kExitFailed);
    QVERIFY2(err.contains("b.json: courses: refused here"), err.constData());
    QCOMPARE(Snapshot(), before);
    QVERIFY(!QFileInfo::exists(m_dir->filePath("made")));
    QVERIFY(QFileInfo(m_dir->filePath("old")).isDir());
}

KORVANE_TEST_MAIN(tst_Import)
#include "tst_Import.moc"
