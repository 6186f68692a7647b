/*
 * Runs the import tool as a separate process and checks what it leaves behind: exit code, output,
 * database rows and folders. A test builds bundles as JSON, writes them to a temporary folder that
 * is also the tool's working directory, and passes their names on the command line. Afterwards it
 * opens the database itself, or lets Store read it, to compare the result. Tests of refusals and
 * failures take a text picture of the tables and of the folder trees just before the call and
 * expect the same picture afterwards. This depends on init() emptying the data folder first, and
 * on initTestCase() having shown that it lies under the temporary root.
 */
#include <QDir>
#include <QDirIterator>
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

#include "common/TestSupport.h"
#include "core/Startup.h"
#include "core/Store.h"

namespace {

// Success and --help give 0. A bundle that does not pass the checks gives 1, a call without
// bundles gives 2, and trouble with storing or with the library itself gives 3, as when a trigger
// aborts, a folder cannot be made or the library has another version.
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;

// A connection name of its own keeps these look-ups apart from the default connection, which
// Store::Open() uses in newCourse(). The helpers run one after another, so they can share the name
// as long as each removes it when done.
const char *const kCheckConnection = "check";

// An identifier of 12 bytes ending in a short tag, in hex: Id("0a1b") is 0000...0a1b.
QString Id(const QString &tag) {
    // Padding does not shorten: a tag of more than 24 digits would come back unchanged and no
    // longer be a valid identifier. 24 hex digits are 12 bytes.
    return tag.rightJustified(24, '0');
}
// Decoding ignores case, so Raw("0A1b") and Raw("0a1b") are the same bytes.
QByteArray Raw(const QString &tag) {
    return QByteArray::fromHex(Id(tag).toLatin1());
}
// The identifier as an SQL literal.
QString X(const QString &tag) {
    return "x'" + Id(tag) + "'";
}

// Builds a bundle the tool accepts, so a test can change one key and know that this key causes the
// outcome. The video's id is derived from the course's: cid "02" gives the tag "5f0102" padded to
// 24 digits. The "seg" item has no _id, which the tool accepts for that type.
QJsonObject Bundle(const QString &lid, const QString &cid, const QString &path,
                   const QString &name) {
    return QJsonObject{
        {"lid", Id(lid)},
        {"cid", Id(cid)},
        {"path", path},
        {"info", QJsonObject{{"name", name}, {"desc", "<p>About " + name + "</p>"}}},
        {"data",
         QJsonArray{QJsonObject{{"type", "seg"}, {"name", "One"}},
                    QJsonObject{{"type", "vid"}, {"_id", Id("5f01" + cid)}, {"time", 1500}}}},
        {"learner", QJsonObject{{"confs", 1}, {"limit", QJsonObject{}}}},
        {"page", "course-" + cid},
    };
}

// An older database "lm.db" of one course in the data folder, as the player imports it once.
void WriteOldDatabase(const QString &coursePath) {
    QDir().mkpath(Store::DataDir());
    {
        // The connection and the query live in an inner block because removeDatabase() must run
        // after the last object using the connection is gone; otherwise Qt warns that it is still
        // in use and its queries stop working. The other helpers here use the same block.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(Store::OldFilePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE courses (lid BLOB, cid BLOB, info TEXT, path TEXT)"));
        q.prepare("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)");
        q.addBindValue(Raw("0d"));
        q.addBindValue(Raw("0e"));
        q.addBindValue(QString("{\"name\":\"Older\"}"));
        q.addBindValue(coursePath);
        QVERIFY(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
}

// Every file and folder under a folder with its size, relative to it, sorted; "<none>" when
// the folder does not exist.
QString Tree(const QString &folder) {
    // A missing folder must differ from an empty one, which gives an empty string. The failure
    // tests rely on this to show that the data folder itself was not left behind.
    if (!QFileInfo::exists(folder))
        return "<none>";
    QStringList entries;
    // Hidden entries are included so that a leftover dot file would show up too. Sizes are
    // compared, not contents; the contents of the tables are the business of Snapshot().
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << QDir(folder).relativeFilePath(path) + ' ' +
                       QString::number(it.fileInfo().size());
    }
    // The iterator promises no order, so two walks over the same folder are comparable only once
    // sorted.
    entries.sort();
    return entries.join('\n');
}

} // namespace

// The import tool against the player's own database, each case on a fresh data folder.
class tst_Import : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the library of the one before.
    void init();

