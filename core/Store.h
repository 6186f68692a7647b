// The local database: its file, schema, version row, the one-time import of an older file and
// the learner documents. Used on the GUI thread only, through Qt's default connection.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QSqlError>
#include <QString>

class Store {
public:
    // Per-user application data directory; the course library's database lives here.
    static QString DataDir();
    // Absolute path of "lm5.db" in DataDir().
    static QString FilePath();
    // Absolute path of the older database "lm.db" in DataDir(), imported once by Prepare().
    static QString OldFilePath();

    // Adds the default connection, creates the data directory and opens the database file.
    // False when the directory cannot be made, the file does not open or is not a database.
    static bool Open();

    // Version check, schema for a new database and the import of an older "lm.db"; databases of
    // this version also get the learner document, page and progress tables. Run right after
    // Open(). A caller that runs it inside a transaction of its own passes importedOld: an
    // imported old file is then left in place and named there, to be moved aside with MoveAside
    // once that transaction has committed, so a rollback also leaves the import to be done again.
    static void Prepare(QString *importedOld = nullptr);

    // The learner document of a package: false only when the query fails (its error in
    // *error when given); a missing row, a missing table or a stored value that is not a JSON
    // object gives an empty object.
    static bool LoadLearner(const QByteArray &lid, QJsonObject *doc, QSqlError *error = nullptr);
    // Stores the learner document of a package as compact JSON, replacing the previous one.
    static bool StoreLearner(const QByteArray &lid, const QJsonObject &doc);

    // The page element of a package, the part of its download page address that the provider
    // issues with it: false only when the query fails; a missing row gives an empty string.
    static bool LoadPage(const QByteArray &lid, QString *page);
    static bool StorePage(const QByteArray &lid, const QString &page);
    // Moves the imported old file to "lm4@" + when as "yyyy-MM-dd-hh-mm" + ".db" in its folder,
    // or, when that name is taken, to the first free one with "_2", "_3"... before ".db".
    // Returns the new path; empty when it could not be moved.
    static QString MoveAside(const QString &oldPath, const QDateTime &when);

private:
    static bool LooksLikeDatabase(const QString &path);
    // True also when that cannot be told (the database is closed): a failure stays a failure.
    static bool HasLearnerTable();
    static void CreateSchema();
    // True when the old file's courses were read (it is then to be moved aside).
    static bool Import(const QString &oldPath);
};
