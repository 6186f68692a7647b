// The fixture of the tests that drive the main window: the ground they stand on once per program
// (the interface fonts, the store in the program's own data folder with its tables, the settings
// record), a window of the test's own kind made anew per case, the local course service when a
// case needs one, and everything gone after each case, the message dialogs it left included.
// A test class derives from WindowTest<its window class> and uses m_win and m_svc.
#pragma once

#include <memory>
#include <utility>

#include <QJsonObject>
#include <QObject>
#include <QTest>

#include "app/Win.h"
#include "common/Dialogs.h"
#include "core/Configs.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "tools/ServiceProcess.h"

template <typename W = Win> class WindowTest : public QObject {
protected:
    std::unique_ptr<W> m_win;
    std::unique_ptr<ServiceProcess> m_svc;

    // Once per program, from initTestCase.
    static bool Ground() {
        Startup::RegisterFonts();
        if (!Store::Open())
            return false;
        Store::Prepare();
        CONFS = Configs::Load();
        return CONFS != nullptr;
    }

    // A window of kind T (W or one of its own) in place of the last one. It is not waited for:
    // a test of the start-up exchanges watches them from here.
    template <typename T = W, typename... Args> T *NewWindow(Args &&...args) {
        m_win.reset();
        auto window = std::make_unique<T>(std::forward<Args>(args)...);
        T *made = window.get();
        m_win = std::move(window);
        return made;
    }
    // Waits until the window is on screen.
    bool Exposed() { return m_win && QTest::qWaitForWindowExposed(m_win.get()); }

    // Starts the local course service with a configuration (the servers it runs, faults, ...)
    // in place of the last one.
    bool StartService(QJsonObject const &config) {
        m_svc = std::make_unique<ServiceProcess>();
        return m_svc->Start(config);
    }

    // After each case: the window first (it may still talk to the service), its dialogs, then
    // the service.
    void CloseAll() {
        m_win.reset();
        TestDialogs::DeleteAll();
        m_svc.reset();
    }
};
