// Shared test scaffolding: every test process gets its own temporary home and data directories,
// so no test touches the real user's data.
#pragma once

#include <QString>
#include <QtTest>

namespace TestSupport {

// Points HOME and the XDG directories at a fresh temporary folder and enables Qt's test mode for
// QStandardPaths. Call before the application object exists; the folder lives until exit.
void IsolateUserDirs();

// The folder made by IsolateUserDirs().
QString TempRoot();

// Folder holding the project's tools (lumo, korvane-service) in this build.
QString ToolsDir();

// How much longer waits may take in this build: KORVANE_TEST_WAIT_FACTOR, which scripts/test
// sets for instrumented builds (ThreadSanitizer runs code many times slower); 1 otherwise.
int WaitFactor();
// A wait in milliseconds, stretched by the factor.
inline int Scaled(int ms) {
    return ms * WaitFactor();
}

// Runs a program to completion; returns its exit code, or -1 when it did not start or finish.
int Run(const QString &program, const QStringList &args, QByteArray *out = nullptr,
        QByteArray *err = nullptr, int timeoutMs = 120000);

} // namespace TestSupport

// Every QTRY_* wait of the tests stretches by the build's wait factor; waits that prove that
// something does NOT happen (QTest::qWait) stay as they are.
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                   \
    const int qt_test_step = timeout < 350 ? timeout / 7 + 1 : 50;                                 \
    const int qt_test_timeoutValue = TestSupport::Scaled(timeout);                                 \
    {                                                                                              \
        QTRY_LOOP_IMPL((expr), qt_test_timeoutValue, qt_test_step);                                \
    }                                                                                              \
    QTRY_TIMEOUT_DEBUG_IMPL((expr), qt_test_timeoutValue, qt_test_step)

// QTEST_MAIN with isolated user directories.
#define KORVANE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv) {                                                              \
        TestSupport::IsolateUserDirs();                                                            \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
