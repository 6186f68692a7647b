#include "playback/ReadAhead.h"

#include <algorithm>
#include <cmath>

void ArrivalRate::Sample(int64_t ms, int64_t offset) {
    if (!m_samples.empty() && offset < m_samples.back().offset)
        m_samples.clear();
    if (!m_samples.empty() && ms <= m_samples.back().ms) {
        m_samples.back().offset = offset; // same instant: the newer offset counts
        return;
    }
    m_samples.push_back({ms, offset});
    // Keep one sample at or before the window's start as the base the rate is measured from.
    while (m_samples.size() > 2 && m_samples[1].ms <= ms - kWindowMs)
        m_samples.pop_front();
}

double ArrivalRate::BytesPerSecond() const {
    if (m_samples.size() < 2)
        return -1;
    const Point &a = m_samples.front();
    const Point &b = m_samples.back();
    const int64_t span = b.ms - a.ms;
    if (span < kMinSpanMs)
        return -1;
    return double(b.offset - a.offset) * 1000.0 / double(span);
}

namespace ReadAhead {

// The cache beyond the read position. The fixed rule counted it beyond the bytes on disk when the
// wait began (at most 128 KiB more); it is kept as it was for comparison.
int64_t CacheTarget(const State &s) {
    const int64_t need = s.fixed ? std::max<int64_t>(0, s.readPosition - s.waitStart) + s.cacheBytes
                                 : s.readPosition + s.cacheBytes - s.waitStart;
    return std::max<int64_t>(0, std::min(s.mediaSize - s.waitStart, need));
}

// Playing drains the reserve at the bitrate times the tempo while the download refills it at
// the measured rate. The reader runs ahead of playing by its lead (kLeadSeconds of decoded
// frames, the demuxer's buffer and the whole read it waits for). With both steady, the reader
// never catches up with the download when the rest of the file arrives before the reader, that
// far ahead of playing, reaches its end:
//     (size - onDisk) / rate <= (size - readPosition - lead) / drain,
// that is, with ahead = onDisk - readPosition and left = size - readPosition,
//     ahead >= left - (rate / drain) * (left - lead),
// taken here with a margin on the drain. A link above the bitrate needs no reserve by that
// count; the reader still needs its lead and the bursts of the bitrate covered (kStartSeconds),
// and at least one whole read, so that it does not stop again at once. A link well above the
// bitrate (kFastRatio) rebuilds that lead by itself faster than playing uses it: there the next
// picture and about a second of sound are enough. While the container is still being opened the
// bitrate is unknown; the reader then waits only until its read can be whole (the header and
// index are small and come first).
int64_t Reserve(const State &s) {
    if (s.fixed)
        return -1;
    if (s.bitrate <= 0)
        return kFloorBytes + 1;
    if (s.rate < 0)
        return -1;
    const double drain = s.bitrate * std::max(s.tempo, 0.01);
    const double left = double(std::max<int64_t>(0, s.mediaSize - s.readPosition));
    const double lead = 2.0 * double(kFloorBytes + 1) + kLeadSeconds * drain;
    const double share = s.rate / (kMargin * drain); // of the drain that the download refills
    const double through = share < 1 ? left - share * std::max(0.0, left - lead) : 0;
    const double least = s.rate >= kFastRatio * drain
                             ? (s.quickBytes > 0 ? double(s.quickBytes) : kQuickSeconds * drain)
                             : kStartSeconds * drain;
    const double start = std::max(double(kFloorBytes + 1), least);
    const double reserve = std::min(left, std::max(start, through));
    return int64_t(std::ceil(reserve));
}

int64_t Target(const State &s) {
    const int64_t cache = CacheTarget(s);
    const int64_t reserve = Reserve(s);
    if (reserve < 0)
        return cache;
    const int64_t byReserve = std::max<int64_t>(0, s.readPosition + reserve - s.waitStart);
    return std::min(cache, byReserve);
}

int64_t QuickBytes(int count, const std::function<const lumo::Entry &(int)> &entryAt, int64_t from,
                   double seconds, bool needPicture) {
    int first = 0; // the first entry at or after from
    for (int last = count; first < last;) {
        const int mid = first + (last - first) / 2;
        if (int64_t(entryAt(mid).pos) < from)
            first = mid + 1;
        else
            last = mid;
    }
    const double sound = seconds * 1e6; // the index counts microseconds
    bool picture = !needPicture;
    int64_t soundFrom = -1;
    int64_t end = from;
    for (int i = first; i < count; ++i) {
        const lumo::Entry &e = entryAt(i);
        if (e.type == 0 && soundFrom < 0)
            soundFrom = e.timestamp;
        else if (e.type == 0 && picture && double(e.timestamp - soundFrom) >= sound)
            break; // the sound from here on plays after the second asked for
        end = int64_t(e.pos) + e.size;
        if (e.type != 0)
            picture = true;
    }
    return std::max<int64_t>(0, end - from);
}

} // namespace ReadAhead