    void newCourse();
    void replacedCourseKeepsLast();
    void severalBundles();
    void refused_data();
    void refused();
    void everyProblemReported();
    void usage();
    void failureRollsBack();
    void failureLeavesNoLibrary_data();
    void failureLeavesNoLibrary();
    void refusalWritesNothing_data();
    void refusalWritesNothing();
    void otherVersionUnchanged();
    void reimportKeepsPassedExams_data();
    void reimportKeepsPassedExams();

private:
    // Returns the tool's exit code, or -1 when there is none. The two buffers are optional and are
    // overwritten, not appended to.
    int Import(const QStringList &files, QByteArray *out = nullptr, QByteArray *err = nullptr);
    QString Write(const QString &name, const QByteArray &bytes);
    QString Write(const QString &name, const QJsonObject &bundle);
    // Every stored row of the tables the tool writes, as text; "<none>" without a database.
    static QString Snapshot();
    static QVariantList Row(const QString &sql, const QVariantList &binds = {});
    static void Exec(const QString &sql);

    // Holds the bundle files and the course folders given by relative paths. Replacing the pointer
    // deletes the previous folder with its contents.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_Import::initTestCase() {
    // The tool runs with the real locations of this isolated home; look where it looks.
    QStandardPaths::setTestModeEnabled(false);
    // The standard locations depend on the application name, so the test must carry the name from
    // Startup to arrive at the same data folder as the tool.
    QCoreApplication::setApplicationName(QLatin1String(Startup::kAppName));
    // These checks guard real data: init() deletes the data folder recursively, and Qt Test runs
    // no test function if initTestCase() fails. They must therefore stay here, ahead of the first
    // init().
    QVERIFY(Store::FilePath().startsWith(TestSupport::TempRoot()));
    QVERIFY(QDir::homePath().startsWith(TestSupport::TempRoot()));
    // Used by the row "path home through a link" in refused_data(), which needs another spelling
    // of the home folder.
    QVERIFY(QFile::link(QDir::homePath(), TestSupport::TempRoot() + "/link-to-home"));
}

void tst_Import::init() {
    QDir(Store::DataDir()).removeRecursively();
    m_dir.reset(new QTemporaryDir(TestSupport::TempRoot() + "/import-XXXXXX"));
}

