/*
 * Checks Configs against a real database: rows are put in or read back with plain SQL, beside the
 * class's own Load(), Update() and setters, so the stored bytes and the loaded fields are judged
 * separately. Each case, and each data row of a case, starts from an emptied data folder with a
 * newly prepared store and ends with the connection removed. A case loads its own record into
 * m_confs; rows meant to affect loading must be stored before that call.
 */
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Store.h"

// The settings record: defaults, load rules and clamps, writes, and the reset.
class tst_Configs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void loadRules_data();
    void loadRules();
    void updateWritesAndReplaces_data();
    void updateWritesAndReplaces();
    void setters();
    void updateFailureReported();
    void reset();

private:
    static void Put(const QString &key, const QByteArray &value);
    static QByteArray Stored(const QString &key);
    // Owns the record that Load() returns as a plain pointer; being a member, it lasts until
    // cleanup() even when a failed check leaves the test early.
    std::unique_ptr<Configs> m_confs;
};

void tst_Configs::initTestCase() {
    QCoreApplication::setApplicationName("Korvane");
}

void tst_Configs::init() {
    // This deletes the whole data folder, so it must run under KORVANE_TEST_MAIN, which first
    // moves the user folders to a temporary place. It comes before Open() so that the store starts
    // without old rows.
    QDir(Store::DataDir()).removeRecursively();
    QVERIFY(Store::Open());
    Store::Prepare();
}

void tst_Configs::cleanup() {
    // The record goes before the connection is closed. The false argument fetches the connection
    // without opening it again, and that temporary handle is gone by the time removeDatabase()
    // runs, which wants no handle left in use.
    m_confs.reset();
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

// A failed QVERIFY here marks the test as failed but returns only from this helper, so the caller
// runs on.
void tst_Configs::Put(const QString &key, const QByteArray &value) {
    QSqlQuery q;
    q.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
    q.addBindValue(key);
    q.addBindValue(value);
    QVERIFY(q.exec());
}

// The marker keeps a missing row, or a failed query, apart from a row whose value is empty.
QByteArray tst_Configs::Stored(const QString &key) {
    QSqlQuery q;
    q.prepare("SELECT val FROM configs WHERE key = ?");
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return "<none>";
    return q.value(0).toByteArray();
}

// Later cases lean on two of these values: prate is expected to stay 5 and pgain 50 where loading
// found nothing else.
void tst_Configs::defaults() {
    m_confs.reset(Configs::Load());
    const Configs &c = *m_confs;
    QCOMPARE(c.vgpu.load(), false);
    QCOMPARE(c.vhwd.load(), false);
    QCOMPARE(c.vlow.load(), false);
    QCOMPARE(c.ppause.load(), false);
    QCOMPARE(c.pcont.load(), true);
    QCOMPARE(c.pratea.load(), false);
    QCOMPARE(c.prate.load(), 5);
    QCOMPARE(c.pgain.load(), 50);
    QCOMPARE(c.vquality.load(), 1);
    QCOMPARE(c.pcache.load(), 2);
    QCOMPARE(c.dlfrom.load(), -1);
    QCOMPARE(c.dltill.load(), 0);
    QCOMPARE(c.arate.load(), 0);
    QCOMPARE(c.amono.load(), 0);
    QCOMPARE(c.aamp.load(), 0);
    QCOMPARE(c.vapi, QStringLiteral("Auto"));
    QCOMPARE(c.adevice, QStringLiteral("Default Output Device"));
    QCOMPARE(c.asample, QStringLiteral("Auto"));
    QVERIFY(c.plang.isEmpty());
    QVERIFY(c.precs.isEmpty());
}

// Each row stores one value and reads back the field it lands in, as text.
void tst_Configs::loadRules_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("vquality in range") << "vquality" << QByteArray("2") << "2";
    // vquality is held to 1 to 3 and pcache to 1 to 100. Text that is no number counts as 0 before
    // the clamp, so "many" gives a pcache of 1 and not its default of 2.
    QTest::newRow("vquality above") << "vquality" << QByteArray("7") << "3";
    QTest::newRow("vquality not a number") << "vquality" << QByteArray("abc") << "1";
    QTest::newRow("vquality negative") << "vquality" << QByteArray("-4") << "1";
    QTest::newRow("pcache zero") << "pcache" << QByteArray("0") << "1";
    QTest::newRow("pcache above") << "pcache" << QByteArray("250") << "100";
    QTest::newRow("pcache top") << "pcache" << QByteArray("100") << "100";
    QTest::newRow("pcache not a number") << "pcache" << QByteArray("many") << "1";
    QTest::newRow("prate not clamped") << "prate" << QByteArray("35") << "35";
    // With no clamp to raise it, the 0 from unreadable text stays, in place of the default 50.
    QTest::newRow("pgain not a number") << "pgain" << QByteArray("loud") << "0";
    QTest::newRow("dlfrom off") << "dlfrom" << QByteArray("-1") << "-1";
    QTest::newRow("dltill") << "dltill" << QByteArray("24") << "24";
    QTest::newRow("arate") << "arate" << QByteArray("48000") << "48000";
    QTest::newRow("amono") << "amono" << QByteArray("1") << "1";
    QTest::newRow("aamp") << "aamp" << QByteArray("1") << "1";
    QTest::newRow("flag set") << "vgpu" << QByteArray("1") << "true";
    QTest::newRow("flag any non-zero") << "vlow" << QByteArray("-3") << "true";
    // pcont is used because its default is true: a false result shows that the stored value was
    // read.
    QTest::newRow("flag cleared") << "pcont" << QByteArray("0") << "false";
    QTest::newRow("flag not a number") << "pcont" << QByteArray("yes") << "false";
    QTest::newRow("vhwd") << "vhwd" << QByteArray("1") << "true";
    QTest::newRow("ppause") << "ppause" << QByteArray("1") << "true";
    QTest::newRow("pratea") << "pratea" << QByteArray("1") << "true";
    QTest::newRow("plang") << "plang" << QByteArray("Farsi") << "Farsi";
    QTest::newRow("adevice") << "adevice" << QByteArray("Null Sink") << "Null Sink";
    QTest::newRow("asample") << "asample" << QByteArray("Int16") << "Int16";
    QTest::newRow("vapi") << "vapi" << QByteArray("Metal") << "Metal";
    QTest::newRow("precs") << "precs" << QByteArray("\x01\x02") << "\x01\x02";
}

