// Stores checked bundles in the library database on Qt's default connection: the course rows,
// the learner documents and the download page elements, all or nothing.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "tools/korvane-import/Bundle.h"

class Importer {
public:
    // Creates the course folders and stores every bundle in one transaction, in order, so a
    // later bundle of the same course or package wins. A new course gets an empty `last`; a
    // replaced one keeps it (and its `sync`). On failure nothing stays changed: the transaction
    // is rolled back and the folders made here are removed again. done gets one line per
    // bundle, error the reason of a failure.
    static bool Apply(const QList<Bundle> &bundles, QStringList *done, QString *error);

private:
    static bool StoreBundle(const Bundle &bundle, QString *line, QString *error);
    // Makes a folder with its missing parents; top is the outermost folder it had to make.
    static bool MakeFolder(const QString &path, QString *top);
    // Removes a folder made by MakeFolder and the parents it made, when they are still empty.
    static void RemoveFolder(const QString &path, const QString &top);
};
