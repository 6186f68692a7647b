#include "library/WSegment.h"

#include <QLabel>
#include <QVBoxLayout>

#include "library/WContent.h"
#include "library/WSegHead.h"

WSegment::WSegment(QString const &name, QString const &desc, QWidget *parent)
    : WSearch(parent), m_name(name), m_desc(desc) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_head = new WSegHead(this, name);
    layout->addWidget(m_head);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 7, 0, 7);
    m_bodyLayout->setSpacing(0);
    if (HasText(desc)) {
        m_descLabel = WSearch::MakeDesc(desc, QString(), QMargins(15, 0, 15, 7));
        m_bodyLayout->addWidget(m_descLabel);
    }
    layout->addWidget(m_body);
    m_body->hide();
    m_head->Expand(false);
}

void WSegment::SetExpanded(bool expanded) {
    m_expanded = expanded;
    if (expanded)
        for (QObject *child : m_body->children())
            if (auto *row = qobject_cast<WContent *>(child))
                row->Populate();
    m_body->setVisible(expanded);
    m_head->Expand(expanded);
}

bool WSegment::Search(QString const &query) {
    bool any = false;
    for (QObject *child : m_body->children())
        if (auto *row = qobject_cast<WSearch *>(child))
            any = row->Search(query) || any;
    bool const visible = any || query.isEmpty() || m_name.contains(query) || m_desc.contains(query);
    setVisible(visible);
    return visible;
}

#include "moc_WSegment.cpp"