void tst_Configs::loadRules() {
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QString, loaded);
    Put(key, stored);
    Put("unknown", "9"); // ignored
    m_confs.reset(Configs::Load());
    const Configs &c = *m_confs;
    const QHash<QString, QString> fields = {
        {"vgpu", c.vgpu ? "true" : "false"},
        {"vhwd", c.vhwd ? "true" : "false"},
        {"vlow", c.vlow ? "true" : "false"},
        {"ppause", c.ppause ? "true" : "false"},
        {"pcont", c.pcont ? "true" : "false"},
        {"pratea", c.pratea ? "true" : "false"},
        {"prate", QString::number(c.prate)},
        {"pgain", QString::number(c.pgain)},
        {"vquality", QString::number(c.vquality)},
        {"pcache", QString::number(c.pcache)},
        {"dlfrom", QString::number(c.dlfrom)},
        {"dltill", QString::number(c.dltill)},
        {"arate", QString::number(c.arate)},
        {"amono", QString::number(c.amono)},
        {"aamp", QString::number(c.aamp)},
        {"vapi", c.vapi},
        {"adevice", c.adevice},
        {"asample", c.asample},
        {"plang", c.plang},
        {"precs", QString::fromLatin1(c.precs)},
    };
    // value() gives an empty string for a missing key, so without this check a misspelt row would
    // show up only as a puzzling mismatch.
    QVERIFY(fields.contains(key));
    QCOMPARE(fields.value(key), loaded);
    // Neither the unknown key nor the version row lands in another field.
    if (key != "pgain")
        QCOMPARE(c.pgain.load(), 50);
}

void tst_Configs::updateWritesAndReplaces_data() {
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<QByteArray>("firstBytes");
    QTest::addColumn<QByteArray>("secondBytes");
    QTest::newRow("int") << QVariant(7) << QVariant(-1) << QByteArray("7") << QByteArray("-1");
    QTest::newRow("string") << QVariant(QString("Float")) << QVariant(QString("Int16"))
                            << QByteArray("Float") << QByteArray("Int16");
    // The lengths are explicit because the value starts with a zero byte, which would otherwise
    // cut it to nothing.
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01", 2)) << QVariant(QByteArray())
                           << QByteArray("\x00\x01", 2) << QByteArray();
}

