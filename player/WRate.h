// Speed control: a label with the tempo that unfolds into a speed slider (steps 0..35, that is
// 0.5x..4.0x) while the mouse is over it. User-interface thread only.
#pragma once

#include <QWidget>

class QLabel;
class WSlider;

class WRate : public QWidget {
    Q_OBJECT
public:
    explicit WRate(QWidget *parent = nullptr);

    WSlider *Slider() const { return m_slider; }
    QLabel *Label() const { return m_label; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    WSlider *m_slider;
    QLabel *m_label;
};
