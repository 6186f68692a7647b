/*
 * Builds the top bar in its constructor: the name button first, then a stretch that pushes the
 * window buttons to the far end. Only the name's click is handled here, by opening the home page;
 * the window buttons are handed out through accessors for others to connect.
 */
#include "player/WHead.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>

#include "player/BButton.h"

namespace {
BButton *WindowButton(QString const &name, QString const &toolTip) {
    return new BButton(name, toolTip, 16, 26, 26);
}
} // namespace

WHead::WHead(QWidget *parent)
    : QFrame(parent), m_pinIcon(QStringLiteral(":/img/pin.svg")),
      m_pinOnIcon(QStringLiteral(":/img/pin_on.svg")) {
    // The style sheet below selects by this name, which keeps the gradient off the child buttons.
    // Change both together.
    setObjectName(QStringLiteral("HEAD"));
    setStyleSheet(QStringLiteral("#HEAD {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                 "stop: 0 rgba(0, 0, 0, 0.8), stop: 1 rgba(0, 0, 0, 0));}"));
    setFixedHeight(kHeightPx);

    m_name = new QPushButton(QIcon(QStringLiteral(":/skin/icon")),
                             QCoreApplication::applicationName());
    m_name->setIconSize(QSize(32, 32));
    // A click must not take the keyboard focus to this button.
    m_name->setFocusPolicy(Qt::NoFocus);
    m_name->setCursor(Qt::PointingHandCursor);
    m_name->setFlat(true);
    m_name->setStyleSheet(QStringLiteral(
        "color: #FFF; font-weight: bold; font-size: 16px; margin-right:5px;"));
    connect(m_name, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(HomeUrl()); });

    m_pin = WindowButton(QStringLiteral("pin"), tr("Always on Top"));
    m_min = WindowButton(QStringLiteral("min"), tr("Minimize"));
    m_max = WindowButton(QStringLiteral("max"), tr("Maximize"));
    m_norm = WindowButton(QStringLiteral("norm"), tr("Normalize"));
    m_full = WindowButton(QStringLiteral("full"), tr("Full Screen"));
    m_close = WindowButton(QStringLiteral("close"), tr("Exit"));
    // Starts hidden beside the maximize button; swapping the two is left to the code that wires
    // them.
    m_norm->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    // The top 15 and bottom 23 leave 32 of the bar's 70 px, just the height of the name's icon.
    layout->setContentsMargins(18, 15, 15, 23);
    layout->addWidget(m_name);
    layout->addStretch();
    // This order is the order in the bar. The layout also makes the bar the parent of the buttons,
    // which were created without one.
    for (BButton *button : {m_pin, m_min, m_max, m_norm, m_full, m_close})
        layout->addWidget(button);
}

QUrl WHead::HomeUrl() const { return QUrl(QStringLiteral("https://") + m_domain); }

#include "moc_WHead.cpp"
