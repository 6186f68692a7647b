// The failure record of a playback run: thrown by value on the decoder thread and caught once at
// the top of the run, which turns it into the Error signal (code 0 is a stop and never shown).
#pragma once

#include <QString>

struct EX {
    EX(int c = 0, int s = 0, const QString &t = QString()) : code(c), sub(s), text(t) {}

    int code;
    int sub;
    QString text;
};
