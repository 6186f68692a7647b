// What a playback run needs to know about one media item of the course document, as a plain value
// that the interface thread copies into the run (playback/ never sees the course-row widget).
// File names, the variant choice and completeness belong to CourseFolder.
#pragma once

#include <QByteArray>
#include <QMetaType>

#include "core/CourseFolder.h"

struct MediaItem {
    QByteArray id;      // raw 12-byte item identifier
    qint64 size = 0;    // bytes of the complete normal file
    qint64 lowSize = 0; // bytes of the complete low-complexity file; 0 when there is none
    int servers = 0;    // download server mask of the normal file (bits 0..9)
    int lowServers = 0; // the same for the low-complexity file

    int Servers(CourseFolder::Variant variant) const {
        return variant == CourseFolder::Variant::Low ? lowServers : servers;
    }
};

Q_DECLARE_METATYPE(MediaItem)
