// What the main window shows about the media item it plays: name, length, chapters, kind and
// picture. Filled from the item's row by whoever starts it. GUI thread.
#pragma once

#include <QString>

#include "player/Chapter.h"

struct NowPlaying {
    QString name;
    int duration = 0; // seconds, from the course document
    Chapters chapters;
    bool video = true; // false: an audio item, shown with its picture
    QString image;     // the item's own picture; empty uses the course's
};
