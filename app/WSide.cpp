#include "app/WSide.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Configs.h"
#include "downloads/SDownloads.h"
#include "library/SCourses.h"
#include "player/BButton.h"
#include "settings/SSettings.h"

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

void WSide::Init() {
    // The download list and its worker live for the whole run. Added without becoming the home
    // pane, which stays the course list's.
    m_downloads = new SDownloads;
    m_downloads->hide();
    m_layout->addWidget(m_downloads);
    connect(m_downloads->Back(), &QPushButton::clicked, this, &WSide::Home);
    // The settings page hands the stored night-download hours to the queue, which starts the
    // schedule.
    auto *settings = new SSettings(m_downloads);
    connect(settings->Back(), &QPushButton::clicked, this, &WSide::Home);
    SetSettings(settings);
    if (SCourses *list = Courses()) {
        connect(list->DownloadsButton(), &QPushButton::clicked, this, &WSide::Download);
        connect(list->SettingsButton(), &QPushButton::clicked, this, &WSide::Setting);
    }
}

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

void WSide::Show(QWidget *pane) {
    emit Clearing();
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget *other = m_layout->itemAt(i)->widget())
            other->setVisible(other == pane);
}

void WSide::Download() {
    if (m_downloads)
        Show(m_downloads);
}

void WSide::Setting() {
    if (m_settings)
        Show(m_settings);
}

void WSide::SetSettings(QWidget *settings) {
    m_settings = settings;
    settings->hide();
    m_layout->addWidget(settings);
}

#include "moc_WSide.cpp"
