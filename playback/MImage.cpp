/*
 * Paints a course picture sharp in the middle over a blurred, enlarged copy of itself. Show loads
 * the picture and blurs it once, keeping both pixmaps. paintEvent only scales them to the current
 * widget size, so a resize needs no new blur.
 */
#include "playback/MImage.h"

#include <QImage>
#include <QPainter>

#include "core/CourseFolder.h"

// Qt's own image blur (exported by QtWidgets, used by its blur effect).
QT_BEGIN_NAMESPACE
extern Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius,
                                          bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace {
// Measured in the picture's own pixels, before paintEvent scales the result.
constexpr qreal kBlurRadius = 60;
constexpr qreal kBlurOpacity = 0.8;
} // namespace

MImage::MImage(QWidget *parent) : QFrame(parent) {}

void MImage::Show(QString const &name) {
    // Names come from course documents: only a file right inside the folder is read.
    if (!CourseFolder::IsSafePictureName(name)) {
        hide();
        return;
    }
    m_picture = QPixmap(m_folder.absoluteFilePath(name));
    // A missing or undecodable file gives a null pixmap, whose width is 0.
    if (m_picture.width() == 0) {
        hide();
        return;
    }
    QImage source = m_picture.toImage();
    m_blurred = QPixmap(m_picture.size());
    m_blurred.fill(Qt::transparent);
    {
        QPainter painter(&m_blurred);
        qt_blurImage(&painter, source, kBlurRadius, false, false);
    }
    show();
}

// A square on the longer side covers the widget, and the overflow is clipped: 600x300 gives x -10,
// y -150, 610 by 620.
QRect MImage::BlurRect(QSize const &size) {
    int const w = size.width();
    int const h = size.height();
    int const m = qMax(w, h);
    return QRect((w - m) / 2 - m / 60, (h - m) / 2, m + m / 60, m + 2 * (m / 60));
}

// A centred square two thirds of the shorter side: 600x300 gives 200 by 200 at (200, 50).
QRect MImage::SharpRect(QSize const &size) {
    int const w = size.width();
    int const h = size.height();
    int const l = qMin(w, h);
    return QRect((w - l + l / 3) / 2, (h - l + l / 3) / 2, l - l / 3, l - l / 3);
}

void MImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.setOpacity(kBlurOpacity);
    painter.drawPixmap(BlurRect(size()), m_blurred);
    painter.setOpacity(1);
    painter.drawPixmap(SharpRect(size()), m_picture);
}

#include "moc_MImage.cpp"
