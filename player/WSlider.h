// Flat slider that draws a played range, a buffered range and one- or two-pixel gaps at chapter
// starts, refuses to seek into the part not downloaded yet and names chapters in tooltips.
// User-interface thread only.
#pragma once

#include <QColor>
#include <QSlider>

#include "player/Chapter.h"

class WSlider : public QSlider {
    Q_OBJECT
public:
    WSlider(int minimum, int maximum, int value);

    // Fraction 0..1 of the range that may be played; the rest is drawn as not downloaded.
    // The caller repaints.
    void SetBuffered(double fraction) { m_buffered = fraction; }
    double Buffered() const { return m_buffered; }
    // The chapter list stays owned by the media item; null means no chapters.
    void SetChapters(Chapters const *chapters) { m_chapters = chapters; }
    Chapters const *ChapterList() const { return m_chapters; }

    // Index of the chapter shown as tooltip at widget x, or -1.
    int ChapterAt(int x) const;

    static QColor const kBase;
    static QColor const kBuffered;
    static QColor const kPlayed;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Chapters const *m_chapters = nullptr;
    double m_buffered = 1.0;
};
