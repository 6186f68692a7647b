// Logo screen of the player area, shown while no content is open. User-interface thread only.
#pragma once

#include <QWidget>

class WLogo : public QWidget {
    Q_OBJECT
public:
    explicit WLogo(QWidget *parent = nullptr);
};
