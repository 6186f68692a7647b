#include "playback/MVideoC.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

extern "C" {
#include <libavutil/frame.h>
}

MVideoC::MVideoC(QWidget *parent) : QWidget(parent) {
    // paintEvent covers every pixel (picture or black), so Qt need not first fill the area with
    // the parent's background: at 1920 x 1080 that fill cost as much as the picture copy.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MVideoC::Size(QPoint const &pos, QSize const &size) {
    move(pos);
    setFixedSize(size);
    m_target = QRect(QPoint(0, 0), size);
}

void MVideoC::Show(int width, int height) {
    setVisible(width > 0);
    if (width == 0)
        return;
    Paint(nullptr);
    m_picture = QSize(width, height);
}

void MVideoC::Paint(AVFrame *frame) {
    m_frame.reset(frame);
    repaint();
}

void MVideoC::Release() {
    m_frame.reset();
}

void MVideoC::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    QRect const target(m_target.x(), m_target.y(), m_target.right() - m_target.x() + 1,
                       m_target.bottom() - m_target.y() + 1);
    if (!target.contains(rect())) {
        // Only before the first Size or after a resize from elsewhere: the rest stays black.
        QRegion const rest = QRegion(rect()) - target;
        for (QRect const &r : rest)
            painter.fillRect(r, Qt::black);
    }
    if (!m_frame) {
        painter.fillRect(target, Qt::black);
        return;
    }
    // Wraps the frame's pixels without a copy; the frame outlives the painter.
    QImage const image(m_frame->data[0], m_frame->width, m_frame->height, m_frame->linesize[0],
                       QImage::Format_RGB32);
    // A picture the graph has already scaled to the surface is copied 1:1; only a picture of
    // another size (while a resize is on its way to the graph) goes through the scaler.
    if (image.size() == target.size())
        painter.drawImage(target.topLeft(), image);
    else
        painter.drawImage(target, image);
}

#include "moc_MVideoC.cpp"