int tst_Import::Import(const QStringList &files, QByteArray *out, QByteArray *err) {
    QProcess p;
    p.setWorkingDirectory(m_dir->path()); // relative course folders are made absolute from here
    p.start(TestSupport::ToolsDir() + "/korvane-import", files);
    // A tool that does not start, crashes or runs longer than 60 seconds yields -1, which equals
    // none of the expected codes, so the comparison in the calling test fails.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

// Returns the bare name, not the full path. The tool finds it through its working directory and
// repeats it in messages, which is why tests can expect a fixed start such as "bad.json: ".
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
    // SQLite can create a missing file when it is opened, so the check comes first; otherwise
    // taking the picture could make the very database whose absence is being tested.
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
            // A query that fails leaves the word "failed" in the text, so a table that disappears
            // changes the picture instead of looking like an empty one.
            text += QString(sql) + (q.exec(sql) ? "\n" : " failed\n");
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    // NULL gets its own word because an empty value gives empty hex. Other values
                    // become the hex of their bytes as text: a last of 5 appears as 35, the code
                    // of the character "5", so an integer and its text look alike here.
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

// Gives the columns of the first result row. The list is empty if the database does not open, the
// statement fails or nothing matches, so a caller that indexes it relies on a match.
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
    // The lid is given in mixed case on purpose: the report is expected in lower case, and the row
    // must be found under the bytes of "0a1b".
    const QJsonObject bundle = Bundle("0A1b", "00ff", "courses/first", "First Course");
    QByteArray out, err;
    QCOMPARE(Import({Write("first.json", bundle)}, &out, &err), 0);
    QVERIFY2(err.isEmpty(), err.constData());
    const QString folder = m_dir->filePath("courses/first");
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QString::fromUtf8(out),
             "added " + Id("0a1b") + '/' + Id("00ff") + " \"First Course\" in " + folder + "\n");

    // The typeof columns are needed because toByteArray() would read text and blob alike. In
    // SQLite a text value never equals a blob, so a course stored with the wrong type would be
    // missed by look-ups with raw identifiers.
    const QVariantList row =
        Row("SELECT data, info, path, sync, star, last, typeof(lid), typeof(data) FROM courses "
            "WHERE lid = ? AND cid = ?",
            {Raw("0a1b"), Raw("00ff")});
    QCOMPARE(row.size(), 8);
    // QJsonObject keeps its keys sorted, so the compact form of the same data is the same bytes
    // and can be compared exactly.
    QCOMPARE(row[0].toByteArray(),
             QJsonDocument(bundle["data"].toArray()).toJson(QJsonDocument::Compact));
    QCOMPARE(row[1].toString(),
             QString(QJsonDocument(bundle["info"].toObject()).toJson(QJsonDocument::Compact)));
    QCOMPARE(row[2].toString(), folder);
    // A course that was just added has no sync, star or last yet, and these must be NULL rather
    // than zero.
    QVERIFY(row[3].isNull() && row[4].isNull() && row[5].isNull());
    QCOMPARE(row[6].toString(), QStringLiteral("blob"));
    QCOMPARE(row[7].toString(), QStringLiteral("blob"));

    // The player's own store reads what the tool wrote.
    QVERIFY(Store::Open());
    QJsonObject learner;
    QVERIFY(Store::LoadLearner(Raw("0a1b"), &learner));
    QCOMPARE(learner, bundle["learner"].toObject());
    QString page;
    QVERIFY(Store::LoadPage(Raw("0a1b"), &page));
    QCOMPARE(page, QStringLiteral("course-00ff"));
    // Built without arguments, the query uses the default connection, so it depends on
    // Store::Open() above having succeeded.
    QSqlQuery version;
    QVERIFY(version.exec("SELECT val FROM configs WHERE key = 'ver'") && version.next());
    QCOMPARE(version.value(0).toByteArray(), QByteArray("1"));
    // The default connection is global and would outlive this test, still pointing at a file that
    // the next init() deletes.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

// Importing a course again replaces its documents and folder but keeps when it was last opened.
void tst_Import::replacedCourseKeepsLast() {
    QCOMPARE(Import({Write("a.json", Bundle("01", "02", "a", "Old Name"))}), 0);
    // The tool leaves both columns NULL on a new course, so known values are put in to see whether
    // they survive. The value of last needs more than 32 bits, hence toLongLong() below.
    Exec("UPDATE courses SET last = 1700000000123, sync = 42");

    QJsonObject again = Bundle("01", "02", "b", "New Name");
    again["learner"] = QJsonObject{{"exams", QJsonArray{"e1"}}};
    QByteArray out;
    QCOMPARE(Import({Write("b.json", again)}, &out), 0);
    QVERIFY(out.startsWith(("replaced " + Id("01") + '/' + Id("02") + " \"New Name\"").toUtf8()));
    // SQLite lets plain columns stand beside COUNT(*) and takes them from one of the counted rows.
    // With a count of 1, checked first, that is the replaced course.
    const QVariantList row = Row("SELECT COUNT(*), info, path, last, sync FROM courses");
    QCOMPARE(row[0].toInt(), 1);
    QVERIFY(row[1].toString().contains("New Name"));
    QCOMPARE(row[2].toString(), m_dir->filePath("b"));
    QCOMPARE(row[3].toLongLong(), 1700000000123LL);
    QCOMPARE(row[4].toLongLong(), 42LL);
    // The first bundle's document had confs and limit. Their absence here shows that the document
    // was replaced as a whole, not merged key by key.
    QCOMPARE(Row("SELECT doc FROM learners")[0].toString(), QStringLiteral("{\"exams\":[\"e1\"]}"));
}

