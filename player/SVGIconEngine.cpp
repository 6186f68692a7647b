/*
 * Parses the SVG bytes anew at each paint and renders them into the rectangle asked for; pixmap
 * runs the same paint on a transparent image. Mode and state change nothing in the drawing.
 */
#include "player/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(QByteArray const &svg) : m_svg(svg) {}

SVGIconEngine::~SVGIconEngine() = default;

void SVGIconEngine::paint(QPainter *painter, QRect const &rect, QIcon::Mode, QIcon::State) {
    QSvgRenderer renderer(m_svg);
    renderer.render(painter, QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
}

QPixmap SVGIconEngine::pixmap(QSize const &size, QIcon::Mode mode, QIcon::State state) {
    // Rendered at the requested size, so QIcon asks for device pixels and stays sharp at 2x.
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, which would show wherever the SVG draws nothing.
    image.fill(Qt::transparent);
    QPixmap result = QPixmap::fromImage(image, Qt::NoFormatConversion);
    QPainter painter(&result);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return result;
}

QIconEngine *SVGIconEngine::clone() const { return new SVGIconEngine(m_svg); }
