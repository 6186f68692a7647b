// Icon engine that renders SVG text held in memory, so an icon can be rebuilt from edited SVG
// without touching files. User-interface thread only.
#pragma once

#include <QByteArray>
#include <QIconEngine>

class SVGIconEngine : public QIconEngine {
public:
    explicit SVGIconEngine(QByteArray const &svg);
    ~SVGIconEngine() override;

    void paint(QPainter *painter, QRect const &rect, QIcon::Mode mode,
               QIcon::State state) override;
    QPixmap pixmap(QSize const &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

private:
    QByteArray m_svg;
};
