/*
 * Turns checked bundles into rows of the library database, in two phases. ReadLibrary and
 * CheckFolders only look: they list the courses already known through a separate read-only
 * connection and compare folders. Apply then does the writing on the default connection: it makes
 * folders first, opens the store, and runs the schema, the old import and every StoreBundle call
 * inside one transaction. It records what it created as it goes, so that a failure at a later step
 * can be undone in reverse.
 */
#include "tools/korvane-import/Importer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

#include "core/Store.h"

namespace {

// A named connection keeps the read-only pass apart from the default connection, which Apply works
// on.
const char *const kReadConnection = "korvane-import-read";
// The explicit length keeps the closing zero byte, which is part of the 16-byte header and which a
// plain C string constructor would drop.
const QByteArray kHeader("SQLite format 3\0", 16); // how every database file starts
constexpr int kStoreVersion = 1;

QString Compact(const QJsonDocument &doc) {
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

QString Failed(const Bundle &bundle, const QString &what, const QSqlQuery &q) {
    return QStringLiteral("%1: %2: %3").arg(bundle.file, what, q.lastError().text());
}

QString Hex(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

bool Importer::ReadLibrary(QList<Course> *courses, QString *error) {
    courses->clear();
    int version = 0;
    const QString file = Store::FilePath();
    // An empty file is a new database, as for the player.
    if (QFileInfo(file).size() > 0) {
        // A version of 0 passes the check below: ReadCourses reports it when there is no version
        // row, and Apply runs Store::Prepare on such a database.
        if (!ReadCourses(file, courses, &version, error))
            return false;
        if (version != 0 && version != kStoreVersion) {
            *error = QStringLiteral("the library database %1 is of version %2, which is left "
                                    "unchanged")
                         .arg(file)
                         .arg(version);
            return false;
        }
    }
    // The older database's courses join the library when it is opened for writing; one that
    // cannot be read is skipped there too.
    const QString old = Store::OldFilePath();
    if (QFileInfo::exists(old)) {
        QList<Course> imported;
        int ignored = 0;
        QString unread;
        // The version and the error text of the older database are dropped on purpose: neither may
        // stop the import.
        if (ReadCourses(old, &imported, &ignored, &unread))
            for (const Course &course : imported) {
                bool present = false;
                // The search covers the courses added by this loop too, so a pair of lid and cid
                // is listed once, and the library's own entry wins over the older one.
                for (const Course &known : *courses)
                    present = present || (known.lid == course.lid && known.cid == course.cid);
                if (!present)
                    *courses << course;
            }
    }
    return true;
}

// Checks the header by hand, then queries through a temporary connection. A database without a
// courses table is no error: it gives an empty list and true.
bool Importer::ReadCourses(const QString &file, QList<Course> *courses, int *version,
                           QString *error) {
    *version = 0;
    {
        // The header is compared first because SQLite opens a file lazily and would report a
        // foreign file only at the first query. The block closes the file before the connection is
        // made.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly) || in.read(kHeader.size()) != kHeader) {
            *error = QStringLiteral("the library database %1 does not open").arg(file);
            return false;
        }
    }
    bool ok = true;
    {
        // The block matters: db and both queries must be destroyed before removeDatabase runs, or
        // Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kReadConnection);
        db.setDatabaseName(file);
        // Read-only mode also means that SQLite never creates the file here.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open()) {
            *error = QStringLiteral("the library database %1 does not open: %2")
                         .arg(file, db.lastError().text());
            ok = false;
        }
        if (ok) {
            QSqlQuery ver(db);
            // A missing configs table or row leaves the version at 0, and so does a value that is
            // not a number.
            if (ver.exec("SELECT val FROM configs WHERE key='ver'") && ver.next())
                *version = ver.value(0).toByteArray().toInt();
            QSqlQuery q(db);
            if (q.exec("SELECT lid, cid, path, info FROM courses")) {
                while (q.next())
                    *courses << Course{q.value(0).toByteArray(), q.value(1).toByteArray(),
                                       q.value(2).toString(),
                                       QJsonDocument::fromJson(q.value(3).toByteArray())
                                           .object()
                                           .value(QLatin1String("name"))
                                           .toString()};
            } else if (db.tables().contains(QStringLiteral("courses"))) {
                *error = QStringLiteral("the library database %1 cannot be read: %2")
                             .arg(file, q.lastError().text());
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kReadConnection);
    return ok;
}

// Compares resolved folders, so two spellings or links that lead to one place count as the same.
// Only the first owner found is named, library courses before earlier bundles.
QStringList Importer::CheckFolders(const QList<Bundle> &bundles, const QList<Course> &library) {
    QStringList problems;
    for (int i = 0; i < bundles.size(); ++i) {
        const Bundle &bundle = bundles[i];
        const QString folder = Bundle::Resolved(bundle.path);
        QString owner;
        // A course with the same lid and cid is the one being replaced and may keep its folder.
        // Courses stored without a path own no folder.
        for (const Course &course : library) {
            if (owner.isEmpty() && !(course.lid == bundle.lid && course.cid == bundle.cid) &&
                !course.path.isEmpty() && Bundle::Resolved(course.path) == folder)
                owner = QStringLiteral("the course %1/%2 \"%3\" of the library")
                            .arg(Hex(course.lid), Hex(course.cid), course.name);
        }
        // Only bundles before this one are searched, so when the first and the third share a
        // folder, the problem is reported once, against the third.
        for (int j = 0; j < i && owner.isEmpty(); ++j) {
            const Bundle &earlier = bundles[j];
            if (!(earlier.lid == bundle.lid && earlier.cid == bundle.cid) &&
                Bundle::Resolved(earlier.path) == folder)
                owner = QStringLiteral("the course %1/%2 of %3")
                            .arg(Hex(earlier.lid), Hex(earlier.cid), earlier.file);
        }
        if (!owner.isEmpty())
            problems << QStringLiteral("%1: path: \"%2\" is the folder of %3; a course needs a "
                                       "folder of its own")
                            .arg(bundle.file, bundle.path, owner);
    }
    return problems;
}

// Each step runs only while ok holds, and the flags and lists set on the way tell the failure
// branch what there is to undo.
bool Importer::Apply(const QList<Bundle> &bundles, QStringList *done, QString *error) {
    const QString file = Store::FilePath();
    // Must be asked before Store::Open, which may create the file; afterwards a new database could
    // not be told from an old one.
    const bool fileExisted = QFileInfo::exists(file);
    QString dataTop;
    bool ok = MakeFolder(Store::DataDir(), &dataTop);
    if (!ok)
        *error = QStringLiteral("the data folder %1 cannot be made").arg(Store::DataDir());
    QList<std::pair<QString, QString>> made; // folder, outermost folder made for it
    for (int i = 0; ok && i < bundles.size(); ++i) {
        QString top;
        if (!MakeFolder(bundles[i].path, &top)) {
            *error = QStringLiteral("%1: path: the folder \"%2\" cannot be made")
                         .arg(bundles[i].file, bundles[i].path);
            ok = false;
        }
        // Folders that were there before leave top empty and are not listed, so the failure branch
        // does not touch them.
        if (!top.isEmpty())
            made << std::make_pair(bundles[i].path, top);
    }
    bool opened = false;
    if (ok && !(opened = Store::Open())) {
        *error = QStringLiteral("the library database %1 does not open").arg(file);
        ok = false;
    }
    bool began = false;
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database();
        if (!(began = db.transaction())) {
            *error = QStringLiteral("cannot start a transaction: %1").arg(db.lastError().text());
            ok = false;
        }
    }
    // The schema of a new database and the import of an older one are part of the transaction.
    QString imported;
    QStringList lines;
    if (ok) {
        // Runs before the bundles, so courses taken over from an older database are already rows
        // when StoreBundle decides between update and insert.
        Store::Prepare(&imported);
        for (const Bundle &bundle : bundles) {
            QString line;
            // The first failing bundle ends the loop with its reason in error; the rows of the
            // bundles before it go with the rollback.
            if (!StoreBundle(bundle, &line, error)) {
                ok = false;
                break;
            }
            lines << line;
        }
    }
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database();
        if (!db.commit()) {
            *error = QStringLiteral("cannot commit: %1").arg(db.lastError().text());
            ok = false;
        }
    }
    if (!ok) {
        if (opened) {
            QSqlDatabase db = QSqlDatabase::database();
            if (began)
                db.rollback();
            // The connection is closed before the file is removed, since an open database file
            // cannot be deleted on every platform.
            db.close();
        }
        if (!fileExisted)
            QFile::remove(file);
        // Backwards, because a later folder may lie in an earlier one: with /a made first and /a/b
        // second, /a is empty only once /a/b is gone.
        for (auto it = made.crbegin(); it != made.crend(); ++it)
            RemoveFolder(it->first, it->second);
        if (!dataTop.isEmpty())
            RemoveFolder(Store::DataDir(), dataTop);
        return false;
    }
    // Waits for the commit because a rollback cannot undo it: after a failure the older database
    // must still be in place for the next import.
    if (!imported.isEmpty())
        Store::MoveAside(imported, QDateTime::currentDateTime());
    *done = lines;
    return true;
}

// With "A1" bundled and "a1" and "B2" stored, the result lists "A1" and "B2": the bundle's
// spelling and order come first.
QJsonObject Importer::KeepPassedExams(const QJsonObject &bundled, const QJsonObject &stored) {
    const QJsonArray passed = stored.value(QLatin1String("exams")).toArray();
    // Returning early leaves a bundle without an exams key as it is, rather than adding an empty
    // list.
    if (passed.isEmpty())
        return bundled;
    QJsonObject doc = bundled;
    QJsonArray exams = bundled.value(QLatin1String("exams")).toArray();
    QSet<QString> known;
    for (const QJsonValue &id : exams)
        known.insert(id.toString().toLower());
    for (const QJsonValue &id : passed) {
        const QString text = id.toString();
        // Entries that are not text or are empty are dropped. Inserting each kept id into known
        // also removes repeats within the stored list.
        if (!id.isString() || text.isEmpty() || known.contains(text.toLower()))
            continue;
        known.insert(text.toLower());
        exams.append(text);
    }
    doc.insert(QLatin1String("exams"), exams);
    return doc;
}

// Writes the course row, then the learner document and the page, which are keyed by lid alone and
// so shared by the courses of a package. It relies on the transaction of its caller to take back a
// half-stored bundle.
bool Importer::StoreBundle(const Bundle &bundle, QString *line, QString *error) {
    QSqlQuery find;
    find.prepare("SELECT COUNT(*) FROM courses WHERE lid = ? AND cid = ?");
    find.addBindValue(bundle.lid);
    find.addBindValue(bundle.cid);
    if (!find.exec() || !find.next()) {
        *error = Failed(bundle, "courses", find);
        return false;
    }
    const bool replace = find.value(0).toInt() > 0;
    QSqlQuery q;
    // `last` and `sync` are not touched: a replaced course keeps its place in the list.
    if (replace)
        q.prepare("UPDATE courses SET data = ?, info = ?, path = ? WHERE lid = ? AND cid = ?");
    else
        q.prepare("INSERT INTO courses (data, info, path, lid, cid) VALUES (?, ?, ?, ?, ?)");
    // Both statements name their placeholders in the same order, so one set of binds serves
    // either; a change to one statement must be made to the other. The data document is bound as
    // bytes, the info document as text.
    q.addBindValue(Compact(QJsonDocument(bundle.data)).toUtf8());
    q.addBindValue(Compact(QJsonDocument(bundle.info)));
    q.addBindValue(bundle.path);
    q.addBindValue(bundle.lid);
    q.addBindValue(bundle.cid);
    if (!q.exec()) {
        *error = Failed(bundle, "courses", q);
        return false;
    }
    // The player records a passed exam in the stored document: an update of the course must
    // not lock again what the learner has opened.
    QJsonObject stored;
    if (!Store::LoadLearner(bundle.lid, &stored) ||
        !Store::StoreLearner(bundle.lid, KeepPassedExams(bundle.learner, stored))) {
        *error =
            QStringLiteral("%1: learner: the learner document cannot be stored").arg(bundle.file);
        return false;
    }
    if (!Store::StorePage(bundle.lid, bundle.page)) {
        *error = QStringLiteral("%1: page: the page element cannot be stored").arg(bundle.file);
        return false;
    }
    *line = QStringLiteral("%1 %2/%3 \"%4\" in %5")
                .arg(replace ? QStringLiteral("replaced") : QStringLiteral("added"),
                     Hex(bundle.lid), Hex(bundle.cid),
                     bundle.info.value(QStringLiteral("name")).toString(), bundle.path);
    return true;
}

bool Importer::MakeFolder(const QString &path, QString *top) {
    top->clear();
    // Climbs until a folder exists. For /a/b/c with only /a present, top becomes /a/b/c, then
    // /a/b, and stays there; it is empty when the path already exists.
    for (QString folder = path; !QFileInfo::exists(folder);) {
        *top = folder;
        const QString parent = QFileInfo(folder).path();
        // A root is its own parent, so without this test a missing root would loop forever.
        if (parent == folder)
            break;
        folder = parent;
    }
    // The second test refuses a path that is taken by something other than a folder.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

void Importer::RemoveFolder(const QString &path, const QString &top) {
    // Climbs from path to top and stops after top, so folders that were there before stay. rmdir
    // refuses a folder with content, which ends the climb and protects files put there meanwhile.
    for (QString folder = path; folder.startsWith(top); folder = QFileInfo(folder).path()) {
        if (!QDir().rmdir(folder) || folder == top)
            break;
    }
}
