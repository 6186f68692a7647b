/*
 * Checks how MVideoC draws RGB32 frames: unscaled, scaled to its rectangle, and black when it has
 * none. Every test starts with a new surface that is already sized, shown and exposed. Frames come
 * from MakeFrame and pass to the surface through Paint; the tests never free them, and compare the
 * pointer from Frame() to see whether one is still held.
 */
#include <QApplication>

#include "common/TestSupport.h"
#include "playback/MVideoC.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {
constexpr int kW = 70; // 280 bytes per row, so the buffer's rows carry padding
constexpr int kH = 50;

// The right half adds 1 to the index and the lower half adds 2: (40, 30) gives 1 + 2 = 3, the
// yellow. qRgb sets alpha to 255, so the values compare directly with pixels of an opaque image.
QRgb Quadrant(int x, int y) {
    static QRgb const colours[4] = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 255),
                                    qRgb(250, 250, 20)};
    return colours[(x >= kW / 2) + 2 * (y >= kH / 2)];
}

// An RGB32 frame as the filter graph delivers it; the row padding is filled with magenta so a
// wrong stride shows.
AVFrame *MakeFrame() {
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = kW;
    frame->height = kH;
    // Format, width and height must be set before this call, which sizes the buffer from them.
    // Rows are aligned to 64 bytes, so 280 bytes of pixels take at least 320.
    if (av_frame_get_buffer(frame, 64) < 0)
        qFatal("no frame buffer");
    for (int y = 0; y < kH; ++y) {
        auto *row = reinterpret_cast<quint32 *>(frame->data[0] + y * frame->linesize[0]);
        // Runs over the whole row, padding included, not just the kW visible pixels.
        for (int x = 0; x < frame->linesize[0] / 4; ++x)
            row[x] = x < kW ? Quadrant(x, y) : 0xffff00ff;
    }
    return frame;
}
} // namespace

class tst_MVideoC : public QObject {
    Q_OBJECT

    std::unique_ptr<MVideoC> m_surface;

private slots:
    void init() {
        m_surface = std::make_unique<MVideoC>();
        m_surface->Size(QPoint(0, 0), QSize(kW, kH));
        m_surface->Show(kW, kH);
        QVERIFY(QTest::qWaitForWindowExposed(m_surface.get()));
    }

    void paintsFrameOneToOne() {
        AVFrame *frame = MakeFrame();
        // Without padding a wrong stride would go unnoticed, so the test makes sure there is some.
        QVERIFY(frame->linesize[0] > kW * 4);
        m_surface->Paint(frame);
        QCOMPARE(m_surface->Frame(), frame);
        QImage const image = m_surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(kW, kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (image.pixel(x, y) != Quadrant(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(image.pixel(x, y), 8, 16)));
    }

    void scalesIntoItsRectangle() {
        // Only the rectangle doubles; the frame stays 70 x 50. The points below lie 10 pixels in
        // from the corners, far from where the colours meet, so smoothing there cannot change
        // them. (130, 90) maps back to (65, 45), the yellow quadrant.
        m_surface->Size(QPoint(5, 7), QSize(2 * kW, 2 * kH));
        QCOMPARE(m_surface->pos(), QPoint(5, 7));
        m_surface->Paint(MakeFrame());
        QImage const image = m_surface->grab().toImage();
        QCOMPARE(image.size(), QSize(2 * kW, 2 * kH));
        for (QPoint p : {QPoint(10, 10), QPoint(2 * kW - 10, 10), QPoint(10, 2 * kH - 10),
                         QPoint(2 * kW - 10, 2 * kH - 10)})
            QCOMPARE(image.pixel(p), Quadrant(p.x() / 2, p.y() / 2));
    }

    void showKeepsOrDropsTheFrame() {
        AVFrame *frame = MakeFrame();
        m_surface->Paint(frame);
        // Hiding keeps the picture for a later return.
        m_surface->Show(0, 0);
        QVERIFY(m_surface->isHidden());
        QCOMPARE(m_surface->Frame(), frame);
        // A new item drops it: black until its first frame.
        m_surface->Show(1920, 1080);
        QVERIFY(m_surface->isVisible());
        QVERIFY(!m_surface->Frame());
        QCOMPARE(m_surface->Picture(), QSize(1920, 1080));
        QImage const image = m_surface->grab().toImage();
        // The surface still measures 70 x 50, since Show changed the picture size and not the
        // rectangle; these are points at two opposite corners.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::black));
        QCOMPARE(image.pixelColor(kW - 1, kH - 1), QColor(Qt::black));
    }

    void negativeWidthHides() {
        // init() left the surface visible, so this call is what hides it.
        m_surface->Show(-1, 0);
        QVERIFY(m_surface->isHidden());
    }

    void replacingFreesThePrevious() {
        // Each frame is freed when the next arrives (the sanitizer build catches a leak).
        for (int i = 0; i < 5; ++i)
            m_surface->Paint(MakeFrame());
        // A null frame releases the fifth one and leaves the surface with none.
        m_surface->Paint(nullptr);
        QVERIFY(!m_surface->Frame());
    }
};

KORVANE_TEST_MAIN(tst_MVideoC)
#include "tst_MVideoC.moc"
