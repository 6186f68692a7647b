#include "app/WSide.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "app/Configs.h"
#include "library/SCourses.h"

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
            pane->hide();
    SCourses *list = Courses();
    if (!list)
        return;
    // The rows are rebuilt, so the closed search's empty query need not be applied.
    list->CloseSearch();
    if (!list->Load())
        return;
    list->show();
    QCoreApplication::processEvents();
    list->setEnabled(true); // opening a course disables the list
}

SCourses *WSide::Courses() const {
    return qobject_cast<SCourses *>(m_home);
}
