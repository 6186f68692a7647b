// Volume control: a mute button whose icon shows one or two sound waves by volume, unfolding
// into a volume slider while the mouse is over it. User-interface thread only.
#pragma once

#include <QByteArray>
#include <QWidget>

class BButton;
class WSlider;

class WGain : public QWidget {
    Q_OBJECT
public:
    explicit WGain(QWidget *parent = nullptr);

    WSlider *Slider() const { return m_slider; }
    BButton *Mute() const { return m_mute; }

    // The volume icon's SVG with the wave opacities for a volume of 0..100: the inner wave
    // ("opacity: 1;") fades in over 0..50, the outer one ("opacity: 0;") over 50..100.
    static QByteArray Waves(QByteArray const &svg, int volume);

    void Toggle();
    void Change(int volume);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QByteArray m_svg;
    BButton *m_mute;
    WSlider *m_slider;
};
