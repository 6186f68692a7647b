// ctest: display
#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtMath>

#include "common/TestSupport.h"
#include "playback/MVideoG.h"

extern "C" {
#include <libavutil/frame.h>
}

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>

#include <dlfcn.h>
#include <link.h>

// Mesa's software driver keeps two small blocks per drawing shader (a plain QOpenGLWidget that
// draws one quad shows the same). The driver is unloaded before the leak check, which then
// cannot name it; PinDriver keeps it loaded so this suppression can.
extern "C" char const *__lsan_default_suppressions() {
    return "leak:_dri.so\n";
}

namespace {
void PinDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            if (std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
} // namespace
#else
namespace {
void PinDriver() {}
} // namespace
#endif

namespace {
struct Yuv {
    int y, u, v;
};

// The surface's colour conversion on 8-bit samples, clamped as the framebuffer stores it:
// R = 1.2 Y' + 1.6 V', G = 1.2 Y' - 0.40 U' - 0.80 V', B = 1.2 Y' + 2.00 U'
// with Y' = Y - 0.07, U' = U - 0.5, V' = V - 0.5 on values in 0..1.
QColor Expected(Yuv s) {
    double const y = s.y / 255.0 - 0.07, u = s.u / 255.0 - 0.5, v = s.v / 255.0 - 0.5;
    auto channel = [](double c) { return qBound(0, qRound(c * 255), 255); };
    return QColor(channel(1.2 * y + 1.6 * v), channel(1.2 * y - 0.40 * u - 0.80 * v),
                  channel(1.2 * y + 2.00 * u));
}

bool Near(QColor const &a, QColor const &b) {
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3;
}

// A YUV 4:2:0 frame whose four quadrants carry the given samples; padding bytes at the end of
// every row are 0xFF so a wrong row length shows up as a bright streak.
AVFrame *MakeFrame(int w, int h, Yuv const quads[4], int align = 64) {
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    if (av_frame_get_buffer(frame, align) < 0)
        qFatal("no frame buffer");
    for (int plane = 0; plane < 3; ++plane) {
        int const pw = plane ? w / 2 : w, ph = plane ? h / 2 : h;
        for (int y = 0; y < ph; ++y) {
            uint8_t *row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < frame->linesize[plane]; ++x) {
                Yuv const &q = quads[(x >= pw / 2) + 2 * (y >= ph / 2)];
                row[x] = x >= pw ? 0xFF : plane == 0 ? q.y : plane == 1 ? q.u : q.v;
            }
        }
    }
    return frame;
}

// A frame of one sample all over.
AVFrame *Uniform(int w, int h, Yuv s, int align = 64) {
    Yuv const quads[4] = {s, s, s, s};
    return MakeFrame(w, h, quads, align);
}

// A frame with neutral chroma whose Y columns alternate between even and odd.
AVFrame *MakeColumns(int w, int h, int even, int odd) {
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    if (av_frame_get_buffer(frame, 32) < 0)
        qFatal("no frame buffer");
    for (int plane = 0; plane < 3; ++plane) {
        for (int y = 0; y < (plane ? h / 2 : h); ++y) {
            uint8_t *row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < frame->linesize[plane]; ++x)
                row[x] = plane ? 128 : x % 2 ? odd : even;
        }
    }
    return frame;
}

// Records the pts of every picture it draws, whichever way it draws it.
class Recorder : public MVideoG {
public:
    explicit Recorder(QWidget *parent = nullptr) : MVideoG(1, parent) {}
    QList<qint64> drawn;

protected:
    void Drawn() override {
        if (Frame())
            drawn << Frame()->pts;
    }
};

