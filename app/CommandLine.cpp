/*
 * Decides from the command line whether the program prints some text and ends, or goes on to
 * start. AsksForText is a plain scan of argv that needs no Qt object; Process does the full parse
 * and turns it into 0, 1 or kStart. Both deal with the same text options, so kTextOptions must
 * stay in step with the options Process handles.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

#include "BuildSettings.h"
#include "core/Startup.h"

namespace {

const char *const kProgram = "korvane";

const char *const kDescription =
    "A desktop course player: browse the courses in the library, play their video and audio\n"
    "items while they download, read text items, take timed exams.\n"
    "\n"
    "The player takes no arguments; courses are added with korvane-import. The first start asks\n"
    "for the interface language; changing it or resetting the library restarts the player.\n"
    "Qt's own options are taken too (-platform NAME, -style NAME, -qwindowgeometry GEOMETRY;\n"
    "see --help-all). The manual page korvane(1) names the library's folder and the environment\n"
    "variables the player reads.";

// The options of every Qt program that a learner may want (the full list is Qt's).
const char *const kQtOptions =
    "Qt's options:\n"
    "  -platform NAME         The window system: xcb (X11), wayland, offscreen...\n"
    "  -style NAME            The widget style under the player's own style sheet.\n"
    "  -qwindowgeometry GEOM  Size and place of the first window, as WIDTHxHEIGHT+X+Y.\n";

// The options that ask only for text; Qt's parser adds them with these names.
const char *const kTextOptions[] = {"-h", "--help", "--help-all", "-v", "--version"};

} // namespace

// Starts at 1 because argv[0] is the program name. Only exact matches count, and "--" ends the
// search: for "korvane -- --help" this returns false, and Process then takes "--help" as a
// positional argument and returns 1.
bool CommandLine::AsksForText(int argc, const char *const *argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char *option : kTextOptions) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

// The first test that applies decides, so --help given with --version or with a stray argument
// prints only the help. kStart is -1 to stay apart from the results 0 and 1.
int CommandLine::Process(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(kDescription));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // parse() rather than process(), which ends the process itself: the caller decides.
    if (!parser.parse(arguments)) {
        err << kProgram << ": " << parser.errorText() << '\n'
            << "Try '" << kProgram << " --help' for more information.\n";
        return 1;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    // Qt's parser offers it with the help but prints it only from process().
    if (parser.isSet(QStringLiteral("help-all"))) {
        out << parser.helpText() << '\n' << kQtOptions;
        return 0;
    }
    if (parser.isSet(version)) {
        out << Startup::kAppName << ' ' << BuildSettings::kVersion << '\n';
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        // The separator carries the inner quotes: the arguments a and b are shown as 'a' 'b'.
        err << kProgram << ": takes no arguments, but was given '"
            << parser.positionalArguments().join(QStringLiteral("' '")) << "'\n"
            << "Try '" << kProgram << " --help' for more information.\n";
        return 1;
    }
    return kStart;
}

int CommandLine::Process(const QStringList &arguments) {
    // Both streams buffer their text and write it out when they are destroyed, so it is complete
    // before the caller gets the result.
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Process(arguments, out, err);
}
