// Animated arc spinner with an optional percentage in its centre. User-interface thread only.
#pragma once

#include <QRect>
#include <QVariant>
#include <QWidget>

class QVariantAnimation;

class WLoad : public QWidget {
    Q_OBJECT
public:
    // d: arc diameter, p: pen width, f: percentage font size, all in pixels. The colour is
    // owned by the caller and must outlive the spinner.
    WLoad(QWidget *parent, int d, int p, int f, QColor *colour);

    // Optional background filled behind the arc; null (the default) leaves it transparent.
    void SetBackground(QColor *background) { m_background = background; }

    // progress < 1 shows and animates the spinner, above 0 also with the percentage;
    // progress >= 1 stops and hides it.
    void Show(double progress);
    void Animate(QVariant const &value);

    double Progress() const { return m_progress; }
    bool Animating() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_d;
    int m_p;
    int m_f;
    QColor *m_colour;
    QColor *m_background = nullptr;
    double m_progress = 0;
    double m_phase = 0;
    QVariantAnimation *m_animation;
    QRect m_update;
};
