#include "core/Store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include "core/Progress.h"

namespace {

const char *const kFileName = "lm5.db";
const char *const kOldFileName = "lm.db";
const char *const kOldConnection = "lm4";
const int kAsideTries = 100; // names tried before the old file is left for the next start
const QByteArray kHeader("SQLite format 3\0", 16); // how every database file starts

const char *const kSchema[] = {
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
    "star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
    "low INTEGER, size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
    "INSERT INTO configs (key, val) VALUES ('ver', '1')",
};

// Learner documents are kept beside the courses, one per package; databases of this version made
// before this table existed get it on the next start.
const char *const kLearners = "learners";
const char *const kLearnersTable =
    "CREATE TABLE IF NOT EXISTS learners (lid BLOB PRIMARY KEY, doc TEXT)";
// The page element of each package's download page address, stored by the course import.
const char *const kPagesTable =
    "CREATE TABLE IF NOT EXISTS pages (lid BLOB PRIMARY KEY, page TEXT)";

} // namespace

QString Store::DataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString Store::FilePath() {
    return QDir(DataDir()).absoluteFilePath(kFileName);
}

QString Store::OldFilePath() {
    return QDir(DataDir()).absoluteFilePath(kOldFileName);
}

bool Store::Open() {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    if (!QDir(DataDir()).mkpath("."))
        return false;
    db.setDatabaseName(FilePath());
    if (!db.open())
        return false;
    // The driver opens any file without reading it. A damaged or foreign file is refused and
    // left as it is; an empty one is a new database.
    if (!LooksLikeDatabase(FilePath()) ||
        !QSqlQuery(db).exec("SELECT COUNT(*) FROM sqlite_master")) {
        db.close();
        return false;
    }
    return true;
}

// SQLite itself takes a file shorter than its header for an empty database and would write over
// it, so the header's first bytes are checked here.
bool Store::LooksLikeDatabase(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.size() == 0 || file.read(kHeader.size()) == kHeader;
}

void Store::Prepare(QString *importedOld) {
    if (importedOld)
        importedOld->clear();
    int version = 0;
    {
        QSqlQuery q;
        if (q.exec("SELECT val FROM configs WHERE key='ver'") && q.next())
            version = q.value(0).toByteArray().toInt();
    }
    if (version == 0)
        CreateSchema();
    // Any other version belongs to another program and is used unchanged.
    if (version == 0 || version == 1) {
        QSqlQuery().exec(kLearnersTable);
        QSqlQuery().exec(kPagesTable);
        QSqlQuery().exec(Progress::kSchema);
        const QString oldPath = OldFilePath();
        if (QFile::exists(oldPath) && Import(oldPath)) {
            if (importedOld)
                *importedOld = oldPath;
            else
                MoveAside(oldPath, QDateTime::currentDateTime());
        }
    }
}

void Store::CreateSchema() {
    for (const char *statement : kSchema)
        QSqlQuery().exec(statement); // a table that already exists is fine
}

bool Store::Import(const QString &oldPath) {
    bool imported = false;
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", kOldConnection);
        old.setDatabaseName(oldPath);
        old.setConnectOptions("QSQLITE_OPEN_READONLY"); // the source is only read, then moved
        if (old.open()) {
            QSqlQuery select(old);
            // A file that opens but cannot be read is left where it is, like one that does not
            // open: moving it aside would end the import attempts without importing anything.
            if (select.exec("SELECT * FROM courses")) {
                QSqlQuery insert;
                insert.prepare("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)");
                while (select.next()) {
                    insert.addBindValue(select.value("lid"));
                    insert.addBindValue(select.value("cid"));
                    insert.addBindValue(select.value("info"));
                    insert.addBindValue(select.value("path"));
                    insert.exec(); // a course already in the library stays as it is
                }
                imported = true;
            }
        }
        old.close();
    }
    QSqlDatabase::removeDatabase(kOldConnection);
    return imported;
}

// Only a file that has moved ends the import; a name that is taken must not keep it in place.
QString Store::MoveAside(const QString &oldPath, const QDateTime &when) {
    const QDir dir = QFileInfo(oldPath).dir();
    const QString stamp = "lm4@" + when.toString("yyyy-MM-dd-hh-mm");
    for (int n = 1; n <= kAsideTries; ++n) {
        const QString name = n == 1 ? stamp + ".db" : QString("%1_%2.db").arg(stamp).arg(n);
        const QString target = dir.absoluteFilePath(name);
        if (!QFile::exists(target) && QFile::rename(oldPath, target))
            return target;
    }
    return QString();
}

bool Store::LoadLearner(const QByteArray &lid, QJsonObject *doc, QSqlError *error) {
    *doc = QJsonObject();
    QSqlQuery q;
    q.prepare("SELECT doc FROM learners WHERE lid = ?");
    q.addBindValue(lid);
    if (!q.exec()) {
        if (!HasLearnerTable())
            return true; // a database of another version has no documents
        if (error)
            *error = q.lastError();
        return false;
    }
    if (q.next())
        *doc = QJsonDocument::fromJson(q.value(0).toByteArray()).object();
    return true;
}

bool Store::HasLearnerTable() {
    const QSqlDatabase db = QSqlDatabase::database();
    return !db.isOpen() || db.tables().contains(kLearners);
}

bool Store::StoreLearner(const QByteArray &lid, const QJsonObject &doc) {
    QSqlQuery q;
    q.prepare("REPLACE INTO learners (lid, doc) VALUES (?, ?)");
    q.addBindValue(lid);
    q.addBindValue(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    return q.exec();
}

bool Store::LoadPage(const QByteArray &lid, QString *page) {
    page->clear();
    QSqlQuery q;
    q.prepare("SELECT page FROM pages WHERE lid = ?");
    q.addBindValue(lid);
    if (!q.exec())
        return false;
    if (q.next())
        *page = q.value(0).toString();
    return true;
}

bool Store::StorePage(const QByteArray &lid, const QString &page) {
    QSqlQuery q;
    q.prepare("REPLACE INTO pages (lid, page) VALUES (?, ?)");
    q.addBindValue(lid);
    q.addBindValue(page);
    return q.exec();
}
