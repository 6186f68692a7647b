// Photographs the main window as the learner sees it, with the course list of the library in
// the data folder, an opened sample course (with or without the learner's progress), a sample
// library with progress, or the settings page, and saves it as a PNG (see README.md).
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include "app/WSide.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Progress.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WSegment.h"
#include "core/WDialog.h"
#include "downloads/SDownloads.h"
#include "player/BButton.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "settings/SSettings.h"

namespace {

// Used twice: the popup or dialog is opened after 1500 ms and the picture is taken after 3000 ms,
// so both the window and what opens over it have time to paint.
constexpr int kSettleMs = 1500; // the first paint and the fonts
constexpr int kSettingsHeightPx = 1060;

// Builds one row of course data; where time goes depends on the type. For "vid" and "aud" it is
// given in seconds and stored in milliseconds, so 330 becomes 330000. For "exm" it goes unchanged
// into the exam object, and other types keep it unchanged in the row.
QJsonObject Item(QString const &type, QString const &id, QString const &name, int time,
                 QString const &desc = QString()) {
    QJsonObject item{{"type", type}, {"_id", id}, {"name", name}, {"stat", 1}, {"desc", desc}};
    if (type == "vid" || type == "aud") {
        item["time"] = time * 1000;
        item["size"] = QJsonArray{1000, 0};
        item["cdn"] = QJsonArray{1, 0};
    } else if (type == "exm") {
        item["exam"] = QJsonObject{{"time", time}, {"mark", 60}, {"preq", 1}, {"wait", 30}};
    } else {
        item["time"] = time;
    }
    return item;
}

// Puts a new course pane into the side area in place of the course list, then fills it. Both the
// sample course and the bundles are opened through here.
void Open(Win *win, QDir const &folder, QJsonObject const &info, QJsonArray const &data,
          QJsonObject const &learner) {
    auto *pane = new SCourse;
    win->Side()->Add(pane);
    win->Side()->Courses()->hide();
    pane->Course(folder, info, data, learner);
    // The first segment open, its second row current, as while it plays.
    auto rows = pane->Content()->findChildren<WContent *>();
    // A course with fewer than two rows gets no current row.
    if (rows.size() > 1)
        rows[1]->Mark(true);
}

QJsonObject const kSampleInfo{
    {"name", "A Complete and Practical Introduction to Persian Calligraphy for Absolute Beginners"},
    {"_id", "c1"}};
// The key "c1" is the _id in kSampleInfo and has to stay equal to it. The single range runs from 1
// to 7 while SampleData has eight entries, segments included, which leaves the last one locked for
// --locked.
QJsonObject const kSampleLearner{{"limit", QJsonObject{{"c1", QJsonArray{QJsonArray{1, 7}}}}}};

// A sample course: two segments, a long item name, every row type, one locked row.
QJsonArray SampleData() {
    // Other code here depends on these positions and ids: OpenSample changes entries 2 and 3,
    // StoreSampleProgress writes progress for ids ending in 1, 2, 3, 4 and 6, and the --playing
    // title is entry 2. Adding or moving an entry means updating those places and the range in
    // kSampleLearner.
    return QJsonArray{
        QJsonObject{{"type", "seg"},
                    {"name", "Getting Started"},
                    {"stat", 1},
                    {"desc", "<p>Tools, posture and the first strokes.</p>"}},
        Item("vid", "5f0000000000000000000001", "Welcome", 330,
             "<p>What the course covers and how to practise.</p>"),
        Item("vid", "5f0000000000000000000002",
             "Choosing, Cutting and Holding the Reed Pen, with a Close Look at the Nib Angle "
             "for Nastaliq and Naskh",
             3723),
        Item("txt", "5f0000000000000000000003", "Reading List", 15,
             "<p>The books and sheets to keep at hand.</p>"),
        Item("exm", "5f0000000000000000000004", "First Check", 20),
        QJsonObject{{"type", "seg"}, {"name", "Letters"}, {"stat", 1}},
        Item("aud", "5f0000000000000000000005", "Letter Names, Spoken", 45),
        Item("vid", "5f0000000000000000000006", "Alef, Be and Their Sisters", 930),
    };
}

QString const kReading = QStringLiteral(
    "<h2>Before the first lesson</h2><p>Keep these at hand: a reed pen cut for Nastaliq, black "
    "ink, glossy paper and a soft cloth. The exercises follow the letters in the order of the "
    "lessons.</p><ul><li>Two reed pens, 5 and 8 mm</li><li>Ink and a silk wad</li>"
    "<li>A4 glossy sheets</li></ul><p>مشق نستعلیق "
    "با قلم نی.</p>");

QString const kFarsiCourse = QStringLiteral("آموزش جامع و کاربردی "
                                            "خوشنویسی نستعلیق "
                                            "برای نوآموزان با "
                                            "تمرین‌های فراوان "
                                            "و نمونه‌های استادان");
QString const kFarsiLong = QStringLiteral("انتخاب، تراشیدن و "
                                          "گرفتن قلم نی با نگاهی "
                                          "دقیق به زاویهٔ قط "
                                          "برای نستعلیق و نسخ "
                                          "(Nastaliq و Naskh)");

// The sample course, its text row with a body; in Farsi its names are Farsi.
void OpenSample(Win *win, QDir const &folder, bool farsi = false) {
    // The entries are copied out, changed and put back, because toObject returns a copy and
    // changing that alone would leave the array as it was.
    QJsonArray data = SampleData();
    QJsonObject text = data[3].toObject();
    text["text"] = kReading;
    data[3] = text;
    QJsonObject info = kSampleInfo;
    if (farsi) {
        info["name"] = kFarsiCourse;
        QJsonObject item = data[2].toObject();
        item["name"] = kFarsiLong;
        data[2] = item;
    }
    Open(win, folder, info, data, kSampleLearner);
}

// The rows of the opened sample course, in their order.
QList<WContent *> Rows(Win *win) {
    // Takes the pane with the most rows, in case the side area holds more than one. The list is
    // empty when no course is open, so callers must allow for that.
    QList<WContent *> rows;
    for (SCourse *pane : win->Side()->findChildren<SCourse *>()) {
        QList<WContent *> const own = pane->Content()->findChildren<WContent *>();
        if (own.size() > rows.size())
            rows = own;
    }
    return rows;
}

// Appends n as the last hex digit of the sample ids, so 4 gives the id of "First Check" in
// SampleData. n must be a single digit: 10 would add one digit too many and match no row. The
// result is the raw bytes, not the hex text.
QByteArray SampleId(int n) {
    return QByteArray::fromHex("5f000000000000000000000" + QByteArray::number(n));
}

// The sample course as a learner who comes back after a week finds it: the welcome watched, the
// long lecture partly seen, the reading list read, the check failed twenty minutes ago (its
// wait is half an hour), the first letters begun.
void StoreSampleProgress() {
    // The lengths repeat the times in SampleData and should change together with them. The first
    // span covers its whole item, 0 to 330 of 330; the second covers 1500 of 3723, about 40
    // percent; the last covers 120 of 930.
    Progress::Add(SampleId(1), Span{0, 330}, 330);
    Progress::Add(SampleId(2), Span{0, 1500}, 3723);
    Progress::SetRead(SampleId(3));
    // The time is counted back 600 seconds from the clock of this run, so the picture shows the
    // same stage of the wait on whatever day it is taken.
    QSqlQuery wait;
    wait.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
    wait.addBindValue(SampleId(4));
    wait.addBindValue(QDateTime::currentSecsSinceEpoch() - 10 * 60);
    wait.exec();
    Progress::Add(SampleId(6), Span{0, 120}, 930);
}

// The course list with progress: the sample course begun and its check passed, a course not
// begun, and one with neither media nor exams.
void StoreSampleLibrary(QString const &root) {
    // Writes one course row straight into the library database, so Store must already be open and
    // prepared. All the courses share the library id 0a01, the one under which the learner is
    // stored below.
    auto add = [&root](QByteArray const &cid, QJsonObject const &info, QJsonArray const &data,
                       qint64 last) {
        QSqlQuery q;
        q.prepare("REPLACE INTO courses (lid, cid, data, info, path, last) VALUES "
                  "(?, ?, ?, ?, ?, ?)");
        q.addBindValue(QByteArray::fromHex("0a01"));
        // Byte arrays are bound as blobs and strings as text, so cid and data go in as blobs while
        // info goes in as text.
        q.addBindValue(cid);
        q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
        q.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        // The folder is named by the course id in hex, for example root/01.
        q.addBindValue(root + "/" + cid.toHex());
        q.addBindValue(last);
        q.exec();
    };
    QJsonObject info = kSampleInfo;
    info["desc"] = "<p>Reed pens, ink and paper; the Nastaliq letters one by one.</p>";
    add("\x01", info, SampleData(), 3);
    QJsonArray data = SampleData();
    // The second course reuses the sample rows under other ids: the first digit 5 becomes 6, so
    // "5f...01" turns into "6f...01". With the same ids, the progress stored for the first course
    // would show on this one too, which is meant to look not begun. Segments have no _id and stay
    // as they are.
    for (int i = 0; i < data.size(); ++i) {
        QJsonObject item = data[i].toObject();
        if (item.contains("_id"))
            item["_id"] = "6" + item["_id"].toString().mid(1);
        data[i] = item;
    }
    add("\x02",
        QJsonObject{{"name", "Python for Data Analysis"},
                    {"desc", "<p>Load, clean and <b>explore</b> data with pandas.</p>"},
                    {"_id", "c2"}},
        data, 2);
    add("\x03",
        QJsonObject{
            {"name", "Reading Notes"}, {"desc", "<p>No media, no exams.</p>"}, {"_id", "c3"}},
        QJsonArray{}, 1);
    QJsonObject learner = kSampleLearner;
    // This is the id of "First Check", which makes the exam count as passed for the first course
    // only, since the second has ids of its own.
    learner["exams"] = QJsonArray{"5f0000000000000000000004"};
    Store::StoreLearner(QByteArray::fromHex("0a01"), learner);
    StoreSampleProgress();
}

// A course of a korvane-import bundle (the demo courses, for example); false when it does not
// read as a JSON object.
bool OpenBundle(Win *win, QString const &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Text that does not parse gives an empty object, so broken JSON and an empty {} are refused
    // by the same test. Keys missing from a bundle that is not empty simply become empty values.
    QJsonObject const bundle = QJsonDocument::fromJson(in.readAll()).object();
    if (bundle.isEmpty())
        return false;
    Open(win, QDir(bundle["path"].toString()), bundle["info"].toObject(), bundle["data"].toArray(),
         bundle["learner"].toObject());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // Qt reads this attribute while the application object is being built, so it has to be set
    // first.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // --size WxH, anywhere after the language: the window's size instead of the one it starts at.
    QSize size;
    // Positions 0 to 2 are the program, the output file and the language, so the option can stand
    // at 3 at the earliest.
    int const sizeAt = args.indexOf(QStringLiteral("--size"));
    if (sizeAt > 2 && sizeAt + 1 < args.size()) {
        // "1280x720" gives a size of 1280 by 720. size is otherwise left invalid, which is how the
        // code below knows that no size was asked for.
        QStringList const wh = args[sizeAt + 1].split('x');
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        // Both words are removed, so the mode is at position 3 and the argument counts below hold
        // wherever --size stood.
        args.erase(args.begin() + sizeAt, args.begin() + sizeAt + 2);
    }
    // Without a mode this is an empty string, no branch below applies, and the window is
    // photographed as it starts.
    QString const mode = args.value(3);
    QStringList const modes{"--course",        "--settings", "--bundle",    "--progress",
                            "--progress-list", "--popup",    "--text",      "--locked",
                            "--error",         "--playing",  "--downloads", "--dialog",
                            "--search"};
    bool const sample = mode == "--course";
    // The popup and the dialog both belong to the settings page, so their modes open that page
    // first.
    bool const settings = mode == "--settings" || mode == "--popup" || mode == "--dialog";
    bool const bundle = args.size() == 5 && mode == "--bundle";
    bool const progress = mode == "--progress";
    bool const progressList = mode == "--progress-list" || mode == "--search";
    // --bundle needs exactly one argument after it, while --error needs at least a code and can
    // take two more.
    if (args.size() < 3 || (args.size() > 3 && !modes.contains(mode)) ||
        (mode == "--bundle" && !bundle) || (mode == "--error" && args.size() < 5)) {
        std::fprintf(stderr, "usage: course-shot OUTPUT.png LANGUAGE [--course | --settings | "
                             "--bundle FILE | --progress | --progress-list | --popup | --text | "
                             "--locked | --error CODE | --playing | --downloads | --dialog | "
                             "--search] [--size WxH]\n");
        return 2;
    }
    Startup::RegisterFonts();
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    Startup::SetIdentity();
    Startup::SetPalette();
    app.setStyleSheet(Startup::StyleSheet());
    if (!Store::Open()) {
        std::fprintf(stderr, "the library database does not open\n");
        return 1;
    }
    Store::Prepare();
    CONFS = Configs::Load();
    // The language from the command line replaces the loaded one before the catalogue is chosen.
    // The window is built after the translator is installed, so that texts translated in its
    // constructors come out in this language.
    CONFS->plang = args[2];
    domain = Startup::Domain(CONFS->plang);
    QTranslator translator;
    Startup::LoadCatalogue(&translator, CONFS->plang);
    QCoreApplication::installTranslator(&translator);
    CONFS->ltr = Startup::IsLeftToRight();
    bool const farsi = args[2] == "Farsi";

    // Declared before the window, so the folder is removed only after the window that was given
    // its path is gone.
    QTemporaryDir folder;
    Win window;
    if (size.isValid())
        window.resize(size);
    // Stored before the course is opened, so the pane finds the progress when it is filled. The
    // sample library is likewise stored before Home is called.
    if (progress)
        StoreSampleProgress();
    // --progress keeps the English names even when the language is Farsi.
    if (sample || progress || mode == "--text" || mode == "--locked" || mode == "--error" ||
        mode == "--playing")
        OpenSample(&window, QDir(folder.path()), farsi && !progress);
    if (progressList) {
        StoreSampleLibrary(folder.path());
        window.Side()->Home();
    }
    if (settings) {
        // Tall enough for the whole page.
        if (!size.isValid())
            window.resize(window.width(), kSettingsHeightPx);
        window.Side()->Setting();
    }
    if (bundle && !OpenBundle(&window, args[4])) {
        std::fprintf(stderr, "course-shot: %s is not a course bundle\n", qPrintable(args[4]));
        return 2;
    }
    window.show();
    // Handles the events that show() has queued, so the steps below work on a window that is
    // already shown.
    QCoreApplication::processEvents();
    if (mode == "--text") {
        // Counting from 0 without the segments, row 2 is the reading list, the entry that
        // OpenSample gave a body.
        window.Start(Rows(&window).value(2));
    } else if (mode == "--locked") {
        // The last row lies outside the learner's access.
        for (WContent *row : Rows(&window))
            if (!row->Enabled()) {
                window.Start(row);
                break;
            }
    } else if (mode == "--error") {
        // The two arguments after the code are optional; when absent they become 0 and an empty
        // string.
        window.Main()->HideAll();
        window.Error(args[4].toInt(), args.value(5).toInt(), args.value(6));
    } else if (mode == "--playing") {
        // Nothing is really played: the calls below put the player into the state it would have.
        // The title, the length 3723 and the position 1500 belong to the second lecture and agree
        // with the progress in StoreSampleProgress.
        QString const title =
            farsi ? kFarsiLong : SampleData()[2].toObject().value("name").toString();
        window.Main()->HideAll();
        window.Main()->Started(1280, 720);
        window.Main()->Foot()->Load(title, 3723, nullptr);
        window.Main()->Foot()->Playing(1500);
        window.Main()->Controls(true);
    } else if (mode == "--downloads") {
        window.Side()->Home();
        window.Side()->Courses()->DownloadsButton()->click();
    } else if (mode == "--search") {
        // The search runs over the library that StoreSampleLibrary made, where "Python" occurs in
        // the name of the second course.
        window.Side()->Courses()->SearchButton()->click();
        window.Side()->Courses()->Edit()->setText(
            farsi ? QStringLiteral("\u067e\u0627\u06cc\u062a\u0648\u0646")
                  : QStringLiteral("Python"));
    }
    // Null when the settings page is not open, hence the tests on page below.
    auto *page = window.Side()->findChild<SSettings *>();
    if (mode == "--popup" && page) {
        // A device with a long name, as a sound server lists it, and its list open.
        QComboBox *list = page->Device();
        list->addItem(QStringLiteral("alsa_output.usb-Generic_USB_Audio_Headset_With_A_Long_"
                                     "Product_Name-00.analog-stereo"));
        list->setCurrentIndex(list->count() - 1);
        // Brings the list into the visible part of the page, since the picture from the screen
        // shows only what is visible.
        page->Scroll()->ensureWidgetVisible(list);
    }
    // Stays 1 unless the picture is saved, so ending the event loop earlier, for instance by
    // closing the window, counts as a failure.
    int result = 1;
    // Both timers are set before the event loop starts. The second one therefore still fires if
    // the click on the reset button does not return until its dialog is closed.
    QTimer::singleShot(kSettleMs, [&] {
        if (mode == "--popup" && page)
            page->Device()->showPopup();
        if (mode == "--dialog" && page)
            page->ResetButton()->click();
    });
    QTimer::singleShot(kSettleMs * 2, [&] {
        // The root window shows the popup and the dialog, which are windows of their own.
        QPixmap shot = window.grab();
        // grab() paints only the window itself. For these two modes the window's rectangle is cut
        // out of the screen instead, so nothing else should lie over the window at that moment.
        if (mode == "--popup" || mode == "--dialog") {
            QScreen *screen = window.screen();
            shot = screen->grabWindow(0, window.x(), window.y(), window.width(), window.height());
        }
        // Qt picks the image format from the file name's extension.
        result = shot.save(args[1]) ? 0 : 1;
        // Only ends the event loop. The value given here is dropped, and the exit status is
        // result.
        QCoreApplication::exit(0);
    });
    app.exec();
    return result;
}
