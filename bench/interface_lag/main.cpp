// bench_interface_lag: plays one packed media file through the real Decoder, Player and raster
// surface in a window of the player's size, with a "back" button over the picture as the course
// pane has, and reports how far the interface thread is behind playback. The runner (run.py)
// clicks the button through the X server and times each click from the moment it was sent to
// the moment the button reacted; the program prints, at each click, what the window would store
// (the last position it heard, as the resume position and the view record take it) next to the
// picture it shows.
//
//   bench_interface_lag FILE.lumo [--size WxH] [--quality Q]
//
// FILE must be named after a 12-byte item id in hexadecimal (24 digits) and be writable, as in a
// course folder. Lines printed (flushed as they happen): "button X Y" (the button's centre in
// screen coordinates, once the window is shown), "playing" (the first position heard),
// "clicked stored=S shown=T" for each click (seconds), "probe max_ms=M" every second (the
// longest an event-loop timer of 20 ms fired late in that second), "ended", then
// "result key=value ...".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

extern "C" {
#include <libavutil/frame.h>
}

#include "playback/Decoder.h"
#include "playback/MVideoC.h"

namespace {

constexpr int kProbeMs = 20;     // the event-loop probe's period
constexpr int kEndGraceMs = 300; // pictures still on their way at the end
constexpr double kMicrosPerSecond = 1e6;

void Line(const QString &text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The raster surface, noting the time stamp of the picture it painted last.
class ShownRaster : public MVideoC {
public:
    using MVideoC::MVideoC;
    int64_t shownPts = -1;
    qint64 painted = 0;

protected:
    void paintEvent(QPaintEvent *event) override {
        MVideoC::paintEvent(event);
        if (Frame()) {
            shownPts = Frame()->pts;
            ++painted;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets, true); // as the raster path does
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument("file", "packed media file named <24 hex digits>.lumo");
    parser.addOption({"size", "window size", "WxH", "1400x900"});
    parser.addOption({"quality", "vquality 1, 2 or 3", "Q", "1"});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QFileInfo info(parser.positionalArguments().first());
    const QStringList wh = parser.value("size").split('x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());

    PlaybackSettings settings;
    settings.vgpu = false;
    settings.vquality = parser.value("quality").toInt();
    settings.pcont = false;

    auto decoder = std::make_unique<Decoder>();
    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_interface_lag"));
    window.setFixedSize(size);
    window.setStyleSheet(QStringLiteral("background: #000"));
    auto *surface = new ShownRaster(&window);
    surface->setAutoFillBackground(false);
    auto *back = new QPushButton(QStringLiteral("Back"), &window);
    back->setGeometry(10, 10, 80, 32);
    back->setStyleSheet(QStringLiteral("background: #444; color: #fff"));

    int lastPosition = -1; // what the window stores when the learner leaves
    int clicks = 0;
    double worstGap = 0;
    qint64 worstProbeMs = 0;
    qint64 secondProbeMs = 0;
    bool ended = false;
    int errorCode = 0;

    QObject::connect(decoder.get(), &Decoder::Paint, &window,
                     [&](AVFrame *frame) { surface->Paint(frame); });
    QObject::connect(decoder.get(), &Decoder::ReleasePicture, &window, [&] { surface->Release(); });
    QObject::connect(decoder.get(), &Decoder::Started, &window, [&](WMedia *, int w, int h) {
        // Letterboxed as the player area places its surface.
        if (w <= 0 || h <= 0)
            return;
        const int fitH = int(std::lround(double(size.width()) * h / w));
        if (fitH <= size.height())
            surface->Size(QPoint(0, (size.height() - fitH) / 2), QSize(size.width(), fitH));
        else {
            const int fitW = int(std::lround(double(size.height()) * w / h));
            surface->Size(QPoint((size.width() - fitW) / 2, 0), QSize(fitW, size.height()));
        }
        surface->lower();
        surface->Show(w, h);
    });
    QObject::connect(decoder.get(), qOverload<int, int, const QString &>(&Decoder::Error), &app,
                     [&](int code, int sub, const QString &) {
                         errorCode = code;
                         std::fprintf(stderr, "bench_interface_lag: error %d/%d\n", code, sub);
                         app.quit();
                     });
    QObject::connect(decoder.get(), qOverload<int, bool>(&Decoder::Playing), &app,
                     [&](int position, bool) {
                         if (position >= 0) {
                             if (lastPosition < 0)
                                 Line(QStringLiteral("playing"));
                             lastPosition = position;
                         } else if (position == -2 && !ended) {
                             ended = true;
                             Line(QStringLiteral("ended"));
                             QTimer::singleShot(kEndGraceMs, &app, &QCoreApplication::quit);
                         }
                     });
    QObject::connect(back, &QPushButton::clicked, &app, [&] {
        ++clicks;
        const double shown = surface->shownPts < 0 ? -1 : surface->shownPts / kMicrosPerSecond;
        if (shown >= 0 && lastPosition >= 0)
            worstGap = std::max(worstGap, std::abs(shown - lastPosition));
        Line(QStringLiteral("clicked stored=%1 shown=%2").arg(lastPosition).arg(shown, 0, 'f', 2));
    });

    // A timer that should fire every 20 ms: how late it fires is how long the interface thread
    // did nothing else.
    QElapsedTimer probeClock;
    QElapsedTimer secondClock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kProbeMs);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const qint64 late = std::max<qint64>(0, probeClock.restart() - kProbeMs);
        worstProbeMs = std::max(worstProbeMs, late);
        secondProbeMs = std::max(secondProbeMs, late);
        if (secondClock.elapsed() >= 1000) {
            Line(QStringLiteral("probe max_ms=%1").arg(secondProbeMs));
            secondProbeMs = 0;
            secondClock.restart();
        }
    });

    window.move(0, 0);
    window.show();
    QTimer::singleShot(0, &app, [&] {
        const QPoint centre = back->mapToGlobal(back->rect().center());
        Line(QStringLiteral("button %1 %2").arg(centre.x()).arg(centre.y()));
    });

    MediaItem item;
    item.id = QByteArray::fromHex(info.completeBaseName().toLatin1());
    item.size = info.size();
    item.servers = 1;
    decoder->SetCourseFolder(info.absoluteDir());
    const qreal ratio = window.devicePixelRatioF();
    decoder->SetOutputSize(int(size.width() * ratio), int(size.height() * ratio));

    probeClock.start();
    secondClock.start();
    probe.start();
    decoder->Start(nullptr, item, settings);
    app.exec();
    decoder->Stop();
    Line(QStringLiteral("result clicks=%1 worst_gap_s=%2 worst_probe_ms=%3 painted=%4 error=%5")
             .arg(clicks)
             .arg(worstGap, 0, 'f', 2)
             .arg(worstProbeMs)
             .arg(surface->painted)
             .arg(errorCode));
    decoder.reset();
    return errorCode == 0 ? 0 : 1;
}
