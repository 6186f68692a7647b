// Photographs the main window as the learner sees it, with the course list of the library in
// the data folder, an opened sample course (with or without the learner's progress), a sample
// library with progress, or the settings page, and saves it as a PNG (see README.md).
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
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

namespace {

constexpr int kSettleMs = 1500; // the first paint and the fonts
constexpr int kSettingsHeightPx = 1060;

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

void Open(Win *win, QDir const &folder, QJsonObject const &info, QJsonArray const &data,
          QJsonObject const &learner) {
    auto *pane = new SCourse;
    win->Side()->Add(pane);
    win->Side()->Courses()->hide();
    pane->Course(folder, info, data, learner);
    // The first segment open, its second row current, as while it plays.
    auto rows = pane->Content()->findChildren<WContent *>();
    if (rows.size() > 1)
        rows[1]->Mark(true);
}

QJsonObject const kSampleInfo{
    {"name", "A Complete and Practical Introduction to Persian Calligraphy for Absolute Beginners"},
    {"_id", "c1"}};
QJsonObject const kSampleLearner{{"limit", QJsonObject{{"c1", QJsonArray{QJsonArray{1, 7}}}}}};

// A sample course: two segments, a long item name, every row type, one locked row.
QJsonArray SampleData() {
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
        Item("txt", "5f0000000000000000000003", "Reading List", 15),
        Item("exm", "5f0000000000000000000004", "First Check", 20),
        QJsonObject{{"type", "seg"}, {"name", "Letters"}, {"stat", 1}},
        Item("aud", "5f0000000000000000000005", "Letter Names, Spoken", 45),
        Item("vid", "5f0000000000000000000006", "Alef, Be and Their Sisters", 930),
    };
}

void OpenSample(Win *win, QDir const &folder) {
    Open(win, folder, kSampleInfo, SampleData(), kSampleLearner);
}

QByteArray SampleId(int n) {
    return QByteArray::fromHex("5f000000000000000000000" + QByteArray::number(n));
}

// The sample course as a learner who comes back after a week finds it: the welcome watched, the
// long lecture partly seen, the reading list read, the check failed twenty minutes ago (its
// wait is half an hour), the first letters begun.
void StoreSampleProgress() {
    Progress::Add(SampleId(1), Span{0, 330}, 330);
    Progress::Add(SampleId(2), Span{0, 1500}, 3723);
    Progress::SetRead(SampleId(3));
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
    auto add = [&root](QByteArray const &cid, QJsonObject const &info, QJsonArray const &data,
                       qint64 last) {
        QSqlQuery q;
        q.prepare("REPLACE INTO courses (lid, cid, data, info, path, last) VALUES "
                  "(?, ?, ?, ?, ?, ?)");
        q.addBindValue(QByteArray::fromHex("0a01"));
        q.addBindValue(cid);
        q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
        q.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        q.addBindValue(root + "/" + cid.toHex());
        q.addBindValue(last);
        q.exec();
    };
    QJsonObject info = kSampleInfo;
    info["desc"] = "<p>Reed pens, ink and paper; the Nastaliq letters one by one.</p>";
    add("\x01", info, SampleData(), 3);
    QJsonArray data = SampleData();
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
    QJsonObject const bundle = QJsonDocument::fromJson(in.readAll()).object();
    if (bundle.isEmpty())
        return false;
    Open(win, QDir(bundle["path"].toString()), bundle["info"].toObject(), bundle["data"].toArray(),
         bundle["learner"].toObject());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QStringList const args = app.arguments();
    bool const sample = args.size() == 4 && args[3] == "--course";
    bool const settings = args.size() == 4 && args[3] == "--settings";
    bool const bundle = args.size() == 5 && args[3] == "--bundle";
    bool const progress = args.size() == 4 && args[3] == "--progress";
    bool const progressList = args.size() == 4 && args[3] == "--progress-list";
    if (args.size() < 3 ||
        (args.size() > 3 && !sample && !settings && !bundle && !progress && !progressList)) {
        std::fprintf(stderr, "usage: course-shot OUTPUT.png LANGUAGE [--course | --settings | "
                             "--bundle FILE | --progress | --progress-list]\n");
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
    CONFS->plang = args[2];
    domain = Startup::Domain(CONFS->plang);
    QTranslator translator;
    Startup::LoadCatalogue(&translator, CONFS->plang);
    QCoreApplication::installTranslator(&translator);
    CONFS->ltr = Startup::IsLeftToRight();

    QTemporaryDir folder;
    Win window;
    if (progress)
        StoreSampleProgress();
    if (sample || progress)
        OpenSample(&window, QDir(folder.path()));
    if (progressList) {
        StoreSampleLibrary(folder.path());
        window.Side()->Home();
    }
    if (settings) {
        // Tall enough for the whole page.
        window.resize(window.width(), kSettingsHeightPx);
        window.Side()->Setting();
    }
    if (bundle && !OpenBundle(&window, args[4])) {
        std::fprintf(stderr, "course-shot: %s is not a course bundle\n", qPrintable(args[4]));
        return 2;
    }
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        result = window.grab().save(args[1]) ? 0 : 1;
        QCoreApplication::exit(0);
    });
    app.exec();
    return result;
}
