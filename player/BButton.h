// The flat icon button of the player bars and panes; its icon is ":/img/<name>.svg".
// User-interface thread only.
#pragma once

#include <QPushButton>

class BButton : public QPushButton {
    Q_OBJECT
public:
    // A height of 0 makes the button square; a paddingBottom of 0 leaves the padding alone.
    BButton(QString const &name, QString const &toolTip, int iconSize, int width, int height = 0,
            int paddingBottom = 0);
};
