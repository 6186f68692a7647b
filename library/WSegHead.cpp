/*
 * Draws a segment's name and arrow and reports left releases through Clicked; it keeps no folded
 * state, so the owner must call Expand after each change, and once at the start, since the arrow
 * has no picture until then.
 */
#include "library/WSegHead.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "core/Icon.h"
#include "player/LElide.h"
#include "player/WPane.h"

WSegHead::WSegHead(QString const &name) {
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 0);
    layout->setSpacing(0);
    // A long name gives way to the arrow, cut with an ellipsis.
    auto *label = new LElide(WPane::kElidePx);
    label->setObjectName(QStringLiteral("name"));
    label->SetFullText(WPane::DirMark() + name);
    m_name = label;
    // The tooltip carries the whole name, for when the label cuts it.
    m_name->setToolTip(name);

    layout->addWidget(m_name);
    layout->addStretch();
    m_arrow = new QLabel;
    // The segment dims the arrow through this effect while folding is blocked.
    m_opacity = new QGraphicsOpacityEffect(m_arrow);
    m_opacity->setOpacity(1.0);
    m_arrow->setGraphicsEffect(m_opacity);
    layout->addWidget(m_arrow);
}

void WSegHead::Expand(bool expanded) {
    m_arrow->setPixmap(Icon::Icons.value(expanded ? QStringLiteral("db") : QStringLiteral("ub")));
}

void WSegHead::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_clickable || event->button() != Qt::LeftButton)
        return;
    emit Clicked();
}

#include "moc_WSegHead.cpp"
