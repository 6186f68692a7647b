// A main window in a process of its own, for tests that kill it: it shares the calling test's
// data folder (same environment, same application name) and talks to the given service.
//
//   korvane-upload-child APP_NAME API record LID CID PAYLOAD   (hex arguments)
//       builds the window, queues one view record and posts it, prints "queued ID", runs on
//   korvane-upload-child APP_NAME API start
//       builds the window (which replays the queue), prints "settled" once no post is in
//       flight, and ends
#include <QApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include "app/Win.h"
#include "core/Configs.h"
#include "core/Startup.h"
#include "core/Store.h"

namespace {
constexpr int kPollMs = 10;

void Say(QString const &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QStringList const args = app.arguments();
    bool const record = args.size() == 7 && args[3] == QLatin1String("record");
    if (!record && !(args.size() == 4 && args[3] == QLatin1String("start"))) {
        std::fprintf(stderr, "usage: see the head of UploadChild.cpp\n");
        return 2;
    }
    QCoreApplication::setApplicationName(args[1]);
    Startup::RegisterFonts();
    if (!Store::Open())
        return 3;
    Store::Prepare();
    CONFS = Configs::Load();

    Win window(args[2]);
    if (record) {
        window.SetCourseIds(QByteArray::fromHex(args[4].toLatin1()),
                            QByteArray::fromHex(args[5].toLatin1()));
        window.Upload(Service::kViewRecord, QByteArray::fromHex(args[6].toLatin1()), false);
        Say(QStringLiteral("queued %1").arg(window.UploadsInFlight().values().value(0, -1)));
        return app.exec(); // until the test kills it
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.UploadsInFlight().isEmpty()) {
            Say(QStringLiteral("settled"));
            app.quit();
        }
    });
    poll.start(kPollMs);
    return app.exec();
}
