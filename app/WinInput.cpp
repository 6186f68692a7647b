// The main window's events: keys, the mouse on the window and on the player area, the timer,
// focus, window state and close.
#include "app/Win.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "core/Configs.h"
#include "playback/Decoder.h"
#include "playback/Player.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

namespace {
void Nudge(QSlider *slider, int steps) {
    slider->setValue(slider->value() + steps);
}
} // namespace

bool Win::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Input that comes while the constructor lets events run finds no bars and no decoder:
        // it is taken and dropped.
        return !m_complete || Key(static_cast<QKeyEvent *>(event)->key());
    case QEvent::MouseButtonRelease:
        if (!m_complete)
            return true;
        switch (static_cast<QMouseEvent *>(event)->button()) {
        case Qt::BackButton:
            Step(-kSeekStepSec);
            return true;
        case Qt::ForwardButton:
            Step(kSeekStepSec);
            return true;
        default:
            return false;
        }
    case QEvent::Timer:
        // Qt may take a window that was minimised and shown again for unmapped; it is not.
        setAttribute(Qt::WA_Mapped);
        if (m_playing)
            m_main->Controls(false);
        return true;
    case QEvent::WindowDeactivate:
    case QEvent::WindowActivate:
        if (CONFS->ppause && m_decoder)
            Focus(event->type() == QEvent::WindowActivate);
        break;
    case QEvent::WindowStateChange:
        WindowState();
        break;
    case QEvent::Resize:
        if (m_grid) // not before the constructor has built the layout
            Resize();
        break;
    case QEvent::Close:
        Close(event);
        return true;
    default:
        break;
    }
    return QFrame::event(event);
}

bool Win::Key(int key) {
    m_main->Controls(true);
    WFoot *foot = m_main->Foot();
    switch (key) {
    case Qt::Key_Escape:
        if (isFullScreen())
            showNormal();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ToggleFullScreen();
        return true;
    case Qt::Key_Left:
        Step(-kSeekStepSec);
        return true;
    case Qt::Key_Right:
        Step(kSeekStepSec);
        return true;
    case Qt::Key_Up:
        Nudge(foot->Gain()->Slider(), 1);
        return true;
    case Qt::Key_Down:
        Nudge(foot->Gain()->Slider(), -1);
        return true;
    case Qt::Key_BracketLeft:
        Nudge(foot->Rate()->Slider(), -1);
        return true;
    case Qt::Key_BracketRight:
        Nudge(foot->Rate()->Slider(), 1);
        return true;
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
        TogglePlay();
        return true;
    default:
        return false; // not ours, and not passed on
    }
}

bool Win::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_main)
        return PlayerEvent(event);
    return QFrame::eventFilter(watched, event);
}

// The player area: drag to move, double-click to play or pause, middle click for full screen,
// wheel for volume, hover for the bars. A resize passes on after telling the decoder.
bool Win::PlayerEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragging = mouse->button() == Qt::LeftButton && !isFullScreen();
        if (m_dragging)
            m_dragOrigin = mouse->globalPos();
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
            ToggleFullScreen();
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            TogglePlay();
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            QPoint const global = static_cast<QMouseEvent *>(event)->globalPos();
            move(pos() + global - m_dragOrigin);
            m_dragOrigin = global;
        }
        return true;
    case QEvent::Wheel:
        Nudge(m_main->Foot()->Gain()->Slider(),
              static_cast<QWheelEvent *>(event)->angleDelta().y() >= 1 ? 1 : -1);
        return true;
    case QEvent::HoverMove:
        m_main->Controls(true);
        return true;
    case QEvent::Resize:
        OutputSize();
        return false;
    default:
        return false;
    }
}

// Pause on focus loss; focus back resumes, also an item the learner had paused.
void Win::Focus(bool active) {
    m_main->Controls(true);
    Player *player = m_decoder->player();
    if (!active) {
        if (!m_decoder->Stopped() && player->Running())
            player->SetPlaying(false);
        SetPlaying(false);
    } else if (!m_decoder->Stopped()) {
        player->SetPlaying(true);
        SetPlaying(true);
    }
}

void Win::Close(QEvent *event) {
    event->ignore();
    if (!m_complete) {
        m_closeAsked = true; // handled by the complete window
        return;
    }
    if (ExamActive())
        return;
    hide();
    QCoreApplication::processEvents();
    Stop(true, true);
    CONFS->Update(QStringLiteral("prate"), int(CONFS->prate));
    CONFS->Update(QStringLiteral("pgain"), int(CONFS->pgain));
    QCoreApplication::quit();
}

bool Win::nativeEvent(QByteArray const &eventType, void *message, long *result) {
    return QFrame::nativeEvent(eventType, message, result);
}
