#include "player/LElide.h"

#include <algorithm>

#include <QEvent>

LElide::LElide(int longestPx, QWidget *parent) : QLabel(parent), m_longestPx(longestPx) {}

void LElide::SetFullText(QString const &text) {
    m_full = text;
    ensurePolished(); // cut with the font it is shown in
    Elide();
}

QSize LElide::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

void LElide::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    Elide();
}

void LElide::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Elide();
}

void LElide::Elide() {
    int const room = std::min(m_longestPx, contentsRect().width());
    QString const shown = fontMetrics().elidedText(m_full, Qt::ElideRight, room);
    if (shown != text())
        setText(shown);
}

#include "moc_LElide.cpp"
