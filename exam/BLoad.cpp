/*
 * Puts a spinner and a text side by side in a clickable frame; SetLoading turns the spinner and,
 * through m_loading, silences Clicked until the wait is over.
 */
#include "exam/BLoad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "player/WLoad.h"

namespace {
constexpr int kArcPx = 12;
constexpr int kPenPx = 2;
constexpr int kNoPercent = 0; // the spinner shows no percentage here
} // namespace

BLoad::BLoad(QString const &text, QWidget *parent) : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 7);
    layout->setSpacing(6);
    m_spinner = new WLoad(this, kArcPx, kPenPx, kNoPercent, &m_colour);
    m_label = new QLabel(text, this);
    layout->addStretch();
    layout->addWidget(m_spinner);
    layout->addWidget(m_label);
    layout->addStretch();
}

void BLoad::SetLoading(bool loading) {
    m_loading = loading;
    // Progress 0 turns the spinner without a number; 1 stops and hides it.
    m_spinner->Show(loading ? 0.0 : 1.0);
}

// A release over the text arrives here too, because a plain QLabel passes mouse events on to its
// parent.
void BLoad::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (!m_loading)
        emit Clicked();
}

#include "moc_BLoad.cpp"
