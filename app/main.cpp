#include <QApplication>
#include <QThread>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include "app/CommandLine.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/ServiceHosts.h"
#include "core/Startup.h"
#include "core/Store.h"

#include "BuildSettings.h"

int main(int argc, char **argv) {
    // Help and version need no display, so they are answered before the application needs one.
    if (CommandLine::AsksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        return CommandLine::Process(QCoreApplication::arguments());
    }
    // The GUI thread also paints the video frames.
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // No OpenGL in the windows unless the OpenGL surface is chosen (Win::AllowOpenGl).
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    // Anything else on the command line is refused before the library is opened.
    const int commandLine = CommandLine::Process(QCoreApplication::arguments());
    if (commandLine != CommandLine::kStart)
        return commandLine;
    // A mistyped override must not send the learner's records somewhere else.
    const QString hostError = ServiceHosts::OverrideError();
    if (!hostError.isEmpty()) {
        fprintf(stderr, "korvane: %s\n", qPrintable(hostError));
        return EXIT_FAILURE;
    }
    Startup::RegisterFonts();
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    Startup::SetIdentity();
    Startup::SetPalette();
    app.setStyleSheet(Startup::StyleSheet());

    if (!Store::Open()) {
        Startup::Fatal();
        return EXIT_FAILURE; // the learner has seen why; the exit status says it too
    }
    Store::Prepare();
    CONFS = Configs::Load();
    if (CONFS->vgpu)
        QApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);

    if (CONFS->plang.isEmpty())
        Startup::ChooseLanguage(CONFS, Startup::Languages(), BuildSettings::kDefaultLanguage);
    domain = Startup::Domain(CONFS->plang);

    QTranslator translator;
    Startup::LoadCatalogue(&translator, CONFS->plang);
    QCoreApplication::installTranslator(&translator);
    CONFS->ltr = Startup::IsLeftToRight();

    // Shows itself while it builds; destroyed before the translator.
    Win window;
    return app.exec();
}
