// Keeps the display awake while a video plays, in the shape of a named power assertion: created
// with a type, a level and a reason, giving an id and a result; released by id. On macOS it is
// IOKit's assertion; on Linux the desktop's screen-saver inhibition over the session bus, and
// nothing where no session bus offers it. GUI thread.
#pragma once

#include <QString>
#include <QtGlobal>

class DisplaySleep {
public:
    using Id = quint32;

    // Results, with IOKit's values so that callers read them the same everywhere.
    static constexpr int kSuccess = 0;
    static constexpr int kError = int(0xE00002BC);       // the system refused or failed
    static constexpr int kUnsupported = int(0xE00002C7); // nothing here can keep it awake

    static constexpr int kLevelOn = 255;
    static QString const kNoDisplaySleep; // "NoDisplaySleepAssertion"

    // Asks the system to keep the display on; on kSuccess *id names the assertion.
    static int Create(QString const &type, int level, QString const &reason, Id *id);
    // Gives an assertion back; kSuccess when the system knew it.
    static int Release(Id id);
};
