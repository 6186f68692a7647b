// Renders the course pane as the sidebar shows it, with the application style sheet and font:
// a sample course with a long title and a long item name, one open segment, the current row
// with its description, and locked rows. Writes course-en.png (left to right) and course-fa.png
// (right to left) into the folder given (default: the current folder).
// Usage: pane-shot [folder]
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "player/WPane.h"
#include "core/Configs.h"
#include "core/Icon.h"
#include "core/Startup.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSegment.h"

namespace {
// Builds the same course outline in two languages and saves a picture of the pane for each. Texts
// carries the strings, Course() turns them into the JSON the pane takes, and Shoot() puts a new
// pane into a fixed frame, marks a row and grabs it. Both shots rely on shared state that main()
// sets up first: the settings in CONFS, loaded once a database with a configs table is open, then
// the fonts, WPane::fmetrics and the icons. Shoot() itself changes CONFS->ltr.
struct Texts {
    QString course, segment1, segment1Desc, segment2, item, longItem, itemDesc, exam, text;
};

// Filled by position, so the strings must follow the order of the fields in Texts. As they share
// one type, a swapped pair would still compile and just show up in the wrong place.
Texts const kEnglish{
    "Practical Photography: Light, Composition and the Craft of Seeing in Everyday Places",
    "Getting Started",
    "<p>Cameras, lenses and the <b>exposure triangle</b>.</p>",
    "Light",
    "Welcome",
    "Reading the histogram of a backlit portrait taken at dusk without a reflector or flash",
    "<p>How the histogram shows clipped highlights, and what to change.</p>",
    "Checkpoint quiz",
    "Notes on white balance"};

Texts const kFarsi{"عکاسی کاربردی: نور، ترکیب‌بندی و هنر دیدن در "
                   "مکان‌های "
                   "روزمره",
                   "شروع کار",
                   "<p>دوربین، لنز و <b>مثلث نوردهی</b>.</p>",
                   "نور",
                   "خوش‌آمدید",
                   "خواندن هیستوگرام یک پرتره در نور پشت در هنگام غروب بدون رفلکتور یا فلاش",
                   "<p>هیستوگرام چگونه نقاط سوخته را نشان می‌دهد و چه باید "
                   "تغییر "
                   "کند.</p>",
                   "آزمون میانی",
                   "یادداشت‌هایی درباره تراز سفیدی"};

// Segments and items share one flat array, with items listed after the segment they are meant for.
// The last segment has none after it, which covers the empty case.
QJsonArray Course(Texts const &t) {
    // Items differ in type, name, time and description; the remaining fields are the same for them
    // all, so even a video carries an exam object.
    auto item = [](char const *type, QString const &name, int time, QString const &desc = {}) {
        return QJsonObject{{"type", type},
                           {"stat", 1},
                           {"name", name},
                           {"time", time},
                           {"desc", desc},
                           {"cdn", QJsonArray{1, 1}},
                           {"exam", QJsonObject{{"time", 15}, {"preq", 1}}}};
    };
    return QJsonArray{
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", t.segment1}, {"desc", t.segment1Desc}},
        item("vid", t.item, 95000),
        item("vid", t.longItem, 1354000, t.itemDesc),
        item("aud", t.item + " 2", 3723000),
        item("txt", t.text, 12),
        item("exm", t.exam, 0),
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", t.segment2}},
        item("vid", t.item + " 3", 330000),
        item("dls", t.text + " 2", 5),
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", t.segment2 + " 2"}},
    };
}

void Shoot(Texts const &t, bool ltr, QString const &file) {
    // Set before the pane is built, and separately from the frame's direction below, which reaches
    // only the frame and its child widgets. Each call sets both, so the order of the shots doesn't
    // matter.
    CONFS->ltr = ltr;
    QFrame side;
    side.setObjectName(QStringLiteral("side"));
    side.setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    side.setFixedSize(350, 640);
    auto *layout = new QVBoxLayout(&side);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; addWidget() hands it to side, which deletes it when Shoot()
    // returns.
    auto *pane = new SCourse;
    layout->addWidget(pane);
    QJsonObject const info{{"_id", "c"}, {"name", t.course}};
    // The key under "limit" repeats the "_id" given in info, "c", so the two must be changed
    // together.
    QJsonObject const learner{{"limit", QJsonObject{{"c", QJsonArray{QJsonArray{1, 4}}}}}};
    pane->Course(QDir::temp(), info, Course(t), learner);
    // The rows are looked up after Course() has been given the items. Index 1 is used unchecked,
    // so the sample must yield at least two rows.
    QList<WContent *> const rows = pane->Content()->findChildren<WContent *>();
    rows[1]->Mark(true);
    side.show();
    QCoreApplication::processEvents();
    side.grab().save(file);
}
} // namespace

int main(int argc, char **argv) {
    // The platform is chosen while QApplication is constructed, so this has to come first. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir const out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // With no connection name this becomes Qt's default connection, which the QSqlQuery below uses
    // implicitly. Being in memory, it starts empty on each run, so the table is created before
    // Configs::Load().
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery(QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)")).exec();
    CONFS = Configs::Load();
    Startup::RegisterFonts();
    app.setStyleSheet(Startup::StyleSheet());
    // The interface font at about 7.8 px a character, as the main window makes it.
    QFont font(QStringLiteral("lmfont"), 100);
    // Measured at 100 points and scaled down: if the average character is 52 pixels wide there,
    // 780 / 52 gives 15 points, and 15% of 52 is 7.8. Rounding down keeps the text from exceeding
    // that width.
    font.setPointSize(int(std::floor(780.0 / QFontMetrics(font).averageCharWidth())));
    // A static shared by the panes, so it is set before the first Shoot() and stays allocated
    // until the program ends.
    WPane::fmetrics = new QFontMetrics(font);
    Icon::Fill();
    Shoot(kEnglish, true, out.filePath(QStringLiteral("course-en.png")));
    Shoot(kFarsi, false, out.filePath(QStringLiteral("course-fa.png")));
    // Runs after the last shot and while app still exists, since app is destroyed only when main()
    // returns.
    Icon::Clear();
    return 0;
}