void tst_Configs::updateWritesAndReplaces() {
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(QByteArray, firstBytes);
    QFETCH(QByteArray, secondBytes);
    m_confs.reset(Configs::Load());
    // Update() is overloaded, so the variant's type has to pick the call; byte arrays take the
    // default branch.
    const auto update = [this](const QVariant &v) {
        switch (v.type()) {
        case QVariant::Int:
            return m_confs->Update("prate", v.toInt());
        case QVariant::String:
            return m_confs->Update("prate", v.toString());
        default:
            return m_confs->Update("prate", v.toByteArray());
        }
    };
    QVERIFY(update(first));
    QCOMPARE(Stored("prate"), firstBytes);
    QVERIFY(update(second));
    QCOMPARE(Stored("prate"), secondBytes);
    QSqlQuery q;
    // One row after two writes shows that the second replaced the first.
    QVERIFY(q.exec("SELECT COUNT(*) FROM configs WHERE key='prate'") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(m_confs->prate.load(), 5); // the field is the caller's business
}

void tst_Configs::setters() {
    m_confs.reset(Configs::Load());
    m_confs->Lang("English");
    m_confs->Quality(3);
    m_confs->DlTill(24);
    // Unlike Update(), a setter changes the field as well as the row.
    QCOMPARE(m_confs->plang, QStringLiteral("English"));
    QCOMPARE(m_confs->vquality.load(), 3);
    QCOMPARE(m_confs->dltill.load(), 24);
    QCOMPARE(Stored("plang"), QByteArray("English"));
    QCOMPARE(Stored("vquality"), QByteArray("3"));
    QCOMPARE(Stored("dltill"), QByteArray("24"));

    // The next start reads them back.
    m_confs.reset(Configs::Load());
    QCOMPARE(m_confs->plang, QStringLiteral("English"));
    QCOMPARE(m_confs->Text(&Configs::plang), QStringLiteral("English"));
    QCOMPARE(m_confs->vquality.load(), 3);
    QCOMPARE(m_confs->dltill.load(), 24);
}

void tst_Configs::updateFailureReported() {
    m_confs.reset(Configs::Load());
    // With the table gone the write must fail; init() sets up a new database for the next case.
    QVERIFY(QSqlQuery().exec("DROP TABLE configs"));
    QVERIFY(!m_confs->Update("pgain", 10));
}

void tst_Configs::reset() {
    const QDir dir(Store::DataDir());
    // A course folder beside the database, as a learner may choose.
    QVERIFY(dir.mkpath("courses/c1/data"));
    QFile media(dir.absoluteFilePath("courses/c1/v.mp4"));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write("media");
    media.close();

    m_confs.reset(Configs::Load());
    m_confs->Lang("Farsi");
    int relaunches = 0;
    // Stands in for a real restart. A failed check leaves only the lambda, before the counter goes
    // up, so the comparison after Reset() fails too.
    m_confs->SetRelaunch([&relaunches] {
        // The new instance must find the old database closed and gone.
        QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
        QVERIFY(!QFile::exists(Store::FilePath()));
        ++relaunches;
    });
    m_confs->Reset();
    QCOMPARE(relaunches, 1);
    QVERIFY(!QFile::exists(Store::FilePath()));
    // The five bytes of "media" are still there: Reset() removes the database file but leaves the
    // course folder beside it.
    QCOMPARE(media.size(), 5);

    // The next start (a new process) is a first run.
    m_confs.reset();
    // A new process has no registered connection, so the old one is dropped by name before Open()
    // runs again.
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    QVERIFY(Store::Open());
    Store::Prepare();
    m_confs.reset(Configs::Load());
    // The "Farsi" written above went with the old database.
    QVERIFY(m_confs->plang.isEmpty());
    QCOMPARE(Stored("ver"), QByteArray("1"));
}

KORVANE_TEST_MAIN(tst_Configs)
#include "tst_Configs.moc"
