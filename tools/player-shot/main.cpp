// Renders the player area with a picture, both bars and a seek bar with a downloaded range and
// chapter marks, and saves it as a PNG (see README.md).
#include <cmath>

#include <QApplication>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QTranslator>

extern "C" {
#include <libavutil/frame.h>
}

#include "playback/MVideoC.h"
#include "player/LTime.h"
#include "player/WFoot.h"
#include "player/MLoad.h"
#include "player/WGain.h"
#include "player/WLoad.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

namespace {
// The rules of the application style sheet that reach the player area.
QString const kSheet = QStringLiteral(
    "QToolTip {font-size: 12px; background: #222; color: #FFF; padding: 2px}"
    "QLabel, QPushButton, QCheckBox, QRadioButton {color: #666; font-family: lmfont; "
    "font-size: 14px; padding: 0; "
    "border: none; outline: none; margin: 0}"
    "QSlider {height: 12px}QSlider::groove:horizontal {background: #777; height: 2px}"
    "QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; "
    "border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #f8f2d7, "
    "stop:1 #ead65d)}QSlider::handle:hover {width: 12px; height: 12px}"
    "MLoad {background: rgba(0, 0, 0, 80%)}MLoad QPushButton {padding-top: 3px; "
    "padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px; border-radius: 5px}"
    "#main QLabel {color: #FFF}");

// A synthetic picture: a dusk sky over hills, with enough detail to judge the scaling.
QImage Scene(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(28, 44, 92));
    sky.setColorAt(0.55, QColor(222, 128, 84));
    sky.setColorAt(1, QColor(250, 206, 120));
    p.fillRect(image.rect(), sky);
    qreal const w = size.width(), h = size.height();
    QRadialGradient sun(w * 0.68, h * 0.52, h * 0.12);
    sun.setColorAt(0, QColor(255, 244, 200));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.68, h * 0.52), h * 0.12, h * 0.12);
    QColor const hills[3] = {QColor(70, 52, 82), QColor(46, 36, 62), QColor(24, 20, 36)};
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path(QPointF(0, h));
        for (int x = 0; x <= 64; ++x) {
            qreal const t = x / 64.0;
            qreal const y =
                h * (0.62 + 0.1 * layer) - h * 0.06 * std::sin(t * 6.3 * (layer + 1) + layer * 1.7);
            path.lineTo(t * w, y);
        }
        path.lineTo(w, h);
        p.fillPath(path, hills[layer]);
    }
    return image;
}

// Wraps a picture as the RGB32 frame the raster surface receives from the filter graph.
AVFrame *Frame(QImage const &image) {
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = image.width();
    frame->height = image.height();
    if (!frame || av_frame_get_buffer(frame, 64) < 0)
        qFatal("player-shot: no frame buffer");
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame->data[0] + y * frame->linesize[0], image.constScanLine(y),
               size_t(image.width()) * 4);
    return frame;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("5.3.3.33"));
    QStringList const args = app.arguments();
    if (args.size() < 2) {
        qWarning("usage: player-shot OUTPUT.png [--loading] [--hour] [--remaining] "
                 "[--lang LANGUAGE]");
        return 2;
    }
    bool const loading = args.contains(QStringLiteral("--loading"));
    bool const hour = args.contains(QStringLiteral("--hour"));
    bool const remaining = args.contains(QStringLiteral("--remaining"));
    int const langAt = args.indexOf(QStringLiteral("--lang"));
    QString const language = langAt > 0 ? args.value(langAt + 1) : QStringLiteral("English");
    QTranslator catalogue;
    if (!catalogue.load(QStringLiteral(":/qm/") + language)) {
        qWarning("player-shot: no catalogue for %s", qPrintable(language));
        return 2;
    }
    QCoreApplication::installTranslator(&catalogue);
    bool const farsi = language == QStringLiteral("Farsi");
    app.setStyleSheet(kSheet);

    // The interface font, as the application registers it.
    for (char const *font : {":/font/fn.ttf", ":/font/fb.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));

    WMain main;
    // The main window behind the player area is black, which shows in the letterbox bars.
    main.setAutoFillBackground(true);
    QPalette palette = main.palette();
    palette.setColor(QPalette::Window, Qt::black);
    main.setPalette(palette);
    main.Init();
    main.resize(1000, 600);
    main.BuildSurface(false, false, 1);
    main.show();

    Chapters const chapters = farsi ? Chapters{{QStringLiteral("خوش آمدید"), 0},
                                               {QStringLiteral("چیدن صحنه"), 210},
                                               {QStringLiteral("نور و سایه"), 540},
                                               {QStringLiteral("ساختن تصویر نهایی"), 1130}}
                                    : Chapters{{QStringLiteral("Welcome"), 0},
                                               {QStringLiteral("Setting up the scene"), 210},
                                               {QStringLiteral("Lights and shadows"), 540},
                                               {QStringLiteral("Rendering the final shot"), 1130}};
    QString const title = farsi ? QStringLiteral("درس چهارم: نقاشی یک منظره در غروب")
                                : QStringLiteral("Lesson 4: Painting a landscape at dusk");
    // An hour-long item at the point where the remaining time is widest (-1:00:00/1:02:05).
    int const duration = hour ? 3725 : 1520;
    int const position = hour ? 125 : 611;
    main.Logo()->hide();
    main.Started(1920, 1080);
    WFoot *foot = main.Foot();
    foot->Load(title, duration, &chapters);
    foot->Seek()->SetBuffered(0.62);
    if (remaining) {
        // A click on the time label switches it to the remaining time.
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(foot->Time(), &click);
    }
    foot->Playing(position);
    foot->SetPlaying(true);
    foot->Gain()->Slider()->setValue(75);
    main.Layout();
    main.Surface()->Show(1920, 1080);
    main.Controls(true);

    // The graph scales to the surface's device pixels, so the frame is made at that size.
    QWidget *surface = main.SurfaceWidget();
    QSize const device = surface->size() * surface->devicePixelRatioF();
    main.Paint(Frame(Scene(device)));
    if (loading) {
        // The downloader's status line after failed attempts, with a long server name.
        main.Loading(
            0.42,
            QCoreApplication::translate("Downloader", "Error %1 while downloading from %2")
                .arg(203)
                .arg(QStringLiteral("http://dl15.media-delivery.example-provider.com:18081")));
        main.Load()->Spinner()->Animate(0.8); // a moment with a long arc
    }

    QCoreApplication::processEvents();
    QPixmap const shot = main.grab();
    if (!shot.save(args.at(1))) {
        qWarning("player-shot: cannot write %s", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
