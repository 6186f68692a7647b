// Catches the addresses the desktop is asked to open, for QDesktopServices::setUrlHandler.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(QUrl const &url) { urls << url; }
};
