/*
 * Checks how command-line arguments are answered: as text with an exit status, or by letting the
 * player start. The in-process tests hand argument lists to CommandLine directly and compare its
 * verdict, its status and what it wrote to two string streams. The last test launches the built
 * program with the same kind of arguments and reads its exit status and output. Its environment is
 * altered around the launch and put back before the result is judged, because rows share one
 * process.
 */
#include <QDir>
#include <QRegularExpression>
#include <QTextStream>

#include "BuildSettings.h"
#include "app/CommandLine.h"
#include "common/TestSupport.h"
#include "core/Startup.h"

// The player's command line, read in-process and through the real executable.
class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot once for each row of its _data partner, in the order declared here.
    // What SetIdentity changes in the application therefore stays in force for the slots after
    // versionIsTheIdentity.
    void process_data();
    void process();
    void asksForText_data();
    void asksForText();
    void versionIsTheIdentity();
    void executable_data();
    void executable();
};

// An empty out or err demands that the stream stay empty; any other text need only occur somewhere
// in it. The arguments begin with the program name, as in argv.
void tst_CommandLine::process_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString version = QStringLiteral("Korvane %1\n").arg(BuildSettings::kVersion);
    QTest::newRow("nothing: start") << QStringList{"korvane"} << CommandLine::kStart << ""
                                    << "";
    QTest::newRow("--help") << QStringList{"korvane", "--help"} << 0 << "--version" << "";
    QTest::newRow("-h") << QStringList{"korvane", "-h"} << 0 << "takes no arguments" << "";
    // Qt's parser knows this one too; it must not start the player.
    QTest::newRow("--help-all") << QStringList{"korvane", "--help-all"} << 0 << "-platform NAME"
                                << "";
    QTest::newRow("--version") << QStringList{"korvane", "--version"} << 0 << version << "";
    QTest::newRow("-v") << QStringList{"korvane", "-v"} << 0 << version << "";
    // The message names the option alone: the value after the equals sign is not part of it.
    QTest::newRow("unknown option")
        << QStringList{"korvane", "--library=/tmp/x"} << 1 << ""
        << "korvane: Unknown option 'library'.\nTry 'korvane --help' for more information.\n";
    QTest::newRow("a file") << QStringList{"korvane", "course.json"} << 1 << ""
                            << "korvane: takes no arguments, but was given 'course.json'";
    // After a bare "--" even a known option counts as a plain argument, so this is refused instead
    // of printing the version.
    QTest::newRow("after --") << QStringList{"korvane", "--", "--version"} << 1 << ""
                              << "given '--version'";
}

void tst_CommandLine::process() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QString outText, errText;
    QTextStream outStream(&outText), errStream(&errText);
    QCOMPARE(CommandLine::Process(arguments, outStream, errStream), status);
    // QTextStream buffers its output, so without the flush the strings compared below could still
    // be empty.
    outStream.flush();
    errStream.flush();
    QVERIFY2(out.isEmpty() ? outText.isEmpty() : outText.contains(out), qPrintable(outText));
    QVERIFY2(err.isEmpty() ? errText.isEmpty() : errText.contains(err), qPrintable(errText));
}

// Each row tells whether the arguments call for printed text. Only a whole match before "--" does:
// "--helpme" and a "--help" behind "--" give false.
void tst_CommandLine::asksForText_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << QStringList{"korvane"} << false;
    QTest::newRow("Qt's option") << QStringList{"korvane", "-platform", "offscreen"} << false;
    QTest::newRow("--version") << QStringList{"korvane", "--version"} << true;
    QTest::newRow("-h after Qt's option")
        << QStringList{"korvane", "-style", "fusion", "-h"} << true;
    QTest::newRow("--help-all") << QStringList{"korvane", "--help-all"} << true;
    QTest::newRow("a file named --help") << QStringList{"korvane", "--", "--help"} << false;
    QTest::newRow("--helpme") << QStringList{"korvane", "--helpme"} << false;
}

void tst_CommandLine::asksForText() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, asks);
    // Owns the characters that argv points to, so it must live until AsksForText has returned. No
    // null pointer closes argv; its size is passed as the count.
    QList<QByteArray> bytes;
    QVector<const char *> argv;
    for (const QString &a : arguments)
        bytes << a.toLocal8Bit();
    for (const QByteArray &b : bytes)
        argv << b.constData();
    QCOMPARE(CommandLine::AsksForText(argv.size(), argv.constData()), asks);
}

void tst_CommandLine::versionIsTheIdentity() {
    // The window's identity and --version must name one release.
    Startup::SetIdentity();
    QCOMPARE(QCoreApplication::applicationVersion(), QString(BuildSettings::kVersion));
    QCOMPARE(QGuiApplication::desktopFileName(), QString(BuildSettings::kAppId));
}

// The program name is left out here, since the launch takes it separately. Output is compared from
// its first character, so an empty out accepts whatever a refusal prints there.
void tst_CommandLine::executable_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("Korvane %1\n").arg(BuildSettings::kVersion);
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: ";
    QTest::newRow("a file") << QStringList{"course.json"} << 1 << "";
    QTest::newRow("unknown option") << QStringList{"--reset"} << 1 << "";
}

void tst_CommandLine::executable() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    const QString program = QStringLiteral(KORVANE_BUILD_DIR "/korvane");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    // No display at all: help and version must not need one. Refusals may use one.
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool text = status == 0;
    if (text) {
        qunsetenv("DISPLAY");
        // Qt's xcb platform cannot start without an X display, so a run that created the graphical
        // application before answering would fail instead of returning 0.
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QByteArray outBytes, errBytes;
    const int exit = TestSupport::Run(program, arguments, &outBytes, &errBytes, 30000);
    if (text) {
        // Restored ahead of the checks, because a failing QCOMPARE or QVERIFY2 returns at once and
        // would leave the changed environment to the next row.
        if (!display.isEmpty())
            qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", platform);
    }
    QCOMPARE(exit, status);
    QVERIFY2(outBytes.startsWith(out.toUtf8()), outBytes.constData());
    // Qt may warn first (about the environment); the refusal is a line of its own.
    if (status != 0)
        QVERIFY2(QString(errBytes).contains(QRegularExpression("(^|\n)korvane: ")),
                 errBytes.constData());
    // Whatever it answered, it left the learner's library alone.
    const QString library = qEnvironmentVariable("XDG_DATA_HOME") + "/Korvane";
    // Every row looks at the same folder, so one created by an earlier row fails the later ones
    // too.
    QVERIFY2(!QFileInfo::exists(library), qPrintable(library));
}

KORVANE_TEST_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
