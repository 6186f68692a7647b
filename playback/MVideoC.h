// Raster video surface: paints RGB32 frames that the filter graph has already scaled to the
// surface's device-pixel size. User-interface thread only.
#pragma once

#include <QRect>
#include <QWidget>

#include "playback/MVideo.h"

class MVideoC : public QWidget, public MVideo {
    Q_OBJECT
public:
    explicit MVideoC(QWidget *parent = nullptr);

    void Size(QPoint const &pos, QSize const &size) override;
    void Show(int width, int height) override;
    void Paint(AVFrame *frame) override;
    void Release() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_target;
};
