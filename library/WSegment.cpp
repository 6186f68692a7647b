/*
 * Folds, filters and pins a course segment. The head's click and a row's Marked signal both lead
 * to SetExpanded, which keeps the flag, the body and the arrow in step. Rows are found as children
 * of the body, so Add is what makes them reachable for filling and searching.
 */
#include "library/WSegment.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

#include "library/WContent.h"
#include "library/WSegHead.h"

namespace {
constexpr double kHeldArrowOpacity = 0.3;
// Not 1.0: the arrow keeps being drawn through its effect.
constexpr double kFreeArrowOpacity = 0.999;
} // namespace

WSegment::WSegment(CourseDoc::Segment const &segment, QWidget *parent)
    : WSearch(parent), m_value(segment) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_head = new WSegHead(segment.name);
    connect(m_head, &WSegHead::Clicked, this, [this] { SetExpanded(!m_expanded); });
    layout->addWidget(m_head);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 7, 0, 7);
    m_bodyLayout->setSpacing(0);
    if (HasText(segment.desc)) {
        m_descLabel = WSearch::MakeDesc(segment.desc, QString(), QMargins(15, 0, 15, 7));
        m_bodyLayout->addWidget(m_descLabel);
    }
    layout->addWidget(m_body);
    m_body->hide();
    m_head->Expand(false);
}

void WSegment::SetExpanded(bool expanded) {
    m_expanded = expanded;
    // Rows are filled before the body shows, and again on every unfolding; the cast passes over
    // the layout and the description label.
    if (expanded)
        for (QObject *child : m_body->children())
            if (auto *row = qobject_cast<WContent *>(child))
                row->Populate();
    m_body->setVisible(expanded);
    m_head->Expand(expanded);
}

void WSegment::Add(WContent *row) {
    m_bodyLayout->addWidget(row);
    connect(row, &WContent::Marked, this, &WSegment::Hold);
}

void WSegment::Hold(bool current) {
    m_head->SetClickable(!current);
    m_head->ArrowOpacity()->setOpacity(current ? kHeldArrowOpacity : kFreeArrowOpacity);
    m_holdsCurrent = current;
    // Losing the current row frees the head but leaves the segment open.
    if (current)
        SetExpanded(true);
}

bool WSegment::Search(QString const &query) {
    bool any = false;
    // The row's Search stands before "any" in the test: the other way round, the first match would
    // keep later rows from being shown or hidden.
    for (QObject *child : m_body->children())
        if (auto *row = qobject_cast<WSearch *>(child))
            any = row->Search(query) || any;
    bool const visible = any || CourseDoc::Matches(m_value, query);
    setVisible(visible);
    return visible;
}

#include "moc_WSegment.cpp"