// A player area of sorts: the surface as a child, placed at (10, 10), and a plain widget stacked
// over it (hidden until a test shows it) that counts the mouse presses it is given.
class Area : public QWidget {
public:
    explicit Area(QSize const &surfaceSize) {
        setFixedSize(surfaceSize + QSize(20, 20));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::darkGray);
        setPalette(p);
        surface = new Recorder(this);
        surface->setAttribute(Qt::WA_OpaquePaintEvent);
        surface->setAutoFillBackground(false);
        surface->Size(QPoint(10, 10), surfaceSize);
        cover = new QWidget(this);
        cover->setAutoFillBackground(true);
        cover->setPalette(QPalette(Qt::red));
        cover->setGeometry(0, 0, width(), 20); // over the surface's first 10 rows
        cover->hide();
    }
    Recorder *surface;
    QWidget *cover;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// What the display shows at a point of widget w.
QColor OnScreen(QWidget const *w, QPoint const &at) {
    QPoint const g = w->mapToGlobal(at);
    QImage const shot = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), 1, 1).toImage();
    return shot.pixelColor(0, 0);
}
} // namespace

Q_DECLARE_METATYPE(Yuv)

class tst_MVideoG : public QObject {
    Q_OBJECT

    std::unique_ptr<MVideoG> m_surface;

    // Shows a fresh surface (a plain one by default); false when this display gives no OpenGL
    // context.
    bool Open(QSize const &size, std::unique_ptr<MVideoG> surface = nullptr) {
        m_surface = surface ? std::move(surface) : std::make_unique<MVideoG>(1);
        m_surface->Size(QPoint(0, 0), size);
        m_surface->Show(size.width(), size.height());
        if (!QTest::qWaitForWindowExposed(m_surface.get()))
            return false;
        m_surface->grabFramebuffer(); // runs initializeGL
        return m_surface->context() && m_surface->context()->isValid() &&
               m_surface->Texture(0) != 0;
    }

private slots:
    void cleanup() { m_surface.reset(); }
    void cleanupTestCase() { PinDriver(); }

    void fragmentPrecision_data() {
        QTest::addColumn<bool>("es");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("desktop") << false << 3 << "varying vec2 tOut;";
        QTest::newRow("es high") << true << 1 << "precision highp float;varying";
        QTest::newRow("es medium") << true << 2 << "precision mediump float;varying";
        QTest::newRow("es low") << true << 3 << "precision lowp float;varying";
    }
    void fragmentPrecision() {
        QFETCH(bool, es);
        QFETCH(int, quality);
        QFETCH(QString, prefix);
        QByteArray const source = MVideoG::FragmentSource(es, quality);
        QVERIFY2(source.startsWith(prefix.toLatin1()), source);
        QVERIFY(source.contains("mat3(1.2,\t\t\t1.2,\t\t\t1.2,0,\t\t\t\t-0.40,\t\t2.00,1.6,"
                                "\t\t\t-0.80,\t\t0) * yuv;"));
    }

    void conversion_data() {
        QTest::addColumn<Yuv>("sample");
        QTest::addColumn<QColor>("colour");
        // Y 0.07 with neutral chroma is black; full Y is 1.116 before clamping, so white.
        QTest::newRow("black") << Yuv{18, 128, 128} << QColor(0, 0, 0);
        QTest::newRow("white") << Yuv{255, 128, 128} << QColor(255, 255, 255);
        QTest::newRow("grey") << Yuv{128, 128, 128} << Expected({128, 128, 128});
        QTest::newRow("reddish") << Yuv{90, 100, 200} << Expected({90, 100, 200});
        QTest::newRow("bluish") << Yuv{70, 190, 110} << Expected({70, 190, 110});
    }
    void conversion() {
        QFETCH(Yuv, sample);
        QFETCH(QColor, colour);
        if (!Open(QSize(64, 32)))
            QSKIP("no OpenGL context on this display");
        m_surface->Paint(Uniform(64, 32, sample));
        QImage const image = m_surface->grabFramebuffer();
        QColor const got = image.pixelColor(32, 16);
        QVERIFY2(Near(got, colour), qPrintable(got.name() + " != " + colour.name()));
    }

