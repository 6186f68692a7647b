// korvane-import BUNDLE.json...: adds or replaces courses in the learner's library, the same
// database file that the player opens. See README.md.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdlib>

#include "core/Startup.h"
#include "core/Store.h"
#include "tools/korvane-import/Bundle.h"
#include "tools/korvane-import/Importer.h"

namespace {

// Scripts can tell from these whether to correct a bundle, the command line or the library.
constexpr int kExitRefused = 1; // a bundle has a problem; nothing changed
constexpr int kExitUsage = 2;   // no bundle named
constexpr int kExitFailed = 3;  // the database or a folder failed; nothing changed

const char *const kDescription =
    "Adds or replaces courses in the learner's library (the player's own database).\n"
    "\n"
    "A bundle is one JSON object with exactly these keys:\n"
    "  lid, cid  package and course identifiers, 12 bytes as 24 hex digits\n"
    "  path      the course folder; made absolute and created when missing; not the root,\n"
    "            the home folder, the player's data folder, a folder holding one of these,\n"
    "            nor the folder of another course\n"
    "  info      the course info document (an object)\n"
    "  data      the course data document (an array)\n"
    "  learner   the package's learner document (an object)\n"
    "  page      the package's page element of its download page address (a string)\n"
    "\n"
    "Every bundle is checked first and every problem is reported on stderr. When any bundle\n"
    "has a problem nothing at all is stored (exit status 1). Otherwise all bundles are\n"
    "stored in one transaction, in the order given, so a later bundle of the same course or\n"
    "package wins. A replaced course keeps its last opening time and its place in the list,\n"
    "and the exams the learner passed stay passed.\n"
    "Exit status: 0 stored, 1 a bundle refused, 2 no bundle named, 3 the database or a course\n"
    "folder failed (nothing stored).";

} // namespace

// Runs as a chain of gates: read all bundles, read the library, compare folders, and only then
// write. Each gate that fails prints its reasons to stderr and returns, so Apply is reached only
// with a complete and accepted list.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Qt builds its standard data folders from the application name, so it has to be set before
    // anything asks for such a path.
    QCoreApplication::setApplicationName(QLatin1String(Startup::kAppName));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(kDescription));
    parser.addHelpOption();
    parser.addPositionalArgument("BUNDLE.json", "Course bundles to add or replace.",
                                 "BUNDLE.json...");
    // Handles --help and unknown options by printing a message and ending the program itself.
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        err << parser.helpText();
        return kExitUsage;
    }

    QList<Bundle> bundles;
    QStringList problems;
    // Goes on after a refused bundle, so one run reports the problems of every file. The list
    // keeps the command line order, which decides which bundle wins.
    for (const QString &file : files) {
        Bundle bundle;
        const QStringList found = Bundle::Read(file, &bundle);
        problems += found;
        if (found.isEmpty())
            bundles << bundle;
    }
    // One refused bundle stops the good ones as well. Past this point bundles holds an entry for
    // every file named.
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            err << problem << '\n';
        err << "nothing imported\n";
        return kExitRefused;
    }

    // Everything that can be checked is checked before anything is written.
    QList<Importer::Course> library;
    QString error;
    // An unreadable library is no fault of a bundle, hence the other exit status.
    if (!Importer::ReadLibrary(&library, &error)) {
        err << error << '\n' << "nothing imported\n";
        return kExitFailed;
    }
    // This check needs the whole set of bundles and the library, so it cannot be part of reading a
    // single file.
    problems = Importer::CheckFolders(bundles, library);
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            err << problem << '\n';
        err << "nothing imported\n";
        return kExitRefused;
    }

    QStringList done;
    if (!Importer::Apply(bundles, &done, &error)) {
        err << error << '\n' << "nothing imported\n";
        return kExitFailed;
    }
    // Printed only after Apply has committed, so a line on stdout always stands for a stored
    // course.
    for (const QString &line : done)
        out << line << '\n';
    return EXIT_SUCCESS;
}