// Several bundles in one call: every course stored; a later bundle of a package wins for the
// package's learner document and page element.
void tst_Import::severalBundles() {
    // It shares the lid "aa" with the first bundle but has another cid. That makes two course rows
    // but one learner row and one page row for the package, so three bundles end as 3 courses and
    // 2 pages.
    QJsonObject second = Bundle("aa", "02", "two", "Two");
    second["learner"] = QJsonObject{{"confs", 0}};
    second["page"] = "later";
    QByteArray out;
    QCOMPARE(Import({Write("1.json", Bundle("aa", "01", "one", "One")), Write("2.json", second),
                     Write("3.json", Bundle("bb", "01", "three", "Three"))},
                    &out),
             0);
    // The tool prints one line for each stored course.
    QCOMPARE(out.count('\n'), 3);
    QCOMPARE(Row("SELECT COUNT(*) FROM courses")[0].toInt(), 3);
    QCOMPARE(Row("SELECT doc FROM learners WHERE lid = " + X("aa"))[0].toString(),
             QStringLiteral("{\"confs\":0}"));
    QCOMPARE(Row("SELECT page FROM pages WHERE lid = " + X("aa"))[0].toString(),
             QStringLiteral("later"));
    QCOMPARE(Row("SELECT COUNT(*) FROM pages")[0].toInt(), 2);
    for (const char *folder : {"one", "two", "three"})
        QVERIFY(QFileInfo(m_dir->filePath(folder)).isDir());
}

