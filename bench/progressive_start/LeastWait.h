// The least any player can wait for an item that arrives at a given rate, from where its packets
// lie in the file (`lumo packets`), and how many waits the learner's cache setting needs for it.
// Plain values; see README.md for the formulas.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace LeastWait {

struct Packet {
    double pts = 0;     // seconds
    int64_t offset = 0; // first byte in the file
    int64_t end = 0;    // one past its last byte
    bool video = false;
    bool key = false;
};

// The packets of a packed file, in file order, read with the lumo tool; empty on failure.
QList<Packet> Read(const QString &lumoTool, const QString &file);

struct Start {
    double waitMs = 0; // the least total waiting from the request to the end of the item
    int waits = 1;     // the fewest waits that make it when no wait may go past the cache
};
// The download starts at the request and runs at rateBps; playing goes at normal speed. A wait
// ends at the latest when cacheBytes beyond the read position have arrived.
Start ForStart(const QList<Packet> &packets, double rateBps, int64_t cacheBytes);

// The least time from a seek to the picture at the new place: the key frame at or before
// target (seconds) must arrive whole from its first byte at rateBps. -1 when there is none.
double ForSeekMs(const QList<Packet> &packets, double rateBps, double target);

} // namespace LeastWait
