// Photographs the main window with a sample course's timed exam before the start, running and
// after a pass (see README.md).
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QTranslator>

#include "app/WSide.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "exam/BLoad.h"
#include "exam/MExam.h"
#include "exam/WQuestion.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WExam.h"
#include "player/WMain.h"

namespace {
// The host is the loopback address, so requests made to it stay on this machine.
QString const kClosedApi =
    QStringLiteral("http://127.0.0.1:9/?p=2&v=33&u=6b6f7276616e650000000001");

// Words of the sample course in one language. Data() reads questions[i] and answers[i] with the
// same index, so both lists need the same length. main() presses button 0 in the first two
// questions and button 3 in the third, so each language needs three questions, the last with four
// answers.
struct Texts {
    QString course, segment, lesson, exam;
    QStringList questions;
    QList<QStringList> answers;
};

// The values fill the fields in the order Texts declares them. The first four are all strings, so
// swapping two of them still compiles and only shows in the pictures.
Texts English() {
    return {QStringLiteral("Landscape Painting"),
            QStringLiteral("Part one: light"),
            QStringLiteral("Lights and shadows"),
            QStringLiteral("Final Exam of Part One"),
            {QStringLiteral("Which light gives the longest shadows?"),
             QStringLiteral("What does a warm colour next to a cool one do?"),
             QStringLiteral("Which brush keeps a hard edge?")},
            {{QStringLiteral("Low evening sun"), QStringLiteral("Noon sun"),
              QStringLiteral("An overcast sky"), QStringLiteral("A ceiling lamp")},
             {QStringLiteral("It makes the warm one come forward"), QStringLiteral("Nothing"),
              QStringLiteral("Both turn grey")},
             {QStringLiteral("A flat brush"), QStringLiteral("A fan brush"),
              QStringLiteral("A mop brush"), QStringLiteral("A sponge")}}};
}

// Keeps the shape of English(): three questions with four, three and four answers, so the same
// button presses work in both languages.
Texts Farsi() {
    return {
        QString::fromUtf8("نقاشی منظره"),
        QString::fromUtf8("بخش اول: نور"),
        QString::fromUtf8("نور و سایه"),
        QString::fromUtf8("آزمون پایانی بخش اول"),
        {QString::fromUtf8(
             "کدام نور بلندترین سایه‌ها را می‌سازد؟"),
         QString::fromUtf8("رنگ گرم در کنار رنگ سرد چه می‌کند؟"),
         QString::fromUtf8(
             "کدام قلم‌مو لبه‌ی تیز را نگه می‌دارد؟")},
        {{QString::fromUtf8("آفتاب پایین عصر"), QString::fromUtf8("آفتاب ظهر"),
          QString::fromUtf8("آسمان ابری"), QString::fromUtf8("چراغ سقفی")},
         {QString::fromUtf8("رنگ گرم را جلو می‌آورد"), QString::fromUtf8("هیچ"),
          QString::fromUtf8("هر دو خاکستری می‌شوند")},
         {QString::fromUtf8("قلم‌موی تخت"),
          QString::fromUtf8("قلم‌موی بادبزنی"),
          QString::fromUtf8("قلم‌موی گرد پهن"), QString::fromUtf8("اسفنج")}}};
}

// Builds the course's item list (a segment, a text lesson and the exam with its questions) and, on
// the way, writes the picture into the data folder. That folder must exist before the call,
// because QImage::save() does not create folders.
QJsonArray Data(Texts const &t, QDir const &data) {
    // A picture for the second question, drawn here so the tool needs no files.
    QImage picture(480, 200, QImage::Format_RGB32);
    // The two halves below cover the full 480 px of width, 0 to 239 and 240 to 479, so this colour
    // does not show in the saved picture.
    picture.fill(QColor(238, 200, 150));
    QPainter p(&picture);
    p.fillRect(0, 0, 240, 200, QColor(232, 120, 70));
    p.fillRect(240, 0, 240, 200, QColor(70, 110, 200));
    p.end();
    picture.save(data.filePath(QStringLiteral("colours.png")));

    QJsonArray questions;
    for (int i = 0; i < t.questions.size(); ++i) {
        // The index is padded to two digits, so the ids end in 00, 01 and 02 and keep one length.
        QJsonObject q{
            {"_id", QStringLiteral("5e00000000000000000000%1").arg(i, 2, 10, QLatin1Char('0'))},
            {"desc", t.questions[i]},
            {"opts", QJsonArray::fromStringList(t.answers[i])}};
        // The name must match the file saved above; main() hands the same folder to the exam
        // screen.
        if (i == 1)
            q["img"] = QStringLiteral("colours.png");
        questions.append(q);
    }
    return QJsonArray{
        QJsonObject{{"type", "seg"}, {"name", t.segment}, {"stat", 1}},
        QJsonObject{{"type", "txt"},
                    {"_id", "5e0000000000000000000101"},
                    {"name", t.lesson},
                    {"stat", 1},
                    {"time", 12}},
        QJsonObject{{"type", "exm"},
                    {"_id", "5e0000000000000000000102"},
                    {"name", t.exam},
                    {"stat", 1},
                    {"exam", QJsonObject{{"time", 10}, {"mark", 60}, {"wait", 90}, {"preq", 1}}},
                    {"items", questions}}};
}

// Events are handled first so that pending layout and style changes are applied, then the window
// is painted at once and whatever that queued is handled too. Only then is it grabbed. A failed
// write is reported and returned rather than ending the run, so the later pictures are still
// taken.
bool Save(Win &win, QString const &path) {
    QCoreApplication::processEvents();
    win.repaint();
    QCoreApplication::processEvents();
    if (win.grab().save(path))
        return true;
    qWarning("exam-shot: cannot write %s", qPrintable(path));
    return false;
}
} // namespace

