// How long the progressive reader waits once it comes close to the end of the bytes on disk: the
// arrival rate it measures and the item's bitrate size the reserve it waits for, and the
// learner's cache size bounds it. Plain values and pure rules; used on the decoder thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "playback/LumoReader.h"

// The rate at which the download grows, over the last few seconds, from samples of its byte
// offset taken whenever the reader looks at it.
class ArrivalRate {
public:
    static constexpr int64_t kWindowMs = 3000; // long enough to span a few network bursts
    // Shorter spans than this say too little: the throttled servers deliver ten pieces a second
    // and a waiting reader samples every 10 ms, so a quarter second is already a few pieces.
    static constexpr int64_t kMinSpanMs = 250;

    void Reset() { m_samples.clear(); }
    // ms: a steady clock; offset: the bytes on disk then. A shrinking offset (the file started
    // again from byte 0) forgets what came before.
    void Sample(int64_t ms, int64_t offset);
    // Bytes per second over the window, or -1 while the samples span less than kMinSpanMs.
    double BytesPerSecond() const;

private:
    struct Point {
        int64_t ms;
        int64_t offset;
    };
    std::deque<Point> m_samples; // oldest first; the first may lie before the window as its base
};

namespace ReadAhead {

// Below this much data ahead of the read position the reader waits (the demuxer reads 128 KiB
// at a time, so less than that is a short read now and a wait on the next one).
constexpr int64_t kFloorBytes = 0x1FFFF;
// The least reserve, in seconds of the item. A wait first plays out what is decoded, so when it
// ends the reader must rebuild its lead over playing (the frame queue, about half a second, and
// the demuxer's 128 KiB) from the reserve, and the encoder's rate control lets about a second's
// worth of the bitrate come at once (a key frame). Measured: with one second, a link at 1.2
// times the bitrate stalled again and again (bench/progressive_start).
constexpr double kStartSeconds = 2.0;
// A link at least this many times faster than playing drains the item refills the reader's lead
// by itself: the wait ends once the first picture and about a second of sound are there.
constexpr double kFastRatio = 1.5;
// The seconds of sound, at the tempo, that such a wait covers beyond the read position.
constexpr double kQuickSeconds = 1.0;
// The decoded frames the reader keeps ahead of playing, in seconds (the player's queue).
constexpr double kLeadSeconds = 0.5;
// The rest must arrive this much sooner than playing reaches the end: covers the rate's
// measuring error and a bitrate that is higher in parts of the item than on average.
constexpr double kMargin = 1.15;

struct State {
    int64_t readPosition = 0;
    int64_t onDisk = 0;    // the downloader's byte offset now
    int64_t waitStart = 0; // the byte offset when the wait began
    int64_t mediaSize = 0;
    int64_t cacheBytes = 0; // the learner's cache setting, in bytes
    double bitrate = 0;     // bytes per second of the item; 0 while unknown (the container opens)
    double tempo = 1.0;
    double rate = -1; // measured arrival in bytes per second; negative while unknown
    // Bytes from the read position through its next picture and kQuickSeconds of sound (at the
    // tempo), from the container's index; 0 when unknown (the bitrate stands in).
    int64_t quickBytes = 0;
    bool fixed = false; // the earlier rule: always the whole cache (benchmarks compare with it)
};

// The most a wait waits for: the cache beyond the read position, never more than what is left.
// Bytes to arrive after the wait began.
int64_t CacheTarget(const State &s);
// The bytes ahead of the read position that make a reserve that lasts, or -1 when the rule
// cannot tell yet (no rate measured): then only the cache ends the wait.
int64_t Reserve(const State &s);
// The bytes to arrive after the wait began that end it: the smaller of the cache and the reserve.
int64_t Target(const State &s);

// Bytes from `from` through the next picture (unless needPicture is false) and `seconds` of the
// sound after it, read from the container's index: count entries in byte order, entryAt(i) the
// i-th. Through the end of the last entry when the index ends sooner.
int64_t QuickBytes(int count, const std::function<const lumo::Entry &(int)> &entryAt, int64_t from,
                   double seconds, bool needPicture);

} // namespace ReadAhead
