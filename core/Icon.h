// Small pixmaps shared by the content and download rows, filled once by the main window.
// GUI thread.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

class Icon {
public:
    // "vid", "aud", "exm", "txt", "dls" (13 px); "uw", "ub" arrows up and "dw", "db" down (15 px).
    static QHash<QString, QPixmap> Icons;

    static void Fill();
    // Pixmaps must go before the application object does.
    static void Clear() { Icons.clear(); }
};
