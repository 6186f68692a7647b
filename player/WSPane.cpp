/*
 * Puts a delayed search on top of the pane's frame. An edit hides the list, shows the spinner and
 * starts a single-shot timer; when it fires, the lower-cased text goes to the subclass's Search
 * and the list returns. The title row and the search bar take turns in the header. Closing applies
 * an empty query first, then resets the field and the header.
 */
#include "player/WSPane.h"

#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "player/BButton.h"
#include "player/WLoad.h"

namespace {
constexpr int kSpinnerArcPx = 50;
constexpr int kSpinnerPenPx = 8;
constexpr int kSpinnerTextPx = 22;

// Static, because the spinner is given a pointer: the colour must outlive every pane.
QColor *SpinnerColour() {
    static QColor colour(QStringLiteral("#61D"));
    return &colour;
}
} // namespace

WSPane::WSPane(QWidget *parent) : WPane(parent) {
    m_spinner = new WLoad(nullptr, kSpinnerArcPx, kSpinnerPenPx, kSpinnerTextPx, SpinnerColour());
    // Lifts any maximum size, so that the layout can stretch the spinner over the list's room.
    m_spinner->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_main->addWidget(m_spinner, 1);

    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("search"));
    m_bar->hide();
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit;
    m_closeButton = new BButton(HeadIcon(QStringLiteral("close")), tr("Close Search"),
                                kButtonIconPx, kButtonPx);
    bar->addWidget(m_edit);
    bar->addWidget(m_closeButton);
    m_head->addWidget(m_bar);

    // Queries are mostly typed in right-to-left scripts.
    QKeyEvent direction(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier);
    QApplication::sendEvent(m_edit, &direction);
    m_edit->setPlaceholderText(tr("Search"));

    m_searchButton =
        new BButton(HeadIcon(QStringLiteral("search")), tr("Search"), kButtonIconPx, kButtonPx);
    m_titleLayout->addWidget(m_searchButton);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);

    connect(m_searchButton, &QPushButton::clicked, this, &WSPane::OpenSearch);
    // textEdited reports only the user's edits, so clearing the field in CloseSearch starts no new
    // wait.
    connect(m_edit, &QLineEdit::textEdited, this, &WSPane::Edited);
    connect(m_timer, &QTimer::timeout, this, &WSPane::Expired);
    connect(m_closeButton, &QPushButton::clicked, this, &WSPane::Close);
}

void WSPane::OpenSearch() {
    m_edit->setFocus();
    m_bar->show();
    m_titleRow->hide();
}

void WSPane::Edited() {
    m_scroll->hide();
    m_spinner->Show(0);
    // Starting a running timer restarts it: with 1500 ms, keystrokes at 0 and 1000 ms give one
    // search at 2500 ms.
    m_timer->start(m_delayMs);
}

void WSPane::Expired() {
    // Filters while the list is still hidden.
    Search(m_edit->text().toLower());
    m_spinner->Show(1);
    m_scroll->show();
}

void WSPane::Close() {
    Search(QString());
    CloseSearch();
}

void WSPane::CloseSearch() {
    // A query still waiting would run after the field was emptied and leave the list under the
    // spinner until then: drop it and bring the list back.
    if (m_timer->isActive()) {
        m_timer->stop();
        m_spinner->Show(1);
        m_scroll->show();
    }
    m_edit->clear();
    m_titleRow->show();
    m_bar->hide();
}

#include "moc_WSPane.cpp"