void tst_Import::refused_data() {
    // Each row is the bytes of bad.json and the text expected on the error stream. refused()
    // supplies the rest of the scene: a library holding the course "old", and good.json named
    // before bad.json.
    QTest::addColumn<QByteArray>("bundle");
    QTest::addColumn<QString>("message");

    // Starts from a valid bundle and changes one key, so the expected message can be traced to
    // that key. Undefined removes the key, while Null stays in the file as a JSON null; the tool
    // reports these two differently.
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
    // The identifier rows also fix which problem is named when several apply. "abc" is too short
    // as well but is reported for its 3 digits being odd in number; "0g" is even but holds a "g";
    // "0d" below is even and hex, so its length of 2 is what gets reported.
    QTest::newRow("odd lid") << with("lid", "abc")
                             << "bad.json: lid: \"abc\" has an odd number of hex digits (3)";
    QTest::newRow("non-hex lid") << with("lid", "0g")
                                 << "bad.json: lid: \"0g\" holds \"g\", which is not a hex digit";
    QTest::newRow("empty cid") << with("cid", "") << "bad.json: cid: empty";
    QTest::newRow("empty path") << with("path", "") << "bad.json: path: empty";
    // The path names the bundle file itself, which exists in the tool's working directory. The
    // expected text stops at the quote because the absolute path after it changes from run to run.
    QTest::newRow("path a file") << with("path", "bad.json") << "bad.json: path: \"";
    QTest::newRow("page with a slash") << with("page", "a/../b") << "bad.json: page: \"a/../b\"";
    QTest::newRow("page with a query") << with("page", "a?x=1") << "bad.json: page: ";
    QTest::newRow("page dot dot") << with("page", "..") << "bad.json: page: ";

    // Identifiers the rest of the system cannot use.
    QTest::newRow("lid of 11 bytes")
        << with("lid", QString(22, 'a'))
        << "bad.json: lid: \"" + QString(22, 'a') + "\" has 22 hex digits; identifiers have 24";
    QTest::newRow("cid of 13 bytes")
        << with("cid", QString(26, 'b'))
        << "bad.json: cid: \"" + QString(26, 'b') + "\" has 26 hex digits; identifiers have 24";
    QTest::newRow("short cid") << with("cid", "0d")
                               << "bad.json: cid: \"0d\" has 2 hex digits; identifiers have 24";
    // Puts the given item after a valid "seg" item, so it is data[1] in the messages, and an
    // optional second one is data[2]. An empty second object counts as not given.
    auto item = [&with](const QJsonObject &extra, const QJsonObject &second = QJsonObject()) {
        QJsonArray data{QJsonObject{{"type", "seg"}, {"name", "One"}}, extra};
        if (!second.isEmpty())
            data << second;
        return with("data", data);
    };
    QTest::newRow("short item id") << item({{"type", "vid"}, {"_id", "5f01"}})
                                   << "bad.json: data[1]._id: \"5f01\" is not an identifier of "
                                      "24 hex digits";
    QTest::newRow("item id not hex")
        << item({{"type", "exm"}, {"_id", "5f01ab00000000000000000g"}})
        << "bad.json: data[1]._id: \"5f01ab00000000000000000g\" is not an identifier";
    QTest::newRow("item id missing")
        << item({{"type", "txt"}, {"name", "Reading"}}) << "bad.json: data[1]._id: missing";
    QTest::newRow("item id a number")
        << item({{"type", "aud"}, {"_id", 5}})
        << "bad.json: data[1]._id: must be a string of 24 hex digits, not a number";
    QTest::newRow("item id repeated")
        << item({{"type", "vid"}, {"_id", Id("5f")}}, {{"type", "dls"}, {"_id", Id("5f")}})
        << "bad.json: data[2]._id: \"" + Id("5f") + "\" repeats the id of data[1]";
    // Repeats are found by the value of the identifier, not its spelling: "ab" and "AB" name the
    // same bytes. The message still quotes the spelling in the bundle.
    QTest::newRow("item id repeated in capitals")
        << item({{"type", "vid"}, {"_id", Id("ab")}}, {{"type", "txt"}, {"_id", Id("AB")}})
        << "bad.json: data[2]._id: \"" + Id("AB") + "\" repeats the id of data[1]";
    QJsonObject pictured = Bundle("cc", "0d", "bad", "Bad")["info"].toObject();
    pictured["img"] = "../cover.png";
    QTest::newRow("course picture climbs out")
        << with("info", pictured)
        << "bad.json: info.img: \"../cover.png\" is not a plain file name";
    QTest::newRow("item picture in a subfolder")
        << item({{"type", "aud"}, {"_id", Id("5f")}, {"img", "covers/a.png"}})
        << "bad.json: data[1].img: \"covers/a.png\" is not a plain file name";
    // The first picture is acceptable, so the message must point at index 1, not at the list as a
    // whole.
    QTest::newRow("text picture absolute")
        << item({{"type", "txt"}, {"_id", Id("5f")}, {"imgs", QJsonArray{"a.png", "/etc/hosts"}}})
        << "bad.json: data[1].imgs[1]: \"/etc/hosts\" is not a plain file name";
    QTest::newRow("question picture dot dot")
        << item({{"type", "exm"},
                 {"_id", Id("5f")},
                 {"items", QJsonArray{QJsonObject{{"_id", Id("51")}, {"img", ".."}}}}})
        << "bad.json: data[1].items[0].img: \"..\" is not a plain file name";

    // Folders whose files are not the course's alone: "Delete Files" removes from there.
    const QString root = TestSupport::TempRoot();
    QTest::newRow("path the root") << with("path", "/") << "bad.json: path: \"/\" is the root";
    QTest::newRow("path the home folder")
        << with("path", QDir::homePath())
        << "bad.json: path: \"" + QDir::homePath() + "\" is the home folder";
    // The link has to be resolved before it is compared with the home folder, yet the message
    // quotes the path as it was given.
    QTest::newRow("path home through a link")
        << with("path", root + "/link-to-home")
        << "bad.json: path: \"" + root + "/link-to-home\" is the home folder";
    QTest::newRow("path above the home folder")
        << with("path", root)
        << "bad.json: path: \"" + root + "\" is a folder that holds the home folder";
    QTest::newRow("path the data folder")
        << with("path", Store::DataDir())
        << "bad.json: path: \"" + Store::DataDir() + "\" is the player's data folder";
    QTest::newRow("path above the data folder")
        << with("path", root + "/data")
        << "bad.json: path: \"" + root + "/data\" is a folder that holds the player's data folder";
    // The star replaces the temporary folder, which cannot be written out here: this function runs
    // once, before init() makes a new folder for each row.
    QTest::newRow("path of another course")
        << with("path", "old")
        << "bad.json: path: \"*/old\" is the folder of the course " + Id("01") + '/' + Id("01") +
               " \"Old\" of the library";
    // The folder "x" does not exist; the path has to be tidied to "old" before it is compared with
    // the stored one.
    QTest::newRow("path of another course, spelt otherwise")
        << with("path", "./x/../old/") << "bad.json: path: \"*/old\" is the folder of the course";
    // The course in good.json is not stored yet, so the tool must also compare the bundles of one
    // call with each other. Its message then names the bundle rather than the library.
    QTest::newRow("path of a course named before")
        << with("path", "good")
        << "bad.json: path: \"*/good\" is the folder of the course " + Id("01") + '/' + Id("02") +
               " of good.json";
    QTest::newRow("path inside a file")
        << with("path", "bad.json/course")
        << "bad.json: path: \"*/bad.json/course\" lies in \"*/bad.json\", which is not a folder";
}

