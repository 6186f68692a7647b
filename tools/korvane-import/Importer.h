// Stores checked bundles in the library database on Qt's default connection: the course rows,
// the learner documents and the download page elements, all or nothing.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "tools/korvane-import/Bundle.h"

class Importer {
public:
    // A course the library holds, or will hold once the older database is imported.
    struct Course {
        QByteArray lid;
        QByteArray cid;
        QString path;
        QString name;
    };

    // Reads the courses of the library and of an older database still to be imported, without
    // writing anything. False, with the reason, when the library cannot be read or belongs to
    // another version of the store, which is left unchanged.
    static bool ReadLibrary(QList<Course> *courses, QString *error);
    // A course needs a folder of its own: one problem line per bundle whose folder is that of
    // another course of the library or of an earlier bundle of the call.
    static QStringList CheckFolders(const QList<Bundle> &bundles, const QList<Course> &library);

    // Opens the library (making it when there is none), creates the course folders and stores
    // every bundle in one transaction, in order, so a later bundle of the same course or
    // package wins. A new course gets an empty `last`; a replaced one keeps it (and its
    // `sync`). On failure nothing stays changed: the transaction, the schema of a new database
    // and the import of an older one are rolled back, and the folders and the database file
    // made here are removed again. done gets one line per bundle, error the reason of a failure.
    static bool Apply(const QList<Bundle> &bundles, QStringList *done, QString *error);

    // The learner document a bundle brings, with the exams the stored one lists as passed (the
    // player adds them) kept after its own; ids that differ only in case are one exam.
    static QJsonObject KeepPassedExams(const QJsonObject &bundled, const QJsonObject &stored);

private:
    static bool StoreBundle(const Bundle &bundle, QString *line, QString *error);
    // Reads the courses of one database file, read-only; version is 0 without a version row.
    static bool ReadCourses(const QString &file, QList<Course> *courses, int *version,
                            QString *error);
    // Makes a folder with its missing parents; top is the outermost folder it had to make.
    static bool MakeFolder(const QString &path, QString *top);
    // Removes a folder made by MakeFolder and the parents it made, when they are still empty.
    static void RemoveFolder(const QString &path, const QString &top);
};
