/*
 * Sets the action's text and hands it an owned label showing the same words.
 */
#include "library/WAction.h"

#include <QLabel>

WAction::WAction(QString const &text, QObject *parent) : QWidgetAction(parent) {
    setText(text);
    setDefaultWidget(new QLabel(text));
}
