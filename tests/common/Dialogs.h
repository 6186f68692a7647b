// Test helpers for the message dialogs a test leaves behind or waits for.
#pragma once

#include <QApplication>

#include "core/WDialog.h"

namespace TestDialogs {

// Deletes every message dialog still alive, so the next case starts with none.
inline void DeleteAll() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<WDialog *>(w))
            delete w;
}

// The message dialog on screen; null when none shows.
inline WDialog *Shown() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<WDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace TestDialogs
