#include "player/LElide.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetricsF>
#include <QtMath>

LElide::LElide(int longestPx, QWidget *parent) : QLabel(parent), m_longestPx(longestPx) {}

void LElide::SetFullText(QString const &text) {
    m_full = text;
    m_shown = this->text();
    ensurePolished(); // cut with the font it is shown in
    Elide();
    updateGeometry();
}

QSize LElide::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize LElide::sizeHint() const {
    QMargins const margins = contentsMargins();
    // A text given through setText is the whole text from now on.
    QString const &full = text() != m_shown ? text() : m_full;
    // Rounded up: a room of the rounded-down width would cut the last letter.
    int const width =
        std::min(m_longestPx, qCeil(QFontMetricsF(font()).horizontalAdvance(full)));
    return QSize(width + margins.left() + margins.right() + 2 * margin(),
                 QLabel::sizeHint().height());
}

void LElide::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    Elide(true);
}

void LElide::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Elide();
}

void LElide::Elide(bool sized) {
    if (text() != m_shown) { // set through setText: that is the whole text now
        m_full = text();
        updateGeometry();
    }
    // A size given before the label was ever shown is not yet its room.
    int const room = !sized && testAttribute(Qt::WA_PendingResizeEvent)
                         ? m_longestPx
                         : std::min(m_longestPx, contentsRect().width());
    // Qt cuts at the logical end, where a right-to-left text ends on the left.
    m_shown = fontMetrics().elidedText(m_full, Qt::ElideRight, room);
    if (m_shown != text())
        setText(m_shown);
}

#include "moc_LElide.cpp"
