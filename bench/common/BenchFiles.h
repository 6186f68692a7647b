// Helpers shared by the benchmarks that serve files from korvane-service. Header-only.
#pragma once

#include <algorithm>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>

namespace BenchFiles {

// Writes size bytes of a repeated 1 MiB pseudo-random block to path (its folders made);
// returns the block.
inline QByteArray MakeFile(const QString &path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 88172645u;
    for (char &c : block) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    for (qint64 left = size; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    return block;
}

// Fetches url with Qt's network classes on this thread, dropping the bytes: the seconds taken,
// or 0 when it failed or brought other than expected bytes.
inline double QtGet(QNetworkAccessManager &network, const QUrl &url, qint64 expected) {
    QElapsedTimer t;
    t.start();
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    qint64 got = 0;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { got += reply->readAll().size(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    got += reply->readAll().size();
    const double seconds = t.nsecsElapsed() / 1e9;
    const bool ok = reply->error() == QNetworkReply::NoError && got == expected;
    reply->deleteLater();
    return ok ? seconds : 0;
}

} // namespace BenchFiles
