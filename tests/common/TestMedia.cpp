/*
 * Builds one ffmpeg command line from a clip's settings, encodes to MP4, then packs that file; if
 * either program fails, the returned path is empty.
 */
#include "TestMedia.h"

#include "TestSupport.h"

namespace TestMedia {

QString MakeClip(const QDir &dir, const QString &name, const ClipSpec &spec) {
    const QString mp4 = dir.filePath(name + ".mp4");
    const QString lumo = dir.filePath(name + ".lumo");
    QStringList args{"-v", "error", "-y"};
    if (!spec.video.isEmpty())
        args << "-f" << "lavfi" << "-i" << spec.video;
    args << "-f" << "lavfi" << "-i" << spec.audio << "-t" << QString::number(spec.seconds);
    if (!spec.video.isEmpty()) {
        args << "-pix_fmt" << "yuv420p" << "-c:v" << "libx264" << "-preset" << "ultrafast";
        // Equal upper and lower limits with scene-cut detection off put key frames at fixed
        // places: a gop of 25 gives frames 0, 25, 50.
        if (spec.gop > 0)
            args << "-g" << QString::number(spec.gop) << "-keyint_min" << QString::number(spec.gop)
                 << "-sc_threshold" << "0";
    }
    args << spec.extra << "-c:a" << "aac" << mp4;
    if (TestSupport::Run("ffmpeg", args) != 0)
        return QString();
    if (TestSupport::Run(TestSupport::ToolsDir() + "/lumo", {"pack", mp4, lumo}) != 0)
        return QString();
    return lumo;
}

} // namespace TestMedia
