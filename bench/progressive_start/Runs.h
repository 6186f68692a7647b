// One run of one player on an item that downloads from the throttled course service: the
// decoder (with the measured or the fixed read-ahead rule), ffplay or mpv. Each run reports its
// pictures' times; a run with a seek also times the seek and the pictures after it.
#pragma once

#include <QString>

#include <algorithm>

#include "playback/MediaItem.h"

namespace Runs {

constexpr int kStallGapMs = 250; // 30 pictures a second: a gap this long is a visible stop

struct Result {
    double first = -1; // ms from the start to the first picture
    double held = 0;   // ms the first picture stood still before pictures began to move
    int stalls = 0;    // gaps longer than kStallGapMs once pictures moved
    double stalled = 0;
    // ms from the start to the last picture, less that picture's media time: all the waiting of
    // a run that played to the end, however it came (stops, or a picture late throughout), less
    // what the sound device holds when pictures follow the sound written to it.
    double late = -1;
    bool complete = false;
    int waits = -1;    // ours: waits for data after the first picture (the loading overlay)
    double waited = 0; // ours: their total ms

    // Runs with a seek.
    double seek = -1;    // ms from the request to the picture at the new place; -1: none came
    int afterStalls = 0; // every gap longer than kStallGapMs after that picture, a still one too
    double afterStalled = 0;

    // ms without a moving picture: the start, the still first picture and the stalls.
    double Stopped() const { return first < 0 ? -1 : first + held + stalled; }
    // All the waiting of a run played to the end: the larger of the time without a moving
    // picture and how late the last picture came (a player that plays on late throughout).
    double Waiting() const { return complete && first >= 0 ? std::max(Stopped(), late) : -1; }
};

enum class Seek {
    None,
    Edge, // to the end of what has arrived: within the part on disk (ffplay: its Right key)
    Far,  // to an absolute time, far beyond what has arrived
};

struct Plan {
    Seek seek = Seek::None;
    double at = 2;       // seconds played before the seek
    int target = 0;      // Far: seconds
    int limitMs = 20000; // the picture at the new place must come within this, or none counts
    int afterMs = 15000; // how long the pictures after it are watched (at most to the end)
};

struct Setup {
    QString folder; // the decoder's course folder
    QString base;   // its download base
    MediaItem item;
    QString url; // the MP4 for the peers
    QString mpvScript;
    int seconds = 60;
};

Result Ours(const Setup &s, const Plan &plan, bool fixed);
Result Ffplay(const Setup &s, const Plan &plan);
Result Mpv(const Setup &s, const Plan &plan);

// Writes the script mpv runs (its reports and its seek) to path.
bool WriteMpvScript(const QString &path);

} // namespace Runs