// A bad bundle is refused with its name and key, and nothing changes: not the stored library,
// nor the good bundle named beside it, nor its folder.
void tst_Import::refused() {
    QFETCH(QByteArray, bundle);
    QFETCH(QString, message);
    QCOMPARE(Import({Write("old.json", Bundle("01", "01", "old", "Old"))}), 0);
    Exec("UPDATE courses SET last = 5");
    const QString good = Write("good.json", Bundle("01", "02", "good", "Good"));
    const QString bad = Write("bad.json", bundle);
    // The pictures are taken after both bundles are written, since the files themselves are part
    // of the tree.
    const QString before = Snapshot();
    const QString folders = Tree(m_dir->path());
    const QString data = Tree(Store::DataDir());

    QByteArray out, err;
    QCOMPARE(Import({good, bad}, &out, &err), kExitRefused);
    // The message's parts, in order; "*" stands for a part that differs from run to run.
    int from = 0;
    // Each part is searched from the end of the one before. For the path "old" that means first
    // the text up to the opening quote, then "/old" with the rest of the sentence, so the parts
    // cannot match in the wrong order.
    for (const QString &part : message.split('*')) {
        const int at = QString::fromUtf8(err).indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(message + " in:\n" + err));
        from = at + part.size();
    }
    // A line beginning with good.json would be a complaint about the valid bundle. The name may
    // still occur inside a line, as in "of good.json" when the two bundles share a folder.
    QVERIFY2(!err.startsWith("good.json") && !err.contains("\ngood.json"), err.constData());
    QVERIFY(err.endsWith("nothing imported\n"));
    QVERIFY(out.isEmpty());
    QCOMPARE(Snapshot(), before);
    QCOMPARE(Tree(m_dir->path()), folders);
    QCOMPARE(Tree(Store::DataDir()), data);
}

// Every problem of every bundle is told in one run, and a refused call makes no database.
void tst_Import::everyProblemReported() {
    QJsonObject worse = Bundle("1", "xy", "", "Worse");
    // Bundle() pads its identifiers, which would turn "1" into a valid one, so the bad values are
    // set directly afterwards.
    worse["lid"] = "1";
    worse["cid"] = "xy";
    worse.remove("info");
    worse["data"] = 3;
    QByteArray err;
    // Three kinds of trouble in one call: a bundle with several bad keys, a file that is not JSON,
    // and a name that was never written to disk.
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
    // Called without bundles, the tool explains itself on the error stream with code 2; asked for
    // help, it does so on standard output with code 0.
    QCOMPARE(Import({}, &out, &err), kExitUsage);
    QVERIFY(err.contains("BUNDLE.json"));
    QCOMPARE(Import({"--help"}, &out, &err), 0);
    QVERIFY(out.contains("one transaction"));
    QCOMPARE(Snapshot(), QStringLiteral("<none>"));
}

