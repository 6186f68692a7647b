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

// Runs a program to completion; returns its exit code, or -1 when it did not start or finish.
int Run(const QString &program, const QStringList &args, QByteArray *out = nullptr,
        QByteArray *err = nullptr, int timeoutMs = 120000);

} // namespace TestSupport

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
