// bench_playback: plays one packed media file to its end through the real Decoder, Player and a
// video surface (raster MVideoC or OpenGL MVideoG) in a window, and reports on stdout what the
// runner (run.py) compares with other players: pictures painted against the pictures the tempo
// keeps, time from Start to the first painted picture, and time from a seek request to the first
// picture at the new place. CPU time and peak memory are taken by the runner from the process.
//
//   bench_playback FILE.lumo [--gl] [--tempo T] [--size WxH] [--quality Q]
//                  [--seek-at S --seek-to T]
//
// FILE must be named after a 12-byte item id in hexadecimal (24 digits) and be writable, as in a
// course folder. Lines printed: "first-frame", "seeked" (as they happen, flushed, so the runner
// can time them too), then "result key=value ...".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QWidget>

extern "C" {
#include <libavutil/frame.h>
}

#include "playback/Decoder.h"
#include "playback/LumoReader.h"
#include "playback/MVideoC.h"
#include "playback/MVideoG.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kSeekToleranceUs = 3 * kMicrosPerSecond; // a key frame lies within this
constexpr int kEndGraceMs = 300; // far more than a picture takes to reach the surface

// Header bytes of the file for the picture count and size.
class QFileSource : public lumo::ByteSource {
public:
    explicit QFileSource(const QString &path) : m_file(path) { m_file.open(QIODevice::ReadOnly); }
    int ReadAt(int64_t offset, uint8_t *dst, int n) override {
        if (!m_file.seek(offset))
            return 0;
        return int(m_file.read(reinterpret_cast<char *>(dst), n));
    }
    int64_t Size() override { return m_file.size(); }

private:
    QFile m_file;
};

// What both surfaces count: pictures received, distinct pictures painted, and the pts of the
// last painted one. A surface may paint a picture after the next one has been received, so each
// picture keeps the number it was received with.
struct Counter {
    qint64 received = 0;
    qint64 painted = 0;
    qint64 paintedSettled = 0; // painted pictures from the first second on
    qint64 lastPaintedSeq = 0;
    int64_t lastPts = -1; // the latest picture painted (the end rewinds to the first one)
    QHash<AVFrame const *, qint64> seqOf; // pictures received and not yet painted
    std::function<void(int64_t pts)> onPainted;

    bool ended = false; // the end was reported: what follows it is the rewind's first picture

    bool Counts(AVFrame const *frame) const { return frame && !(ended && frame->pts < lastPts); }
    void Received(AVFrame *frame) {
        if (Counts(frame))
            seqOf[frame] = ++received; // a freed picture's address may come back
    }
    void Painted(AVFrame const *frame) {
        if (!Counts(frame))
            return;
        auto const it = seqOf.constFind(frame);
        if (it == seqOf.constEnd())
            return;
        qint64 const seq = *it;
        seqOf.erase(it);
        if (seq <= lastPaintedSeq)
            return;
        lastPaintedSeq = seq;
        ++painted;
        lastPts = std::max(lastPts, frame->pts);
        if (frame->pts >= kMicrosPerSecond)
            ++paintedSettled;
        if (onPainted)
            onPainted(frame->pts);
    }
};

class CountedRaster : public MVideoC {
public:
    explicit CountedRaster(Counter &c, QWidget *parent) : MVideoC(parent), m_counter(c) {}
    void Paint(AVFrame *frame) override {
        m_counter.Received(frame);
        MVideoC::Paint(frame);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        MVideoC::paintEvent(event);
        m_counter.Painted(Frame());
    }

private:
    Counter &m_counter;
};

class CountedGl : public MVideoG {
public:
    CountedGl(Counter &c, int quality, QWidget *parent) : MVideoG(quality, parent), m_counter(c) {}
    void Paint(AVFrame *frame) override {
        m_counter.Received(frame);
        MVideoG::Paint(frame);
    }

protected:
    void Drawn() override { m_counter.Painted(Frame()); }

private:
    Counter &m_counter;
};

