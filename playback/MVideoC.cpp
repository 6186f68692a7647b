#include "playback/MVideoC.h"

#include <QImage>
#include <QPainter>

extern "C" {
#include <libavutil/frame.h>
}

MVideoC::MVideoC(QWidget *parent) : QWidget(parent) {}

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

void MVideoC::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    QRect const target(m_target.x(), m_target.y(), m_target.right() - m_target.x() + 1,
                       m_target.bottom() - m_target.y() + 1);
    if (!m_frame) {
        painter.fillRect(target, Qt::black);
        return;
    }
    // Wraps the frame's pixels without a copy; the frame outlives the painter.
    QImage const image(m_frame->data[0], m_frame->width, m_frame->height, m_frame->linesize[0],
                       QImage::Format_RGB32);
    painter.drawImage(target, image);
}
