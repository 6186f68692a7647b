// The player's command line: --help and --version. The player takes no other arguments; Qt's own
// options (-platform, -style...) are taken by the application object before this runs.
// GUI thread, before anything else starts.
#pragma once

#include <QStringList>

class QTextStream;

class CommandLine {
public:
    // What the player should do after the command line was read.
    static constexpr int kStart = -1;

    // Whether an argument asks for the help or the version, which need no display.
    static bool AsksForText(int argc, const char *const *argv);

    // Reads arguments (the program name first). Prints the help or the version to out and
    // returns 0, refuses anything else with a message on err and returns 1, or returns kStart.
    static int Process(const QStringList &arguments, QTextStream &out, QTextStream &err);
    // The same on stdout and stderr.
    static int Process(const QStringList &arguments);
};