void Line(const QString &text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    // As the application does while the raster surface is chosen: windows without OpenGL, so
    // the OpenGL driver (with llvmpipe, tens of megabytes) is not loaded for playback.
    bool gl = false;
    for (int i = 1; i < argc; ++i)
        gl = gl || qstrcmp(argv[i], "--gl") == 0;
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets, !gl);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument("file", "packed media file named <24 hex digits>.lumo");
    parser.addOption({"gl", "OpenGL surface instead of the raster one"});
    parser.addOption({"tempo", "playback tempo", "T", "1.0"});
    parser.addOption({"size", "window size", "WxH", ""});
    parser.addOption({"quality", "vquality 1, 2 or 3", "Q", "1"});
    parser.addOption({"seek-at", "media second at which to seek", "S", "-1"});
    parser.addOption({"seek-to", "seek target in seconds", "T", "0"});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QFileInfo info(parser.positionalArguments().first());
    QFileSource source(info.absoluteFilePath());
    lumo::Reader reader;
    if (reader.ReadHeader(source) < 0) {
        std::fprintf(stderr, "bench_playback: %s\n", reader.ErrorText().c_str());
        return 1;
    }
    const lumo::Header header = reader.header();
    // Pictures after the first second: the start, while the sound queue first fills, may drop
    // pictures by design; drops later mean the engine fell behind.
    uint32_t settled = 0;
    int64_t lastPictureUs = -1; // the clip's last picture, which must be painted too
    for (int i = 0; i < reader.entryCount(); ++i) {
        if (reader.entryAt(i).type == 0)
            continue;
        const int64_t t = int64_t(reader.entryAt(i).timestamp);
        lastPictureUs = std::max(lastPictureUs, t);
        if (t >= kMicrosPerSecond)
            ++settled;
    }
    reader.Close();

    QSize size(header.width ? header.width : 1280, header.height ? header.height : 720);
    const QStringList wh = parser.value("size").split('x');
    if (wh.size() == 2)
        size = QSize(wh[0].toInt(), wh[1].toInt());
    const double tempo = parser.value("tempo").toDouble();
    const int seekAt = parser.value("seek-at").toInt();
    const int seekTo = parser.value("seek-to").toInt();

    PlaybackSettings settings;
    settings.vgpu = parser.isSet("gl");
    settings.vquality = parser.value("quality").toInt();
    settings.pcont = false;

    // Made before the window, as the application makes its decoder long before the first item.
    auto decoder = std::make_unique<Decoder>();
    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_playback"));
    window.setFixedSize(size);
    Counter counter;
    MVideo *surface = nullptr;
    QWidget *surfaceWidget = nullptr;
    if (settings.vgpu) {
        auto *g = new CountedGl(counter, settings.vquality, &window);
        g->setAttribute(Qt::WA_OpaquePaintEvent);
        surface = g;
        surfaceWidget = g;
    } else {
        auto *c = new CountedRaster(counter, &window);
        surface = c;
        surfaceWidget = c;
    }
    surfaceWidget->setAutoFillBackground(false);
    surface->Size(QPoint(0, 0), size);
    window.show();

    MediaItem item;
    item.id = QByteArray::fromHex(info.completeBaseName().toLatin1());
    item.size = info.size();
    item.servers = 1;

    decoder->SetCourseFolder(info.absoluteDir());
    const qreal ratio = window.devicePixelRatioF();
    decoder->SetOutputSize(int(size.width() * ratio), int(size.height() * ratio));
    if (tempo != 1.0)
        decoder->SetTempo(tempo);

    QElapsedTimer clock;
    qint64 firstFrameMs = -1;
    qint64 seekRequestedMs = -1;
    qint64 seekMs = -1;
    int errorCode = 0;
    bool seekDone = false;

    counter.onPainted = [&](int64_t pts) {
        const qint64 now = clock.elapsed();
        if (firstFrameMs < 0) {
            firstFrameMs = now;
            Line(QStringLiteral("first-frame"));
        }
        if (seekRequestedMs >= 0 && seekMs < 0 &&
            std::llabs(pts - int64_t(seekTo) * kMicrosPerSecond) <= kSeekToleranceUs) {
            seekMs = now - seekRequestedMs;
            Line(QStringLiteral("seeked"));
        }
    };

    QObject::connect(decoder.get(), &Decoder::Paint, &window,
                     [&](AVFrame *frame) { surface->Paint(frame); });
    QObject::connect(decoder.get(), &Decoder::ReleasePicture, &window,
                     [&] { surface->Release(); });
    QObject::connect(decoder.get(), &Decoder::Started, &window,
                     [&](WMedia *, int w, int h) { surface->Show(w, h); });
    QObject::connect(decoder.get(), qOverload<int, int, const QString &>(&Decoder::Error), &app,
                     [&](int code, int sub, const QString &) {
                         errorCode = code;
                         std::fprintf(stderr, "bench_playback: error %d/%d\n", code, sub);
                         app.quit();
                     });
    QObject::connect(decoder.get(), qOverload<int, bool>(&Decoder::Playing), &app,
                     [&](int position, bool) {
                         if (position == -2) {
                             counter.ended = true;
                             // The end comes from the decoder thread, the last pictures from
                             // the audio output thread: their order on this thread is open, so
                             // the pictures still on their way are waited for.
                             QTimer::singleShot(kEndGraceMs, &app, &QCoreApplication::quit);
                         } else if (seekAt >= 0 && !seekDone && position >= seekAt) {
                             seekDone = true;
                             seekRequestedMs = clock.elapsed();
                             decoder->Jump(seekTo, 0);
                         }
                     });

    clock.start();
    decoder->Start(nullptr, item, settings);
    app.exec();
    const qint64 wallMs = clock.elapsed();
    decoder->Stop();

    // Pictures the tempo rule keeps from the whole file; the others are dropped on purpose.
    qint64 kept = 0;
    qint64 keptSettled = 0;
    for (uint32_t n = 0; n < header.videoPackets; ++n) {
        if (n == 0 || std::fmod(double(n) + 1, tempo) < 1.0) {
            ++kept;
            if (n >= header.videoPackets - settled)
                ++keptSettled;
        }
    }
    Line(QStringLiteral("result surface=%1 tempo=%2 media_s=%3 frames=%4 kept=%5 received=%6 "
                        "painted=%7 first_frame_ms=%8 seek_ms=%9 wall_ms=%10 error=%11 "
                        "late_drops=%12 last_painted_ms=%13 last_picture_ms=%14")
             .arg(settings.vgpu ? "gl" : "raster")
             .arg(tempo)
             .arg(header.duration)
             .arg(header.videoPackets)
             .arg(kept)
             .arg(counter.received)
             .arg(counter.painted)
             .arg(firstFrameMs)
             .arg(seekMs)
             .arg(wallMs)
             .arg(errorCode)
             .arg(keptSettled - counter.paintedSettled)
             .arg(counter.lastPts < 0 ? -1 : counter.lastPts / 1000)
             .arg(lastPictureUs / 1000));
    decoder.reset();
    return errorCode == 0 ? 0 : 1;
}
