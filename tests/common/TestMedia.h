// Media made at test time: lavfi sources encoded with libx264 and aac by Debian's ffmpeg, then
// packed into the course container with the project's own lumo tool.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace TestMedia {

struct ClipSpec {
    QString video; // lavfi video source, empty for a sound-only clip
    QString audio = QStringLiteral("sine=frequency=440:sample_rate=48000");
    int seconds = 4;
    int gop = 0;       // frames between key frames (each a seek point); 0 leaves the encoder's
    QStringList extra; // further encoder arguments, e.g. {"-crf", "14"}
};

// Writes DIR/NAME.lumo (through DIR/NAME.mp4); returns its path, or an empty string on failure.
QString MakeClip(const QDir &dir, const QString &name, const ClipSpec &spec);

} // namespace TestMedia