// A failure while storing, after an earlier bundle went in, undoes the whole call, including
// the folders it made and the import of an older database, which stays to be done.
void tst_Import::failureRollsBack() {
    QCOMPARE(Import({Write("old.json", Bundle("01", "01", "old", "Old"))}), 0);
    // RAISE(ABORT) undoes the failing statement but keeps the transaction and its earlier inserts.
    // The row of a.json therefore disappears only if the tool itself rolls back, which is what is
    // being tested. The trigger fires for the cid "0bad" and so lets a.json through.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON courses WHEN NEW.cid = " + X("0bad") +
         " BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    WriteOldDatabase(m_dir->filePath("older"));
    // Both folders share the parent "made", which does not exist yet. Undoing the call has to
    // remove that parent as well as the course folders inside it.
    const QString a = Write("a.json", Bundle("01", "02", "made/a", "A"));
    const QString b = Write("b.json", Bundle("02", "0bad", "made/b", "B"));
    const QString before = Snapshot();
    const QString folders = Tree(m_dir->path());
    const QString data = Tree(Store::DataDir());

    QByteArray out, err;
    QCOMPARE(Import({a, b}, &out, &err), kExitFailed);
    QVERIFY2(err.contains("b.json: courses: refused here"), err.constData());
    QCOMPARE(Snapshot(), before);
    QCOMPARE(Tree(m_dir->path()), folders);
    QCOMPARE(Tree(Store::DataDir()), data);
    QVERIFY(QFileInfo::exists(Store::OldFilePath()));
}

// A failure on a library that did not exist yet leaves none behind: no database, no schema,
// no data folder, and the older database not imported.
void tst_Import::failureLeavesNoLibrary_data() {
    QTest::addColumn<bool>("old");
    QTest::newRow("no library") << false;
    QTest::newRow("an older database") << true;
}
void tst_Import::failureLeavesNoLibrary() {
    QFETCH(bool, old);
    if (old)
        WriteOldDatabase(m_dir->filePath("older"));
    // A folder that cannot be made whatever the rights of the test.
    const QString unmakeable = "/proc/korvane-import-test/course";
    // Qt reports success here only on an unusual system, where the failure this test needs would
    // not happen.
    if (QDir().mkpath(unmakeable))
        QSKIP("this system makes folders under /proc");
    const QString a = Write("a.json", Bundle("01", "02", "made/a", "A"));
    const QString b = Write("b.json", Bundle("02", "03", unmakeable, "B"));
    const QString folders = Tree(m_dir->path());
    const QString data = Tree(Store::DataDir());

    QByteArray out, err;
    QCOMPARE(Import({a, b}, &out, &err), kExitFailed);
    QVERIFY2(
        err.contains("b.json: path: the folder \"" + unmakeable.toUtf8() + "\" cannot be made"),
        err.constData());
    QCOMPARE(Snapshot(), QStringLiteral("<none>"));
    QCOMPARE(Tree(m_dir->path()), folders);
    QCOMPARE(Tree(Store::DataDir()), data);
}

// A refusal writes nothing, also on a library that does not exist yet beside an older
// database: the database is not made and the older one is neither imported nor moved.
void tst_Import::refusalWritesNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("path inside a file") << "a.json/course"
                                        << "lies in";
    QTest::newRow("path the data folder") << Store::DataDir() << "is the player's data folder";
    // The folder belongs to the course that WriteOldDatabase() stores. To refuse it, the tool has
    // to look into the older database before importing it, and without changing it.
    QTest::newRow("path of a course of the older database")
        << "older"
        << "is the folder of the course " + Id("0d") + '/' + Id("0e") + " \"Older\"";
}
void tst_Import::refusalWritesNothing() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    WriteOldDatabase(m_dir->filePath("older"));
    const QString a = Write("a.json", Bundle("01", "02", path, "A"));
    const QString folders = Tree(m_dir->path());
    const QString data = Tree(Store::DataDir());

    QByteArray out, err;
    QCOMPARE(Import({a}, &out, &err), kExitRefused);
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    QCOMPARE(Snapshot(), QStringLiteral("<none>"));
    QCOMPARE(Tree(m_dir->path()), folders);
    QCOMPARE(Tree(Store::DataDir()), data);
}

