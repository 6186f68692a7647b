/*
 * Builds a flat icon button of fixed size, configured entirely in its constructor.
 */
#include "player/BButton.h"

#include <QIcon>

BButton::BButton(QString const &name, QString const &toolTip, int iconSize, int width, int height,
                 int paddingBottom)
    : QPushButton() {
    // A click or Tab never moves the keyboard focus here, so keys keep reaching the widget that
    // had it.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(toolTip);
    setFixedSize(width, height ? height : width);
    setIcon(QIcon(QStringLiteral(":/img/") + name + QStringLiteral(".svg")));
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    if (paddingBottom)
        setStyleSheet(QStringLiteral("QPushButton {padding-bottom: %1}").arg(paddingBottom));
}

#include "moc_BButton.cpp"
