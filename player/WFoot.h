// Bottom bar of the player area: title and chapter, time, seek slider, play button, volume and
// speed controls and the sidebar button. It shows state; the main window wires the intentions.
// User-interface thread only.
#pragma once

#include <QFrame>
#include <QIcon>

#include "player/Chapter.h"
#include "player/LElide.h"

class BButton;
class LTime;
class QLabel;
class WGain;
class WRate;
class WSlider;

class WFoot : public QFrame {
    Q_OBJECT
public:
    explicit WFoot(QWidget *parent = nullptr);

    // Prepares the bar for an item that has started: the slider's range, no buffered part,
    // the chapters (owned by the item), the title and the time format. Emits no seek.
    void Load(QString const &name, int duration, Chapters const *chapters);
    // A position report: slider (unless the user drags it), time label, chapter label.
    void Playing(int position);
    // The play button shows the pause icon while playing.
    void SetPlaying(bool playing);

    LTime *Time() const { return m_time; }
    LElide *Title() const { return m_title; }
    LElide *ChapterLabel() const { return m_chapter; }
    WSlider *Seek() const { return m_seek; }
    BButton *Play() const { return m_play; }
    WGain *Gain() const { return m_gain; }
    WRate *Rate() const { return m_rate; }
    BButton *Side() const { return m_side; }
    bool Dragging() const { return m_dragging; }

private:
    QIcon m_playIcon;
    QIcon m_pauseIcon;
    bool m_dragging = false;
    Chapters const *m_chapters = nullptr;
    Chapter const *m_shown = nullptr; // the chapter whose name the label shows

    LTime *m_time;
    LElide *m_title;
    LElide *m_chapter;
    WSlider *m_seek;
    BButton *m_play;
    WGain *m_gain;
    WRate *m_rate;
    BButton *m_side;
};
