/*
 * Moves a test process into throwaway user folders and runs helper programs for it.
 * IsolateUserDirs() settles the sound server's address from the real home, then creates the root
 * folder and points the environment at it; programs started later through Run() inherit that
 * environment. The root is held in one static pointer, which TempRoot() reads and the exit handler
 * clears.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace TestSupport {

static QTemporaryDir *g_root = nullptr;

// The sound server is found through the real home folder; pin its address and cookie before the
// home folder moves, so audio tests still reach the test run's null sink.
static void KeepSoundServer() {
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return;
    QString socket;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + "/pulse/native"))
        socket = runtime + "/pulse/native";
    const QDir config(QDir::homePath() + "/.config/pulse");
    if (socket.isEmpty()) {
        for (const QFileInfo &link :
             config.entryInfoList({"*-runtime"}, QDir::AllEntries | QDir::System)) {
            // With several usable links the last one listed wins, as the loop does not stop at a
            // match.
            const QString candidate = link.canonicalFilePath() + "/native";
            if (QFileInfo::exists(candidate))
                socket = candidate;
        }
    }
    if (socket.isEmpty())
        return;
    setenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit(), 1);
    if (!qEnvironmentVariableIsSet("PULSE_COOKIE") && config.exists("cookie"))
        setenv("PULSE_COOKIE", config.filePath("cookie").toLocal8Bit(), 1);
}

void IsolateUserDirs() {
    if (g_root)
        return;
    KeepSoundServer();
    g_root = new QTemporaryDir(QDir::tempPath() + "/korvane-test-XXXXXX");
    // Lives until the test ends, then goes with everything the test left in it.
    std::atexit([] {
        delete g_root;
        g_root = nullptr;
    });
    const QByteArray root = g_root->path().toLocal8Bit();
    for (const char *sub : {"home", "data", "config", "cache", "runtime"})
        QDir(g_root->path()).mkpath(sub);
    setenv("HOME", root + "/home", 1);
    setenv("XDG_DATA_HOME", root + "/data", 1);
    setenv("XDG_CONFIG_HOME", root + "/config", 1);
    setenv("XDG_CACHE_HOME", root + "/cache", 1);
    QStandardPaths::setTestModeEnabled(true);
}

QString TempRoot() {
    return g_root ? g_root->path() : QString();
}

QString ToolsDir() {
    const QByteArray env = qgetenv("KORVANE_TOOLS_DIR");
    return env.isEmpty() ? QStringLiteral(KORVANE_BUILD_DIR "/bin") : QString::fromLocal8Bit(env);
}

int WaitFactor() {
    // An unset or non-numeric variable reads as 0 and is raised to 1; the value is read once per
    // process.
    static const int factor = std::max(1, qEnvironmentVariableIntValue("KORVANE_TEST_WAIT_FACTOR"));
    return factor;
}

int Run(const QString &program, const QStringList &args, QByteArray *out, QByteArray *err,
        int timeoutMs) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    // Closing standard input gives a program that reads it an end of file instead of a wait until
    // the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // The early -1 returns above leave the caller's buffers as they were. A crash also returns -1,
    // but by then the buffers have been filled.
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace TestSupport
