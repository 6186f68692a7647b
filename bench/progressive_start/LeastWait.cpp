#include "LeastWait.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace LeastWait {

namespace {
constexpr int kFlagsByte = 1; // each packet's bytes in the file begin with its flags
constexpr int kKeyFlag = 1;   // the delivered packet's key flag
constexpr int kVideoStream = 1;
} // namespace

QList<Packet> Read(const QString &lumoTool, const QString &file) {
    QProcess p;
    p.start(lumoTool, {"packets", file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QList<Packet> packets;
    // Lines: k stream pts(us) flags pos offset size.
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 7)
            continue;
        Packet k;
        k.video = f[1].toInt() == kVideoStream;
        k.pts = f[2].toLongLong() / 1e6;
        k.key = f[3].toInt() & kKeyFlag;
        k.offset = f[5].toLongLong();
        k.end = k.offset + f[6].toLongLong() + kFlagsByte;
        packets.append(k);
    }
    return packets;
}

Start ForStart(const QList<Packet> &packets, double rateBps, int64_t cacheBytes) {
    // Media time t can be shown no sooner than the bytes of its packet (and of all before it in
    // the file) have arrived: at the earliest end / rate after the request. Playing without a
    // stop from then on, a wait of W in all lets every packet be on time: W >= end / rate - t.
    Start s;
    int64_t through = 0;
    for (const Packet &k : packets) {
        through = std::max(through, k.end);
        s.waitMs = std::max(s.waitMs, (through / rateBps - k.pts) * 1000);
    }
    // One wait lasts at most as long as the cache takes to arrive.
    const double longestMs = cacheBytes / rateBps * 1000;
    s.waits = std::max(1, int(std::ceil(s.waitMs / longestMs)));
    return s;
}

double ForSeekMs(const QList<Packet> &packets, double rateBps, double target) {
    const Packet *key = nullptr;
    for (const Packet &k : packets)
        if (k.video && k.key && k.pts <= target + 1e-6 && (!key || k.pts > key->pts))
            key = &k;
    return key ? (key->end - key->offset) / rateBps * 1000 : -1;
}

} // namespace LeastWait
