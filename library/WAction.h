// A menu entry drawn as a label, so menus of the sidebar take the application style sheet's
// label look. GUI thread.
#pragma once

#include <QWidgetAction>

class WAction : public QWidgetAction {
public:
    WAction(QString const &text, QObject *parent);
};
