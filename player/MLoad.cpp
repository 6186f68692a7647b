/*
 * Stacks a spinner, a status line and a help button in a centred column and keeps the box around
 * them tall enough for the wrapped status. Progress fills and shows the overlay, and Stop ends it.
 * Both Progress and a resize run FitBox, because the height of the status depends on its text and
 * on the width.
 */
#include "player/MLoad.h"

#include <algorithm>

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "player/LWrap.h"
#include "player/WLoad.h"

namespace {
constexpr int kBoxWidthPx = 350;
constexpr int kBoxHeightPx = 210; // grows when the status line takes more lines than this holds
} // namespace

MLoad::MLoad(QWidget *parent) : QFrame(parent), m_colour(QStringLiteral("#e7d131")) {
    auto *box = new QWidget;
    m_box = box;
    box->setMaximumSize(kBoxWidthPx, kBoxHeightPx);
    // With the size hints ignored, the box takes the room the overlay has, up to its maximum size.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    // The spinner keeps the pointer and reads the colour at each paint.
    m_spinner = new WLoad(box, 80, 9, 14, &m_colour);
    // Wraps in the column, inside an address too: the error code and the server stay readable.
    m_status = new LWrap;
    m_status->setStyleSheet(QStringLiteral("font-size: 14px"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->hide();
    m_help = new QPushButton(tr("Network Help"));
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->hide();
    // The address is built at the click, so a later SetDomain still counts.
    connect(m_help, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(HelpUrl()); });

    auto *column = new QVBoxLayout(box);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    column->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(m_status);
    column->addWidget(m_help);
    column->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(box);
}

QUrl MLoad::HelpUrl() const {
    return QUrl(QStringLiteral("https://%1/player/").arg(m_domain));
}

void MLoad::Progress(double fraction, QString const &text) {
    m_shown = true;
    m_spinner->Show(fraction);
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    m_help->setVisible(!text.isEmpty());
    // Must follow the text and visibility changes, since hidden widgets take no height in the
    // column.
    FitBox();
    show();
}

void MLoad::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    FitBox();
}

void MLoad::FitBox() {
    int const width = std::min(kBoxWidthPx, this->width());
    // Measured at the width the box can really get. A column that needs 180 px leaves the limit at
    // 210; one that needs 260 raises it to 260, and a shorter text later brings it back.
    m_box->setMaximumHeight(std::max(kBoxHeightPx, m_box->layout()->totalHeightForWidth(width)));
}

void MLoad::Stop() {
    m_shown = false;
    // A fraction of 1 is what stops the animation.
    m_spinner->Show(1);
    hide();
}

#include "moc_MLoad.cpp"