    void planeLayout() {
        // Chroma at half size with padded rows; the first picture row is drawn at the top.
        if (!Open(QSize(96, 64)))
            QSKIP("no OpenGL context on this display");
        Yuv const quads[4] = {{90, 100, 200}, {70, 190, 110}, {200, 60, 60}, {128, 128, 128}};
        AVFrame *frame = MakeFrame(90, 60, quads); // 45-sample chroma rows, padded to 64
        QVERIFY(frame->linesize[1] > 45);
        m_surface->Paint(frame);
        QImage const image = m_surface->grabFramebuffer();
        QCOMPARE(image.size(), QSize(96, 64));
        QPoint const centres[4] = {{24, 16}, {72, 16}, {24, 48}, {72, 48}};
        for (int q = 0; q < 4; ++q) {
            QColor const got = image.pixelColor(centres[q]);
            QVERIFY2(Near(got, Expected(quads[q])),
                     qPrintable(QStringLiteral("quadrant %1: %2 != %3")
                                    .arg(q)
                                    .arg(got.name(), Expected(quads[q]).name())));
        }
    }

    void filtering_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("surface");
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("oddShare"); // weight of the odd column in the pixel
        // One sample per pixel: each column shows as it is, its neighbours never blend in.
        QTest::newRow("same size, even column") << QSize(64, 32) << QSize(64, 32) << 10 << 0.0;
        QTest::newRow("same size, odd column") << QSize(64, 32) << QSize(64, 32) << 11 << 1.0;
        // Pixel 10's centre lies between columns 20 and 21: both count half.
        QTest::newRow("twice the size") << QSize(128, 64) << QSize(64, 32) << 10 << 0.5;
        // Pixel 21's centre lies a quarter of the way from column 10 to column 11.
        QTest::newRow("half the size") << QSize(32, 16) << QSize(64, 32) << 21 << 0.25;
        // Only the width differs: still filtered.
        QTest::newRow("same height, twice as wide") << QSize(128, 32) << QSize(64, 32) << 10 << 0.5;
    }
    void filtering() {
        QFETCH(QSize, picture);
        QFETCH(QSize, surface);
        QFETCH(int, x);
        QFETCH(double, oddShare);
        if (!Open(surface))
            QSKIP("no OpenGL context on this display");
        int const even = 40, odd = 200;
        // Each size in turn, so a filter chosen for the previous picture must be changed.
        for (QSize const &size : {surface * 2, picture}) {
            m_surface->Paint(MakeColumns(size.width(), size.height(), even, odd));
            m_surface->grabFramebuffer();
        }
        QImage const image = m_surface->grabFramebuffer();
        int const y = qRound(even + oddShare * (odd - even));
        QColor const want = Expected({y, 128, 128});
        QColor const got = image.pixelColor(x, surface.height() / 2);
        QVERIFY2(Near(got, want), qPrintable(got.name() + " != " + want.name()));
    }

    void picturesInARow_data() {
        QTest::addColumn<bool>("covered"); // a widget over it: pictures go through the widget
        QTest::addColumn<QString>("steps"); // a number paints that picture, "." lets updates run
        QTest::addColumn<QList<qint64>>("drawn");
        QTest::newRow("one") << true << "0" << QList<qint64>{0};
        // The second arrives before the first's update: the first is drawn at once.
        QTest::newRow("two at once") << true << "0 1" << QList<qint64>{0, 1};
        // Only one drawing at once between updates: the interface thread may be behind.
        QTest::newRow("three at once") << true << "0 1 2" << QList<qint64>{0, 2};
        QTest::newRow("pairs between updates") << true << "0 1 . 2 3" << QList<qint64>{0, 1, 2, 3};
        QTest::newRow("one at a time") << true << "0 . 1 . 2" << QList<qint64>{0, 1, 2};
        // The native window draws two waiting pictures at once before it skips any.
        QTest::newRow("direct, one") << false << "0" << QList<qint64>{0};
        QTest::newRow("direct, two at once") << false << "0 1" << QList<qint64>{0, 1};
        QTest::newRow("direct, three at once") << false << "0 1 2" << QList<qint64>{0, 1, 2};
        QTest::newRow("direct, five at once")
            << false << "0 1 2 3 4" << QList<qint64>{0, 1, 4};
        QTest::newRow("direct, threes between updates")
            << false << "0 1 2 . 3 4 5" << QList<qint64>{0, 1, 2, 3, 4, 5};
    }
    void picturesInARow() {
        QFETCH(bool, covered);
        QFETCH(QString, steps);
        QFETCH(QList<qint64>, drawn);
        Area area(QSize(64, 32));
        area.cover->setVisible(covered);
        area.show();
        if (!QTest::qWaitForWindowExposed(&area))
            QSKIP("no window on this display");
        Recorder *recorder = area.surface;
        Yuv const grey{128, 128, 128};
        // A first picture, so every step below starts from a drawn one.
        AVFrame *first = Uniform(64, 32, grey);
        first->pts = -1;
        recorder->Paint(first);
        QTRY_VERIFY(recorder->drawn.contains(-1));
        if (!recorder->context() && covered)
            QSKIP("no OpenGL context on this display");
        QCOMPARE(recorder->DrawsDirectly(), !covered);
        recorder->drawn.clear();
        qint64 last = -1;
        // Qt composes a window at most once per screen refresh and turns an earlier repaint
        // into an update; every step starts well after the last composition.
        int const refreshMs = qCeil(1000 / recorder->screen()->refreshRate());
        auto settle = [&] {
            QTRY_VERIFY(!recorder->drawn.isEmpty() && recorder->drawn.last() == last);
            QTest::qWait(2 * refreshMs);
        };
        QTest::qWait(2 * refreshMs);
        for (QString const &step : steps.split(' ')) {
            if (step == QLatin1String(".")) {
                settle();
                continue;
            }
            AVFrame *frame = Uniform(64, 32, grey);
            frame->pts = last = step.toLongLong();
            recorder->Paint(frame);
        }
        settle();
        QCOMPARE(recorder->drawn, drawn);
    }

    // Whether a widget stacked over the surface sends its pictures through the widget.
    void drawsDirectly_data() {
        QTest::addColumn<QString>("cover"); // where a shown sibling lies
        QTest::addColumn<bool>("direct");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("over part of it") << "over" << false;
        QTest::newRow("beside it") << "beside" << true;
        QTest::newRow("beneath it") << "beneath" << true;
        QTest::newRow("over it, hidden") << "hidden" << true;
        QTest::newRow("over the area, one level up") << "up" << false;
    }
    void drawsDirectly() {
        QFETCH(QString, cover);
        QFETCH(bool, direct);
        QWidget top;
        top.setFixedSize(120, 80);
        auto *area = new Area(QSize(64, 32));
        area->setParent(&top);
        area->move(10, 10);
        if (cover == "over")
            area->cover->show();
        else if (cover == "beside")
            area->cover->setGeometry(0, 60, 20, 20), area->cover->show();
        else if (cover == "beneath")
            area->cover->lower(), area->cover->show();
        else if (cover == "up")
            (new QWidget(&top))->setGeometry(50, 30, 10, 10); // shown with its parent
        top.show();
        if (!QTest::qWaitForWindowExposed(&top))
            QSKIP("no window on this display");
        Yuv const grey{128, 128, 128};
        area->surface->Paint(Uniform(64, 32, grey));
        QTRY_VERIFY(!area->surface->drawn.isEmpty());
        QCOMPARE(area->surface->DrawsDirectly(), direct);
    }

    // The picture on the display, drawn straight into the native window and through the widget
    // while something lies over it; the covering widget shows over the picture.
    void coverComesAndGoes() {
        Area area(QSize(96, 64));
        area.show();
        if (!QTest::qWaitForWindowExposed(&area))
            QSKIP("no window on this display");
        Yuv const quads[4] = {{90, 100, 200}, {70, 190, 110}, {200, 60, 60}, {128, 128, 128}};
        Recorder *surface = area.surface;
        QPoint const centres[4] = {{24, 16}, {72, 16}, {24, 48}, {72, 48}};
        auto pictureShown = [&] {
            for (int q = 0; q < 4; ++q)
                if (!Near(OnScreen(surface, centres[q]), Expected(quads[q])))
                    return false;
            return true;
        };
        surface->Paint(MakeFrame(96, 64, quads));
        QTRY_VERIFY(!surface->drawn.isEmpty());
        if (!surface->DrawsDirectly())
            QSKIP("no OpenGL drawing in a native window on this display");
        QTRY_VERIFY2(pictureShown(), qPrintable(OnScreen(surface, centres[0]).name()));

        // Paused: no picture comes, yet the cover shows at once over the picture.
        area.cover->show();
        QVERIFY(!surface->DrawsDirectly());
        QTRY_VERIFY(OnScreen(surface, QPoint(48, 5)) == QColor(Qt::red));
        QTRY_VERIFY(pictureShown());

        // A picture that comes while covered is drawn through the widget.
        Yuv const white{255, 128, 128};
        surface->Paint(Uniform(96, 64, white));
        QTRY_VERIFY(OnScreen(surface, QPoint(48, 40)) == QColor(Qt::white));
        QVERIFY(OnScreen(surface, QPoint(48, 5)) == QColor(Qt::red));

        area.cover->hide();
        QVERIFY(surface->DrawsDirectly());
        QTRY_VERIFY(OnScreen(surface, QPoint(48, 5)) == QColor(Qt::white));
    }

    // The native window takes no input: a click on the picture reaches the widgets beneath.
    void clicksGoThrough() {
        QString const xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed");
        Area area(QSize(96, 64));
        area.show();
        if (!QTest::qWaitForWindowExposed(&area))
            QSKIP("no window on this display");
        Yuv const grey{128, 128, 128};
        area.surface->Paint(Uniform(96, 64, grey));
        QTRY_VERIFY(!area.surface->drawn.isEmpty());
        if (!area.surface->DrawsDirectly())
            QSKIP("no OpenGL drawing in a native window on this display");
        QPoint const at = area.surface->mapToGlobal(QPoint(48, 32));
        QCOMPARE(QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(at.x()),
                                             QString::number(at.y()), QStringLiteral("click"),
                                             QStringLiteral("1")}),
                 0);
        QTRY_COMPARE(area.presses, 1);
    }

    void textureSizes() {
        if (!Open(QSize(64, 36)))
            QSKIP("no OpenGL context on this display");
        if (m_surface->context()->isOpenGLES())
            QSKIP("OpenGL ES cannot report texture sizes");
        Yuv const grey{128, 128, 128};
        AVFrame *frame = Uniform(1280, 720, grey, 32);
        QCOMPARE(frame->linesize[0], 1280);
        QCOMPARE(frame->linesize[1], 640);
        QCOMPARE(frame->linesize[2], 640);
        m_surface->Paint(frame);
        m_surface->grabFramebuffer();
        m_surface->makeCurrent();
        auto *gl = m_surface->context()->extraFunctions();
        QSize const expected[3] = {{1280, 720}, {640, 360}, {640, 360}};
        for (int plane = 0; plane < 3; ++plane) {
            GLint w = 0, h = 0;
            gl->glBindTexture(GL_TEXTURE_2D, m_surface->Texture(plane));
            gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            QCOMPARE(QSize(w, h), expected[plane]);
        }
        m_surface->doneCurrent();
    }

    void showDropsFrameAndDrawsBlack() {
        if (!Open(QSize(64, 32)))
            QSKIP("no OpenGL context on this display");
        Yuv const white{255, 128, 128};
        AVFrame *frame = Uniform(64, 32, white);
        m_surface->Paint(frame);
        m_surface->Show(0, 0);
        QVERIFY(m_surface->isHidden());
        QCOMPARE(m_surface->Frame(), frame);
        m_surface->Show(64, 32);
        QVERIFY(m_surface->isVisible());
        QVERIFY(!m_surface->Frame());
        QImage const image = m_surface->grabFramebuffer();
        QCOMPARE(qRed(image.pixel(32, 16)), 0);
        QCOMPARE(qGreen(image.pixel(32, 16)), 0);
    }
};

KORVANE_TEST_MAIN(tst_MVideoG)
#include "tst_MVideoG.moc"
