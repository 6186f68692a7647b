// Helpers shared by the benchmarks that serve files from korvane-service. Header-only.
#pragma once

#include <algorithm>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

} // namespace BenchFiles
