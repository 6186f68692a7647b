#include "app/WSide.h"

#include <QVBoxLayout>

#include "app/Configs.h"

WSide::WSide(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("side"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setFixedWidth(kWidthPx);
    setMinimumHeight(0);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The window itself stays left to right; the panes follow the interface language.
    setLayoutDirection(CONFS && CONFS->ltr ? Qt::LeftToRight : Qt::RightToLeft);
}

void WSide::Add(QWidget *pane) {
    pane->hide();
    m_layout->addWidget(pane);
    if (!m_home)
        m_home = pane;
}

void WSide::Init() {}

void WSide::Home() {
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget *pane = m_layout->itemAt(i)->widget())
            pane->setVisible(pane == m_home);
}
