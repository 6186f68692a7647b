// A viewed span: one continuously watched stretch of a media item, start and end in units of
// five seconds, as the view record carries them.
#pragma once

#include <QtGlobal>

struct VView {
    qint16 start = 0;
    qint16 end = 0;

    bool operator==(VView const &other) const { return start == other.start && end == other.end; }
};
