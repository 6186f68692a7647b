// What a playback run needs to know about one media item of the course document, as a plain value
// that the interface thread copies into the run (playback/ never sees the course-row widget).
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

struct MediaItem {
    QByteArray id;      // raw 12-byte item identifier
    qint64 size = 0;    // bytes of the complete normal file
    qint64 lowSize = 0; // bytes of the complete low-complexity file; 0 when there is none
    int servers = 0;    // download server mask of the normal file (bits 0..9)
    int lowServers = 0; // the same for the low-complexity file

    bool HasLow() const { return lowSize != 0; }
    // The low-complexity variant is played when the learner prefers it and the item has one.
    bool UseLow(bool preferLow) const { return preferLow && HasLow(); }
    qint64 Size(bool low) const { return low ? lowSize : size; }
    int Servers(bool low) const { return low ? lowServers : servers; }
    // The variant's file in the course folder: the id in lowercase hexadecimal, "L" for the
    // low-complexity variant, then ".lumo".
    QString FileName(bool low) const {
        return QString::fromLatin1(id.toHex()) + (low ? QStringLiteral("L") : QString()) +
               QStringLiteral(".lumo");
    }
};

Q_DECLARE_METATYPE(MediaItem)
