#include "tools/korvane-import/Importer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

#include "app/Store.h"

namespace {

QString Compact(const QJsonDocument &doc) {
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

QString Failed(const Bundle &bundle, const QString &what, const QSqlQuery &q) {
    return QStringLiteral("%1: %2: %3").arg(bundle.file, what, q.lastError().text());
}

} // namespace

bool Importer::Apply(const QList<Bundle> &bundles, QStringList *done, QString *error) {
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        *error = QStringLiteral("cannot start a transaction: %1").arg(db.lastError().text());
        return false;
    }
    QList<std::pair<QString, QString>> made; // folder, outermost folder made for it
    QStringList lines;
    bool ok = true;
    for (const Bundle &bundle : bundles) {
        QString top;
        if (!MakeFolder(bundle.path, &top)) {
            *error = QStringLiteral("%1: path: the folder \"%2\" cannot be made")
                         .arg(bundle.file, bundle.path);
            ok = false;
            break;
        }
        if (!top.isEmpty())
            made << std::make_pair(bundle.path, top);
        QString line;
        if (!StoreBundle(bundle, &line, error)) {
            ok = false;
            break;
        }
        lines << line;
    }
    if (ok && !db.commit()) {
        *error = QStringLiteral("cannot commit: %1").arg(db.lastError().text());
        ok = false;
    }
    if (!ok) {
        db.rollback();
        for (auto it = made.crbegin(); it != made.crend(); ++it)
            RemoveFolder(it->first, it->second);
        return false;
    }
    *done = lines;
    return true;
}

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
    q.addBindValue(Compact(QJsonDocument(bundle.data)).toUtf8());
    q.addBindValue(Compact(QJsonDocument(bundle.info)));
    q.addBindValue(bundle.path);
    q.addBindValue(bundle.lid);
    q.addBindValue(bundle.cid);
    if (!q.exec()) {
        *error = Failed(bundle, "courses", q);
        return false;
    }
    if (!Store::StoreLearner(bundle.lid, bundle.learner)) {
        *error =
            QStringLiteral("%1: learner: the learner document cannot be stored").arg(bundle.file);
        return false;
    }
    if (!Store::StorePage(bundle.lid, bundle.page)) {
        *error = QStringLiteral("%1: page: the page element cannot be stored").arg(bundle.file);
        return false;
    }
    *line =
        QStringLiteral("%1 %2/%3 \"%4\" in %5")
            .arg(replace ? QStringLiteral("replaced") : QStringLiteral("added"),
                 QString::fromLatin1(bundle.lid.toHex()), QString::fromLatin1(bundle.cid.toHex()),
                 bundle.info.value(QStringLiteral("name")).toString(), bundle.path);
    return true;
}

bool Importer::MakeFolder(const QString &path, QString *top) {
    top->clear();
    for (QString folder = path; !QFileInfo::exists(folder);) {
        *top = folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

void Importer::RemoveFolder(const QString &path, const QString &top) {
    for (QString folder = path; folder.startsWith(top); folder = QFileInfo(folder).path()) {
        if (!QDir().rmdir(folder) || folder == top)
            break;
    }
}
