// One course bundle file read and checked: the course row, the package's learner document and
// its download page element, as korvane-import stores them.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct Bundle {
    QString file;   // as named on the command line; every problem is reported with it
    QByteArray lid; // raw bytes, decoded from hex
    QByteArray cid;
    QString path; // absolute and clean
    QJsonObject info;
    QJsonArray data;
    QJsonObject learner;
    QString page;

    // Reads and checks a bundle file. Returns every problem found, each as one line naming the
    // file and, where there is one, the key; an empty list means the bundle is usable.
    static QStringList Read(const QString &file, Bundle *bundle);
    // Checks a parsed bundle object the same way.
    static QStringList Check(const QString &file, const QJsonObject &object, Bundle *bundle);
    // Where a folder lies once the part of its path that exists is followed through links;
    // folders are compared in this form.
    static QString Resolved(const QString &path);
};
