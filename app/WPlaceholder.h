// Stand-in for the main window until it exists: a frameless black window showing the logo.
// Constructed on the entry point's stack like the main window; its constructor shows it.
#pragma once

#include <QWidget>

class WPlaceholder : public QWidget {
    Q_OBJECT
public:
    WPlaceholder();

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