// Returns 2 for a missing argument, 1 when the store does not open or a picture cannot be written,
// and 0 otherwise.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QStringList const args = app.arguments();
    if (args.size() < 2) {
        qWarning("usage: exam-shot OUTPUT-FOLDER [--farsi] [--size WxH]");
        return 2;
    }
    bool const farsi = args.contains(QStringLiteral("--farsi"));
    // The output folder is taken by position, so it has to come before the options.
    QDir const out(args.at(1));
    Startup::RegisterFonts();
    Startup::SetIdentity();
    Startup::SetPalette();
    app.setStyleSheet(Startup::StyleSheet());
    if (!Store::Open())
        return 1;
    Store::Prepare();
    CONFS = Configs::Load();
    // Installing a translator does not hand over ownership, so this object must outlive the
    // window; it does, being declared outside the window's block.
    QTranslator translator;
    Startup::LoadCatalogue(&translator,
                           farsi ? QStringLiteral("Farsi") : QStringLiteral("English"));
    QCoreApplication::installTranslator(&translator);
    // CONFS has to be loaded before this write, which replaces the value that came with Load().
    CONFS->ltr = Startup::IsLeftToRight();

    QDir folder(Store::DataDir());
    // Makes both levels at once, under the store's own data folder, ready for the picture that
    // Data() writes.
    folder.mkpath(QStringLiteral("course/data"));
    QDir const data(folder.filePath(QStringLiteral("course/data")));
    Texts const texts = farsi ? Farsi() : English();

    // Each Save() below adds its failure with |=, so one failed picture makes the exit code 1
    // whatever the later ones return.
    int status = 0;
    {
        Win win(kClosedApi);
        // --size WxH: the window's size instead of one where the exam fits without scrolling.
        int const sizeAt = args.indexOf(QStringLiteral("--size"));
        // Without --size, indexOf() gives -1 and this splits the program's name, which goes unused
        // because sizeAt > 1 is then false. With "--size 800x600" the parts are 800 and 600.
        QStringList const wh = args.value(sizeAt + 1).split('x');
        win.resize(sizeAt > 1 ? QSize(wh.value(0).toInt(), wh.value(1).toInt()) : QSize(1250, 760));
        auto *pane = new SCourse;
        win.Side()->Add(pane);
        win.Side()->Courses()->hide(); // as opening a course does
        // The key c1 is the same as the course's _id passed to Course() below; the two must change
        // together.
        QJsonObject const learner{{"limit", QJsonObject{{"c1", QJsonArray{QJsonArray{1, 3}}}}}};
        win.SetLearner(learner);
        pane->Course(folder, QJsonObject{{"_id", "c1"}, {"name", texts.course}}, Data(texts, data),
                     learner);
        MExam *screen = win.ExamScreen();
        screen->SetFolder(data);
        // 86,400,000 ms is a full day, so the screen's own timer does not fire during the run and
        // the clock in the pictures depends only on the loop below.
        screen->SetTickInterval(24 * 3600 * 1000); // the tool ticks the clock itself
        WExam *exam = pane->findChild<WExam *>();
        win.Start(exam);
        status |= !Save(win, out.filePath(QStringLiteral("exam-start.png")));

        // The signal is emitted directly, without a simulated mouse press.
        emit screen->StartButton()->Clicked();
        QList<WQuestion *> const questions = screen->Questions();
        questions[0]->Group()->button(0)->click();
        questions[1]->Group()->button(0)->click();
        // button() returns null for an id the group does not hold, so this press relies on the
        // third question having its fourth answer.
        questions[2]->Group()->button(3)->click();
        // The ticks run back to back, so the clock moves 75 steps without any waiting.
        for (int i = 0; i < 75; ++i)
            screen->ExamTick();
        status |= !Save(win, out.filePath(QStringLiteral("exam-running.png")));

        emit screen->EndButton()->Clicked();
        status |= !Save(win, out.filePath(QStringLiteral("exam-passed.png")));
        // The result stands under the questions.
        screen->verticalScrollBar()->setValue(screen->verticalScrollBar()->maximum());
        status |= !Save(win, out.filePath(QStringLiteral("exam-result.png")));
    }
    return status;
}