// A library of another version of the store is left as it is: nothing is written to it.
void tst_Import::otherVersionUnchanged() {
    QDir().mkpath(Store::DataDir());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kCheckConnection);
        db.setDatabaseName(Store::FilePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The tables are made by hand with the columns the tool needs, so the version "2" is what
        // stops it. newCourse() shows that the tool writes "1".
        for (const char *sql :
             {"CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
              "INSERT INTO configs (key, val) VALUES ('ver', '2')",
              "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, "
              "sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
              "CREATE TABLE learners (lid BLOB PRIMARY KEY, doc TEXT)",
              "CREATE TABLE pages (lid BLOB PRIMARY KEY, page TEXT)"})
            QVERIFY2(q.exec(sql), sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
    const QString a = Write("a.json", Bundle("01", "02", "a", "A"));
    const QString before = Snapshot();
    const QString folders = Tree(m_dir->path());

    QByteArray err;
    // The bundle is valid, so this counts as a failure of the library (3) and not as a refusal of
    // the bundle (1).
    QCOMPARE(Import({a}, nullptr, &err), kExitFailed);
    QVERIFY2(err.contains("is of version 2, which is left unchanged"), err.constData());
    QCOMPARE(Snapshot(), before);
    QCOMPARE(Tree(m_dir->path()), folders);
}

// The player records the exams the learner passes in the package's learner document; a new
// bundle of the package replaces the document but keeps them, after its own, each once.
void tst_Import::reimportKeepsPassedExams_data() {
    // The exams in the stored document, those in the new bundle, and those expected after the
    // import. Undefined stands for a document without the key.
    QTest::addColumn<QJsonValue>("passed");
    QTest::addColumn<QJsonValue>("bundled");
    QTest::addColumn<QJsonValue>("kept");
    const QJsonValue none = QJsonValue::Undefined;
    const QString e1 = Id("e1"), e2 = Id("e2"), e3 = Id("e3");
    QTest::newRow("bundle without exams")
        << QJsonValue(QJsonArray{e1, e2}) << none << QJsonValue(QJsonArray{e1, e2});
    // The order matters: the bundle's own e3 comes first and the earlier e1 is appended, giving
    // e3, e1.
    QTest::newRow("bundle with other exams")
        << QJsonValue(QJsonArray{e1}) << QJsonValue(QJsonArray{e3})
        << QJsonValue(QJsonArray{e3, e1});
    // Exams are matched without regard to case and the bundle's spelling stays. From e1, e2 stored
    // and E2 bundled, e2 counts as present and only e1 is added.
    QTest::newRow("the same exam in capitals")
        << QJsonValue(QJsonArray{e1, e2}) << QJsonValue(QJsonArray{e2.toUpper()})
        << QJsonValue(QJsonArray{e2.toUpper(), e1});
    QTest::newRow("nothing passed")
        << QJsonValue(QJsonArray{}) << QJsonValue(QJsonArray{e3}) << QJsonValue(QJsonArray{e3});
    // With nothing to keep, the key must stay absent; an empty list would fail the comparison.
    QTest::newRow("no exams anywhere") << none << none << none;
}
void tst_Import::reimportKeepsPassedExams() {
    QFETCH(QJsonValue, passed);
    QFETCH(QJsonValue, bundled);
    QFETCH(QJsonValue, kept);
    QCOMPARE(Import({Write("a.json", Bundle("01", "02", "a", "A"))}), 0);
    // What the player stores when the learner passes: the document with its `exams`.
    QJsonObject played{{"confs", 1}, {"limit", QJsonObject{}}};
    if (!passed.isUndefined())
        played["exams"] = passed;
    // The document is placed straight into a quoted SQL literal, which works because these values
    // hold no single quote. No WHERE is needed, as one package means one learner row.
    Exec("UPDATE learners SET doc = '" +
         QString::fromUtf8(QJsonDocument(played).toJson(QJsonDocument::Compact)) + "'");

    QJsonObject again = Bundle("01", "02", "a", "A");
    // confs and limit differ from the played document, so the result shows that everything but the
    // exams comes from the new bundle.
    QJsonObject learner{{"confs", 0}, {"limit", QJsonObject{{"c1", QJsonArray{QJsonArray{1, 9}}}}}};
    if (!bundled.isUndefined())
        learner["exams"] = bundled;
    again["learner"] = learner;
    QCOMPARE(Import({Write("b.json", again)}), 0);

    QJsonObject expected = learner;
    if (!kept.isUndefined())
        expected["exams"] = kept;
    // Comparing parsed objects ignores spacing and key order, but the order inside the exams list
    // still counts.
    QCOMPARE(QJsonDocument::fromJson(Row("SELECT doc FROM learners")[0].toByteArray()).object(),
             expected);
}

KORVANE_TEST_MAIN(tst_Import)
#include "tst_Import.moc"
