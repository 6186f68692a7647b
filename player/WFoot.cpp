#include "player/WFoot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/Configs.h"
#include "player/BButton.h"
#include "player/LElide.h"
#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

namespace {
constexpr int kHeightPx = 125;
constexpr int kElidePx = 300;
// The interface's direction mark leads the text, so that its ellipsis stands at the end of the
// interface's reading direction, as in the sidebar's rows.
QString DirMark() {
    return QString(QChar(CONFS && CONFS->ltr ? 0x200E : 0x200F));
}

// Styles the label first, so the text is cut with the font it is shown in.
void SetElided(LElide *label, QString const &text, QString const &style) {
    label->setStyleSheet(style);
    label->SetFullText(DirMark() + text);
}
} // namespace

WFoot::WFoot(QWidget *parent)
    : QFrame(parent), m_playIcon(QStringLiteral(":/img/play.svg")),
      m_pauseIcon(QStringLiteral(":/img/pause.svg")) {
    setFixedHeight(kHeightPx);
    setStyleSheet(QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                 "stop: 0 rgba(0, 0, 0, 0), stop: 1 rgba(0, 0, 0, 0.8));}"));

    m_time = new LTime;
    // Cut to 300 px, or to less where the bar leaves less room beside the time.
    m_title = new LElide(kElidePx);
    m_chapter = new LElide(kElidePx);
    m_chapter->hide();
    auto *names = new QVBoxLayout;
    names->addWidget(m_title);
    names->addWidget(m_chapter);
    auto *info = new QHBoxLayout;
    info->setContentsMargins(10, 0, 10, 5);
    info->addWidget(m_time, 0, Qt::AlignBottom);
    info->addLayout(names);

    m_seek = new WSlider(0, 0, 0);
    m_seek->SetBuffered(0);
    m_seek->setTracking(false); // a seek only when the user lets go
    connect(m_seek, &QSlider::sliderPressed, this, [this] { m_dragging = true; });
    connect(m_seek, &QSlider::sliderReleased, this, [this] { m_dragging = false; });

    m_play = new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 0, 14);
    m_gain = new WGain;
    m_rate = new WRate;
    m_side = new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 0, 14);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_play);
    buttons->addWidget(m_gain);
    buttons->addStretch();
    buttons->addWidget(m_rate);
    buttons->addSpacing(5);
    buttons->addWidget(m_side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addLayout(info);
    layout->addWidget(m_seek);
    layout->addLayout(buttons);
}

void WFoot::Load(QString const &name, int duration, Chapters const *chapters) {
    {
        QSignalBlocker const block(m_seek);
        m_seek->setMaximum(duration);
        m_seek->setValue(0);
        m_seek->SetBuffered(0);
        m_seek->SetChapters(chapters);
    }
    m_seek->update();
    m_chapters = chapters;
    m_shown = nullptr;
    SetElided(m_title, name, QStringLiteral("font-size: 17px; font-weight: bold"));
    m_chapter->hide();
    m_time->SetDuration(duration);
}

void WFoot::Playing(int position) {
    if (!m_dragging) {
        // A position report must never come back as a seek.
        QSignalBlocker const block(m_seek);
        m_seek->setValue(position);
    }
    m_time->Playing(position);

    Chapter const *found = nullptr;
    if (m_chapters) {
        for (Chapter const &chapter : *m_chapters) {
            if (chapter.time > position)
                break;
            found = &chapter;
        }
    }
    if (!found) {
        m_chapter->hide();
        m_shown = nullptr;
        return;
    }
    if (found == m_shown)
        return;
    SetElided(m_chapter, found->name, QStringLiteral("font-size: 13px; font-weight: bold"));
    m_chapter->show();
    m_shown = found;
}

void WFoot::SetPlaying(bool playing) {
    m_play->setIcon(playing ? m_pauseIcon : m_playIcon);
}

#include "moc_WFoot.cpp"
