// A chapter of a media item: its name and its start in whole seconds. A media item keeps its
// chapters in time order; the seek bar and the bottom bar read them through a pointer.
#pragma once

#include <QString>
#include <QVector>

struct Chapter {
    QString name;
    int time = 0; // seconds from the start of the item
};

using Chapters = QVector<Chapter>;
