// ctest: timeout 300
// The exam screen inside the main window: scoring, the retake wait and its countdown, the timer
// of a timed exam, what a counted attempt records (upload payload, wait timestamp, learner
// document), the exam check against the local course service, exams without questions, rows of
// a rebuilt course pane, a running exam that cannot be left, pictures kept in the data folder,
// and the conditions line's icons. The clock and the timers are driven by the tests.
#include <utility>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QRandomGenerator>
#include <QPointer>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTextBlock>
#include <QTextDocument>

#include "app/WSide.h"
#include "app/Win.h"
#include "common/WindowTest.h"
#include "common/Wheel.h"
#include "core/Configs.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "errors/MError.h"
#include "exam/BLoad.h"
#include "exam/LImage.h"
#include "exam/MExam.h"
#include "exam/WQuestion.h"
#include "library/MText.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WExam.h"
#include "library/WMark.h"
#include "library/WText.h"
#include "player/BButton.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WSlider.h"
#include "tools/ServiceProcess.h"

namespace {

QByteArray const kLid = QByteArray::fromHex("0a0b0c0d0e0f101112131415");
QByteArray const kCid = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
QString const kExamA = QStringLiteral("e0e0e0e0e0e0e0e0e0e0e0a1");
QString const kExamB = QStringLiteral("e0e0e0e0e0e0e0e0e0e0e0b2");
// Requests to a closed loopback port fail at once: exam checks report an error and records stay
// queued.
QString const kClosedApi =
    QStringLiteral("http://127.0.0.1:9/?p=2&v=33&u=6b6f7276616e650000000001");
constexpr int kNeverMs = 10 * 3600 * 1000; // the timers never fire by themselves
constexpr int kHeaderBytes = 2 + 12 + 12;  // kind, format, lid, cid
constexpr qint64 kStartTime = 1800000000;

QString QuestionId(QString const &exam, int n) {
    return exam.left(20) + QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0'));
}

// An exam item with n questions of four answers (the first one correct).
QJsonObject ExamItem(QString const &id, int questions, QJsonObject const &settings,
                     int answers = 4) {
    QJsonArray items;
    for (int n = 0; n < questions; ++n) {
        QJsonArray opts;
        for (int k = 0; k < answers; ++k)
            opts.append(QStringLiteral("answer %1.%2").arg(n + 1).arg(k));
        items.append(QJsonObject{{"_id", QuestionId(id, n)},
                                 {"desc", QStringLiteral("Question %1?").arg(n + 1)},
                                 {"opts", opts}});
    }
    return QJsonObject{{"type", "exm"}, {"_id", id},        {"name", "Final Exam"},
                       {"stat", 1},     {"exam", settings}, {"items", items}};
}

QList<QByteArray> Uploads() {
    QList<QByteArray> rows;
    QSqlQuery q(QStringLiteral("SELECT body FROM uploads ORDER BY id"));
    while (q.next())
        rows << q.value(0).toByteArray();
    return rows;
}

// The stored wait timestamp of an exam; -1 without one.
qint64 StoredWait(QString const &id) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(QByteArray::fromHex(id.toLatin1()));
    q.exec();
    return q.next() ? q.value(0).toLongLong() : -1;
}

QStringList StoredExams() {
    QJsonObject doc;
    Store::LoadLearner(kLid, &doc);
    QStringList ids;
    for (QJsonValue const &v : doc.value("exams").toArray())
        ids << v.toString();
    return ids;
}

// A window whose exam checks wait until the test answers them.
class HeldChecks : public Win {
public:
    using Win::Win;
    std::function<void(int, int)> answer;
    void ExamCheck(QByteArray const &, std::function<void(int, int)> const &done) override {
        answer = done;
    }
};

// Stands in for the course service's version check: the answer waits for Release.
class HeldVersion : public QTcpServer {
public:
    QByteArray answer = "34-35"; // this build is no longer supported
    QList<QPointer<QTcpSocket>> held;
    HeldVersion() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (socket->readAll().contains("\r\n\r\n"))
                        held << socket;
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    void Release() {
        for (QTcpSocket *socket : std::exchange(held, {}))
            if (socket) {
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) +
                    "\r\nConnection: close\r\n\r\n" + answer);
                socket->disconnectFromHost();
            }
    }
};

} // namespace

class tst_MExam : public WindowTest<> {
    Q_OBJECT

    QTranslator m_farsi;
    SCourse *m_pane = nullptr;
    QTemporaryDir m_folder;
    qint64 m_now = kStartTime;

    MExam *Screen() const { return m_win->ExamScreen(); }

    void Window(QString const &api = kClosedApi, bool heldChecks = false) {
        if (heldChecks)
            NewWindow<HeldChecks>(api);
        else
            NewWindow(api);
        m_win->SetCourseIds(kLid, kCid);
        Screen()->SetClock([this] { return m_now; });
        Screen()->SetTickInterval(kNeverMs);
        m_pane = new SCourse;
        m_pane->SetHost(m_win.get()); // as the window does with its own course pane
        m_win->Side()->Add(m_pane);
    }

    // Opens a course of the given items, every position open to the learner.
    QList<WExam *> Course(QJsonArray const &items, QJsonArray const &passed = {}) {
        QJsonObject const learner{
            {"limit", QJsonObject{{"c1", QJsonArray{QJsonArray{1, items.size()}}}}},
            {"exams", passed}};
        m_win->SetLearner(learner);
        Store::StoreLearner(kLid, learner);
        m_pane->Course(QDir(m_folder.path()), QJsonObject{{"_id", "c1"}, {"name", "Course"}}, items,
                       learner);
        // The replaced tree leaves later; only the new rows are the course's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_pane->findChildren<WExam *>();
    }

    WExam *One(QJsonObject const &item, QJsonArray const &passed = {}) {
        QList<WExam *> const exams = Course(QJsonArray{item}, passed);
        return exams.isEmpty() ? nullptr : exams.first();
    }

    static void Click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Chooses answers: choice[i] is the answer index of question i, -1 leaves it unanswered.
    void Answer(QList<int> const &choices) {
        QList<WQuestion *> const questions = Screen()->Questions();
        for (int i = 0; i < choices.size() && i < questions.size(); ++i)
            if (choices[i] >= 0)
                questions[i]->Group()->button(choices[i])->click();
    }

    // The exam's content widgets that show, at every scroll position, against the floating
    // controls of the player area.
    void CheckUncovered() {
        WMain *main = m_win->Main();
        MExam *screen = Screen();
        QList<QWidget *> floating{main->Side(), screen->Timer(), main->Head()};
        QList<QWidget *> content{screen->StartButton(), screen->EndButton(),
                                 screen->ResultLabel()};
        for (WQuestion *question : screen->Questions()) {
            content << question->findChild<QLabel *>();
            for (QAbstractButton *button : question->Group()->buttons())
                content << button->parentWidget();
        }
        QRect const port(screen->viewport()->mapTo(main, QPoint()), screen->viewport()->size());
        QScrollBar *bar = screen->verticalScrollBar();
        for (int at = 0;; at = std::min(at + 25, bar->maximum())) {
            bar->setValue(at);
            for (QWidget *w : content) {
                if (!w || !w->isVisible())
                    continue;
                QRect const seen = QRect(w->mapTo(main, QPoint()), w->size()) & port;
                if (seen.isEmpty())
                    continue;
                for (QWidget *f : floating) {
                    if (!f->isVisible())
                        continue;
                    QRect const over(f->mapTo(main, QPoint()), f->size());
                    QVERIFY2(!seen.intersects(over),
                             qPrintable(QStringLiteral("%1 over %2 at scroll %3: %4,%5 %6x%7 "
                                                           "over %8,%9 %10x%11")
                                            .arg(f->objectName(), w->metaObject()->className())
                                            .arg(at)
                                            .arg(over.x()).arg(over.y()).arg(over.width())
                                            .arg(over.height())
                                            .arg(seen.x()).arg(seen.y()).arg(seen.width())
                                            .arg(seen.height())));
                }
            }
            if (at == bar->maximum())
                break;
        }
    }

    // Shows and starts an exam, answers, ends it.
    void Take(WExam *exam, QList<int> const &choices) {
        m_win->Start(exam);
        Click(Screen()->StartButton());
        QVERIFY(exam->Running());
        Answer(choices);
        Click(Screen()->EndButton());
        QVERIFY(!exam->Running());
    }

private slots:
    void initTestCase() {
        // The Farsi words of the screen are the ones checked below.
        QVERIFY(Startup::LoadCatalogue(&m_farsi, QStringLiteral("Farsi")));
        QCoreApplication::installTranslator(&m_farsi);
        QVERIFY(Ground());
        qApp->setStyleSheet(Startup::StyleSheet());
    }

    void init() {
        QSqlQuery(QStringLiteral("DELETE FROM uploads")).exec();
        QSqlQuery(QStringLiteral("DELETE FROM metas")).exec();
        m_now = kStartTime;
        WExam::now = [this] { return m_now; };
        WExam::refreshMs = kNeverMs;
        Window();
    }

    void cleanup() { CloseAll(); }

    void percent_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("percent");
        QTest::newRow("3 of 5") << 5 << 3 << 60;
        QTest::newRow("2 of 5") << 5 << 2 << 40;
        QTest::newRow("4 of 7 (57.14)") << 7 << 4 << 57;
        QTest::newRow("1 of 8 (12.5 up)") << 8 << 1 << 13;
        QTest::newRow("no questions") << 0 << 0 << -1;
    }
    void percent() {
        QFETCH(int, count);
        QFETCH(int, correct);
        QFETCH(int, percent);
        QCOMPARE(MExam::Percent(correct, count), percent);
    }

    // The whole attempt: correct answers first, wrong or missing ones after.
    void scoring_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("correct");
        QTest::addColumn<bool>("passes");
        QTest::newRow("5 questions, 3 correct at 60") << 5 << 3 << true;
        QTest::newRow("5 questions, 2 correct at 60") << 5 << 2 << false;
        QTest::newRow("7 questions, 4 correct at 60") << 7 << 4 << false;
    }
    void scoring() {
        QFETCH(int, count);
        QFETCH(int, correct);
        QFETCH(bool, passes);
        WExam *exam = One(ExamItem(kExamA, count, {{"mark", 60}}));
        QList<int> choices;
        for (int i = 0; i < count; ++i)
            choices << (i < correct ? 0 : i % 2 ? 1 : -1); // some wrong, some unanswered
        Take(exam, choices);
        QLabel *result = Screen()->ResultLabel();
        QVERIFY(result->isVisibleTo(Screen()));
        QVERIFY(result->text().contains(
            QString::fromUtf8("پاسخ صحیح به %1 از %2 سوال").arg(correct).arg(count)));
        QCOMPARE(result->text().contains("#098"), passes);
        QCOMPARE(exam->Passed(), passes);
        // After a pass the answers stay, the correct ones green; after a failure they go.
        QCOMPARE(Screen()->Container()->isVisibleTo(Screen()), passes);
        QCOMPARE(Screen()->Container()->styleSheet().contains("#answer {color: #098}"), passes);
        QCOMPARE(Screen()->StartButton()->isVisibleTo(Screen()), !passes);
        QCOMPARE(StoredExams().contains(kExamA), passes);
    }

    void waitText_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("45 minutes") << 45 << QString::fromUtf8("45 دقیقه");
        QTest::newRow("60 minutes") << 60 << QString::fromUtf8("60 دقیقه");
        QTest::newRow("61 minutes") << 61 << QString::fromUtf8("1 ساعت");
        QTest::newRow("90 minutes round up") << 90 << QString::fromUtf8("2 ساعت");
        QTest::newRow("1440 minutes") << 1440 << QString::fromUtf8("24 ساعت");
        QTest::newRow("1441 minutes") << 1441 << QString::fromUtf8("1 روز");
        QTest::newRow("a day and a half") << 2160 << QString::fromUtf8("2 روز");
    }
    void waitText() {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(MExam::WaitText(minutes), text);
    }

    void countdownText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("3725 s") << qint64(3725) << "1:2:5";
        QTest::newRow("30 minutes") << qint64(1800) << "30:0";
        QTest::newRow("an hour") << qint64(3600) << "1:0:0";
        QTest::newRow("a minute") << qint64(60) << "1:0";
        QTest::newRow("59 s") << qint64(59) << "59";
        QTest::newRow("a day") << qint64(86400) << "1d/0:0:0";
        QTest::newRow("a day and more") << qint64(90061) << "1d/1:1:1";
    }
    void countdownText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(MExam::CountdownText(seconds), text);
    }

    // The running clock counts days past the first, in 64-bit seconds.
    void clockText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing left") << qint64(0) << "00:00:00";
        QTest::newRow("a minute") << qint64(60) << "00:01:00";
        QTest::newRow("a day less a second") << qint64(86399) << "23:59:59";
        QTest::newRow("a day") << qint64(86400) << "1d/00:00:00";
        QTest::newRow("a day and more") << qint64(90061) << "1d/01:01:01";
        QTest::newRow("past 32 bits") << qint64(2400000000) << "27777d/18:40:00";
    }
    void clockText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(MExam::ClockText(seconds), text);
    }

    // Exams of a day and more run with their whole time on the clock; 40 000 000 minutes are
    // more seconds than an int holds.
    void longExam_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("clock");
        QTest::newRow("1440 minutes") << 1440 << "1d/00:00:00";
        QTest::newRow("1500 minutes") << 1500 << "1d/01:00:00";
        QTest::newRow("40 000 000 minutes") << 40000000 << "27777d/18:40:00";
    }
    void longExam() {
        QFETCH(int, minutes);
        QFETCH(QString, clock);
        WExam *exam = One(ExamItem(kExamA, 1, {{"time", minutes}}));
        m_win->Start(exam);
        Click(Screen()->StartButton());
        QCOMPARE(Screen()->Timer()->text(), clock);
        Screen()->ExamTick();
        QCOMPARE(Screen()->Timer()->text(), clock);
        Screen()->ExamTick();
        QVERIFY(exam->Running());
        QVERIFY(Screen()->Timer()->text() != clock);
        QVERIFY(Screen()->Timer()->text().endsWith(":59"));
    }

    // A counted failure of an offline exam with a 30-minute wait: the countdown starts at 30:0,
    // the start button returns after 1800 ticks, and a reopened screen resumes from the
    // stored time.
    void waitAfterFailure() {
        WExam *exam = One(ExamItem(kExamA, 2, {{"mark", 100}, {"wait", 30}}));
        Take(exam, {0, 1});
        QCOMPARE(StoredWait(kExamA), kStartTime);
        QLabel *wait = Screen()->WaitLabel();
        QVERIFY(wait->isVisibleTo(Screen()));
        QVERIFY(wait->text().endsWith(": 30:0"));
        QVERIFY(!Screen()->StartButton()->isVisibleTo(Screen()));
        QVERIFY(Screen()->WaitTimer()->isActive());
        QVERIFY(Uploads().isEmpty()); // an offline failure is not reported

        // Reopened ten minutes later, the countdown goes on from the stored time.
        m_now += 600;
        Screen()->Show(nullptr);
        Screen()->Show(exam);
        QVERIFY(Screen()->WaitLabel()->text().endsWith(": 20:0"));
        for (int i = 1; i < 1199; ++i)
            Screen()->WaitTick();
        QVERIFY(Screen()->WaitLabel()->text().endsWith(": 2"));
        QVERIFY(!Screen()->StartButton()->isVisibleTo(Screen()));
        // The tick that shows the last second brings the start button back; 0 never shows.
        Screen()->WaitTick();
        QVERIFY(Screen()->WaitLabel()->text().endsWith(": 1"));
        QVERIFY(!Screen()->WaitTimer()->isActive());
        QVERIFY(!Screen()->WaitLabel()->isVisibleTo(Screen()));
        QVERIFY(Screen()->StartButton()->isVisibleTo(Screen()));
    }

    // The exam's row shows the outcome at once: passed, or the wait a counted failure left,
    // which the row brings up to date as time passes and drops when the wait is over.
    void rowMark_data() {
        QTest::addColumn<int>("wait");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("look");
        QTest::addColumn<QString>("text");
        QTest::newRow("passed") << 30 << QList<int>{0, 0} << int(WMark::Check) << "Exam Passed.";
        QTest::newRow("failed, 30 minutes to wait")
            << 30 << QList<int>{0, 1} << int(WMark::Note) << "Retake Minutes 30.";
        QTest::newRow("failed, two days to wait")
            << 2880 << QList<int>{1, 1} << int(WMark::Note) << "Retake Days 2.";
        QTest::newRow("failed without a wait")
            << 0 << QList<int>{1, 1} << int(WMark::Nothing) << "";
    }
    void rowMark() {
        QFETCH(int, wait);
        QFETCH(QList<int>, answers);
        QFETCH(int, look);
        QFETCH(QString, text);
        // The row's texts are compared as their keys.
        QCoreApplication::removeTranslator(&m_farsi);
        auto restore = qScopeGuard([this] { QCoreApplication::installTranslator(&m_farsi); });
        WExam *exam = One(ExamItem(kExamA, 2, {{"mark", 100}, {"wait", wait}}));
        QCOMPARE(exam->MarkState().look, WMark::Nothing);
        Take(exam, answers);
        QCOMPARE(int(exam->MarkState().look), look);
        QCOMPARE(exam->MarkState().text, text);
        if (look != WMark::Note)
            return;
        // Minutes are rounded up; the row refreshes itself and drops the note when the wait ends.
        m_now += qint64(wait) * 60 - 61;
        WExam::refreshMs = 1;
        exam->UpdateMark();
        QCOMPARE(exam->MarkState().text, QStringLiteral("Retake Minutes 2."));
        m_now += 61;
        QTRY_COMPARE(exam->MarkState().look, WMark::Nothing);
        WExam::refreshMs = kNeverMs;
        // A new opening of the course shows the same.
        m_now -= 600;
        QCOMPARE(One(ExamItem(kExamA, 2, {{"mark", 100}, {"wait", wait}}))->MarkState().text,
                 QStringLiteral("Retake Minutes 10."));
    }

    // An exam the learner document lists shows as passed when the course opens; one neither
    // passed nor failed shows nothing.
    void rowMarkOnOpening() {
        QCOMPARE(One(ExamItem(kExamA, 2, {}), QJsonArray{kExamA})->MarkState().look, WMark::Check);
        QCOMPARE(One(ExamItem(kExamA, 2, {}))->MarkState().look, WMark::Nothing);
    }

    void failWithoutWait() {
        WExam *exam = One(ExamItem(kExamA, 3, {{"mark", 60}}));
        Take(exam, {1, 1, 0});
        QVERIFY(Screen()->StartButton()->isVisibleTo(Screen()));
        QVERIFY(!Screen()->WaitLabel()->isVisibleTo(Screen()));
        QCOMPARE(StoredWait(kExamA), -1);
        QVERIFY(Uploads().isEmpty());
        QVERIFY(!exam->Passed());
    }

    // 00:01:00 at the start and after the first second; the 61st tick shows 00:00:00 and ends
    // the exam with the time-over text beside the result.
    void timer() {
        WExam *exam = One(ExamItem(kExamA, 2, {{"time", 1}, {"mark", 50}}));
        m_win->Start(exam);
        Click(Screen()->StartButton());
        QLabel *clock = Screen()->Timer();
        QVERIFY(clock->isVisibleTo(Screen()));
        QVERIFY(Screen()->ExamTimer()->isActive());
        QCOMPARE(clock->text(), "00:01:00");
        Answer({0, -1});
        Screen()->ExamTick();
        QCOMPARE(clock->text(), "00:01:00");
        for (int tick = 2; tick <= 60; ++tick)
            Screen()->ExamTick();
        QCOMPARE(clock->text(), "00:00:01");
        QVERIFY(exam->Running());
        Screen()->ExamTick();
        QCOMPARE(clock->text(), "00:00:00");
        QVERIFY(!exam->Running());
        QVERIFY(!Screen()->ExamTimer()->isActive());
        QVERIFY(!clock->isVisibleTo(Screen()));
        QVERIFY(Screen()->TimeOverLabel()->isVisibleTo(Screen()));
        QVERIFY(Screen()->ResultLabel()->isVisibleTo(Screen()));
        QVERIFY(exam->Passed()); // one of two at 50
    }

    // A pass of a four-question exam with three answers: 12 + 1 + 3 x 13 bytes after the
    // record's header, unanswered questions left out.
    void payload() {
        WExam *exam = One(ExamItem(kExamA, 4, {{"mark", 50}}));
        Take(exam, {0, 2, -1, 0});
        QList<QByteArray> const rows = Uploads();
        QCOMPARE(rows.size(), 1);
        QByteArray const body = rows.first();
        QCOMPARE(body.left(kHeaderBytes), QByteArray("\x6f\x02") + kLid + kCid);
        QByteArray const payload = body.mid(kHeaderBytes);
        QCOMPARE(payload.size(), 52);
        auto id = [](QString const &hex) { return QByteArray::fromHex(hex.toLatin1()); };
        QByteArray const expected = id(kExamA) + char(2) + id(QuestionId(kExamA, 0)) + char(0) +
                                    id(QuestionId(kExamA, 1)) + char(2) +
                                    id(QuestionId(kExamA, 3)) + char(0);
        QCOMPARE(payload, expected);
        QCOMPARE(MExam::Payload(id(kExamA), 2,
                                {{id(QuestionId(kExamA, 0)), 0},
                                 {id(QuestionId(kExamA, 1)), 2},
                                 {id(QuestionId(kExamA, 3)), 0}}),
                 expected);
        // A malformed id keeps its 12 bytes, so the answers after it stay in place.
        QCOMPARE(MExam::Payload("short", 1, {{"q", 3}}).size(), 12 + 1 + 13);
    }

    // An online exam asks the service first; the service's wait of 90 s starts the countdown
    // and is stored so that a reopened screen continues it. A failed check can be retried.
    void onlineCheck() {
        QVERIFY(StartService(QJsonObject{
            {"servers", QJsonArray{0}},
            {"exams", QJsonObject{{kExamA, QJsonObject{{"wait", 90}}},
                                  {"*", QJsonObject{{"status", 503}}}}}}));
        Window("http://" + m_svc->Ready().value("service").toString() +
               "/?p=2&v=33&u=6b6f7276616e650000000001");
        QList<WExam *> const exams = Course({ExamItem(kExamA, 2, {{"online", 1}, {"wait", 10}}),
                                             ExamItem(kExamB, 2, {{"online", 1}, {"mark", 100}})});
        QCOMPARE(exams.size(), 2);

        m_win->Start(exams[0]);
        BLoad *start = Screen()->StartButton();
        Click(start);
        QVERIFY(start->Loading());
        Click(start); // ignored while the check is pending
        QTRY_VERIFY(Screen()->WaitLabel()->isVisibleTo(Screen()));
        QVERIFY(!start->Loading());
        QVERIFY(!exams[0]->Running());
        QVERIFY(Screen()->WaitLabel()->text().endsWith(": 1:30"));
        QCOMPARE(StoredWait(kExamA), kStartTime + 90 - 10 * 60);
        // The service logs the check when its exchange ends, maybe after the screen showed it.
        QTRY_VERIFY(!m_svc->LogFor("/").isEmpty());
        QList<QJsonObject> const checks = m_svc->LogFor("/");
        QCOMPARE(checks.size(), 1);
        QCOMPARE(QByteArray::fromHex(checks[0].value("body").toString().toLatin1()),
                 QByteArray("\x32\x02") + kLid + QByteArray::fromHex(kExamA.toLatin1()));

        m_now += 30;
        m_win->Start(exams[1]);
        m_win->Start(exams[0]);
        QVERIFY(Screen()->WaitLabel()->text().endsWith(": 1:0"));

        // The service fails the other exam's check: the learner may try again.
        m_win->Start(exams[1]);
        Click(Screen()->StartButton());
        QTRY_VERIFY(Screen()->FailureLabel()->isVisibleTo(Screen()));
        QVERIFY(Screen()->StartButton()->isVisibleTo(Screen()));
        QVERIFY(!exams[1]->Running());

        // An online failure is reported, without a wait when there is none.
        QCOMPARE(m_svc->Control(R"({"exams":{}})"), 200);
        Click(Screen()->StartButton());
        QTRY_VERIFY(exams[1]->Running());
        QVERIFY(!Screen()->FailureLabel()->isVisibleTo(Screen()));
        Answer({1, 1});
        Click(Screen()->EndButton());
        QTRY_COMPARE(m_svc->LogFor("/").size(), 4);
        QTRY_VERIFY(Uploads().isEmpty()); // accepted by the service
        QCOMPARE(StoredWait(kExamB), -1);
        QVERIFY(!StoredExams().contains(kExamB));
    }

    // The exam check answers after the learner has moved on: to a text row, back to the
    // course list, or away and back to the exam. Nothing starts and nothing is stored; on the
    // exam screen again, the start button asks anew.
    void answerAfterLeaving_data() {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("wait"); // the service's answer
        QTest::newRow("another row") << "row" << 0;
        QTest::newRow("another row, then a wait") << "row" << 90;
        QTest::newRow("back to the list") << "back" << 0;
        QTest::newRow("away and back") << "return" << 0;
    }
    void answerAfterLeaving() {
        QFETCH(QString, leave);
        QFETCH(int, wait);
        Window(kClosedApi, true);
        auto *win = static_cast<HeldChecks *>(m_win.get());
        QJsonObject const text{{"type", "txt"},
                               {"stat", 1},
                               {"_id", "0123"},
                               {"name", "Notes"},
                               {"text", "<p>Notes</p>"}};
        WExam *exam =
            Course({ExamItem(kExamA, 2, {{"online", 1}, {"time", 1}, {"wait", 10}}), text})
                .value(0);
        QVERIFY(exam);
        WContent *row = nullptr;
        for (WContent *other : m_pane->findChildren<WContent *>())
            row = other != exam ? other : row;
        QVERIFY(row);

        m_win->Start(exam);
        Click(Screen()->StartButton());
        QVERIFY(Screen()->StartButton()->Loading());
        QVERIFY(win->answer);
        if (leave == "back") {
            m_pane->Back()->click();
        } else {
            m_win->Start(row);
            QVERIFY(Screen()->isHidden());
            if (leave == "return")
                m_win->Start(exam);
        }
        auto const answer = std::exchange(win->answer, nullptr);
        answer(0, wait);
        QVERIFY(!exam->Running());
        QVERIFY(!Screen()->ExamTimer() || !Screen()->ExamTimer()->isActive());
        QCOMPARE(StoredWait(kExamA), -1);
        if (leave == "back") {
            QVERIFY(Screen()->isHidden());
            return;
        }
        if (leave == "row") {
            QVERIFY(Screen()->isHidden());
            m_win->Start(exam);
        }
        QVERIFY(Screen()->isVisible());
        QVERIFY(!Screen()->Container()->isVisibleTo(Screen()));
        BLoad *start = Screen()->StartButton();
        QVERIFY(start->isVisibleTo(Screen()));
        QVERIFY(!start->Loading());
        Click(start);
        QVERIFY(win->answer);
        win->answer(0, 0);
        QVERIFY(exam->Running());
        QVERIFY(Screen()->Timer()->isVisible());
        Click(Screen()->EndButton());
    }

    // A passed online exam starts without asking and records nothing again.
    void passedNotRecordedAgain() {
        WExam *exam = One(ExamItem(kExamA, 2, {{"online", 1}, {"mark", 100}, {"wait", 30}}),
                          QJsonArray{kExamA});
        QVERIFY(exam->Passed());
        m_win->Start(exam);
        Click(Screen()->StartButton());
        QVERIFY(exam->Running()); // no check: the closed port would have failed it
        QVERIFY(!Screen()->StartButton()->Loading());
        Answer({0, 1});
        Click(Screen()->EndButton());
        QVERIFY(exam->Passed());
        QVERIFY(Uploads().isEmpty());
        QCOMPARE(StoredWait(kExamA), -1);
        QVERIFY(Screen()->StartButton()->isVisibleTo(Screen())); // an immediate retake
        QCOMPARE(StoredExams(), QStringList{kExamA});
    }

    // A row gated by an exam opens right after the exam is passed, without a new opening.
    void gatedRowOpensAfterPass() {
        QList<WExam *> const exams =
            Course({ExamItem(kExamA, 1, {{"preq", 1}, {"mark", 100}}), ExamItem(kExamB, 1, {})});
        QCOMPARE(exams[1]->Prerequisite(), exams[0]);
        m_win->Start(exams[1]);
        QVERIFY(Screen()->Current() != exams[1]);

        Take(exams[0], {0});
        QVERIFY(exams[0]->Passed());
        QCOMPARE(StoredExams(), QStringList{kExamA});
        QVERIFY(m_win->Learner().value("exams").toArray().contains(kExamA));
        m_win->Start(exams[1]);
        QCOMPARE(Screen()->Current(), exams[1]);
        QVERIFY(Screen()->isVisible());
    }

    // A pass of an exam whose id the document writes in capitals is stored in lower case and
    // still counts when the course is opened again.
    void passInCapitalsKept() {
        QString const upper = kExamA.toUpper();
        WExam *exam = One(ExamItem(upper, 1, {{"mark", 100}}));
        Take(exam, {0});
        QVERIFY(exam->Passed());
        QCOMPARE(StoredExams(), QStringList{kExamA});
        WExam *reopened =
            One(ExamItem(upper, 1, {{"mark", 100}}), QJsonArray::fromStringList(StoredExams()));
        QVERIFY(reopened && reopened->Passed());
    }

    // A version notice that arrives while an exam runs waits for the exam's end, so the exam
    // never runs hidden under it.
    void versionNoticeAfterExam() {
        HeldVersion service;
        QVERIFY(service.isListening());
        Window(QStringLiteral("http://127.0.0.1:%1/?p=2&v=33&u=6b6f7276616e650000000001")
                   .arg(service.serverPort()));
        QSignalSpy answered(&m_win->Network(), &QNetworkAccessManager::finished);
        WExam *exam = One(ExamItem(kExamA, 1, {{"time", 1}}));
        m_win->Start(exam);
        Click(Screen()->StartButton());
        QVERIFY(exam->Running());
        QTRY_COMPARE(service.held.size(), 1);
        service.Release();
        QTRY_COMPARE(answered.count(), 1);
        QVERIFY(Screen()->isVisible());
        QVERIFY(Screen()->Timer()->isVisible());
        QVERIFY(m_win->ErrorScreen()->isHidden());
        QVERIFY(m_win->Side()->isVisible());

        Click(Screen()->EndButton());
        QVERIFY(!exam->Running());
        QVERIFY(m_win->ErrorScreen()->isVisible());
        QVERIFY(m_win->Side()->isHidden());
    }

    // While an exam runs, another row, the back button and closing the window all give the
    // notice and leave the exam on screen.
    void runningExamCannotBeLeft() {
        QList<WExam *> const exams = Course({ExamItem(kExamA, 1, {}), ExamItem(kExamB, 1, {})});
        m_win->Start(exams[0]);
        Click(Screen()->StartButton());
        QVERIFY(exams[0]->Running());

        auto notices = [this] {
            int open = 0;
            for (WDialog *d : m_win->findChildren<WDialog *>())
                if (d->isVisible()) {
                    auto *label = d->Body()->findChild<QLabel *>();
                    label = label ? label : qobject_cast<QLabel *>(d->Body());
                    open += label && label->text().contains(
                                         QCoreApplication::translate("Win", "Exam Active."))
                                ? 1
                                : 0;
                    d->close();
                    d->deleteLater();
                }
            return open;
        };
        m_win->Start(exams[1]);
        QCOMPARE(notices(), 1);
        QCOMPARE(Screen()->Current(), exams[0]);
        m_pane->Back()->click();
        QCOMPARE(notices(), 1);
        QVERIFY(m_pane->isVisible());
        QVERIFY(m_win->close() == false);
        QCOMPARE(notices(), 1);
        QVERIFY(m_win->isVisible());
        QVERIFY(exams[0]->Running());
        QVERIFY(Screen()->isVisible());

        // A click on the running exam's own row changes nothing and says nothing.
        m_win->Start(exams[0]);
        QCOMPARE(notices(), 0);

        Click(Screen()->EndButton());
        m_win->Start(exams[1]);
        QCOMPARE(notices(), 0);
        QCOMPARE(Screen()->Current(), exams[1]);
    }

    void withoutQuestions() {
        WExam *exam = One(ExamItem(kExamA, 0, {{"mark", 60}, {"time", 5}}));
        m_win->Start(exam);
        QCOMPARE(Screen()->Current(), exam);
        QVERIFY(Screen()->ConditionsLabel()->isVisibleTo(Screen()));
        QVERIFY(Screen()->EmptyLabel()->isVisibleTo(Screen()));
        QVERIFY(!Screen()->StartButton()->isVisibleTo(Screen()));
        QVERIFY(Screen()->Questions().isEmpty());
    }

    // Rows are recreated by every opening of a course: the screen forgets its exam with the
    // old row and builds a new screen for the new one.
    void forgetsRowsOfAnOldOpening() {
        WExam *old = One(ExamItem(kExamA, 2, {}));
        m_win->Start(old);
        QWidget *screen = Screen()->Screen();
        WExam *fresh = One(ExamItem(kExamA, 2, {}));
        QTRY_VERIFY(Screen()->Current() == nullptr);
        QVERIFY(!Screen()->isVisible());
        QVERIFY(Screen()->Screen() == nullptr);
        m_win->Start(fresh);
        QCOMPARE(Screen()->Current(), fresh);
        QVERIFY(Screen()->Screen() != screen);
        QVERIFY(Screen()->StartButton()->isVisibleTo(Screen()));
    }

    // Answers land in random places of the 2 x 2 grid, each place used once.
    void shuffle() {
        QSet<QVector<int>> seen;
        QRandomGenerator random(7);
        for (int i = 0; i < 400; ++i) {
            QVector<int> places = MExam::Places(&random);
            seen.insert(places);
            std::sort(places.begin(), places.end());
            QCOMPARE(places, (QVector<int>{0, 1, 2, 3}));
        }
        QCOMPARE(seen.size(), 24);

        // Three answers leave one place empty; answer k sits where the shuffle put it.
        WExam *exam = One(ExamItem(kExamA, 1, {}, 3));
        m_win->Start(exam);
        auto *grid = qobject_cast<QGridLayout *>(
            Screen()->Questions().first()->findChild<QWidget *>("answers")->layout());
        QCOMPARE(grid->count(), 3);
        QCOMPARE(Screen()->Questions().first()->Group()->buttons().size(), 3);
    }

    // The conditions line in the bold interface font, which carries the five icons.
    void conditionsIcons() {
        WExam *exam =
            One(ExamItem(kExamA, 1, {{"preq", 1}, {"mark", 60}, {"time", 20}, {"wait", 90}}),
                QJsonArray{kExamA});
        m_win->Start(exam);
        QLabel *line = Screen()->ConditionsLabel();
        QString const text = line->text();
        int at = -1;
        for (char16_t icon : {0xE004, 0xE001, 0xE002, 0xE000, 0xE003}) {
            int const next = text.indexOf(QChar(icon));
            QVERIFY(next > at); // in this order
            at = next;
        }
        QVERIFY(text.contains(QString::fromUtf8("حداقل درصد صحیح: 60")));
        QVERIFY(text.contains(QString::fromUtf8("مدت آزمون: 20 دقیقه")));
        QVERIFY(text.contains(QString::fromUtf8("شرکت مجدد: 2 ساعت")));
        line->ensurePolished();
        QFont const font = line->font();
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("lmfont"));
        QVERIFY(font.bold());
        QFontMetrics const metrics(font);
        for (uint c = 0xE000; c <= 0xE004; ++c)
            QVERIFY2(metrics.inFontUcs4(c), qPrintable(QString::number(c, 16)));
    }

    // Every text of the screen in the interface's language: the conditions, the result, the
    // wait, the time-over and server notices. Farsi gives the screen's Persian words exactly;
    // English shows no Persian.
    void textsInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        for (QString const language : {"English", "Farsi", "Kurdi", "Arabic"})
            QTest::newRow(qPrintable(language)) << language;
    }
    void textsInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QTranslator catalogue;
        QVERIFY(Startup::LoadCatalogue(&catalogue, language));
        QCoreApplication::removeTranslator(&m_farsi);
        QCoreApplication::installTranslator(&catalogue);
        auto restore = qScopeGuard([this] { QCoreApplication::installTranslator(&m_farsi); });
        auto word = [&catalogue](char const *key) {
            return catalogue.translate("MExam", key);
        };
        WExam *exam = One(ExamItem(kExamA, 2, {{"preq", 1}, {"mark", 60}, {"time", 20},
                                               {"wait", 90}}));
        QStringList const keys{"Exam Prerequisite", "Exam Minimum %1", "Exam Duration %1",
                               "Exam Retake %1", "Exam Hours %1", "Exam Failed %1 %2.",
                               "Exam Wait %1.", "Exam Server Failure.", "Exam Time Over."};
        for (QString const &key : keys)
            QVERIFY2(!word(qPrintable(key)).isEmpty(), qPrintable(language + ": " + key));
        Take(exam, {1, 1});
        QString const conditions = Screen()->ConditionsLabel()->text();
        QVERIFY(conditions.contains(word("Exam Prerequisite")));
        QVERIFY(conditions.contains(word("Exam Minimum %1").arg(60)));
        QVERIFY(conditions.contains(word("Exam Duration %1").arg(20)));
        QVERIFY(conditions.contains(word("Exam Retake %1").arg(word("Exam Hours %1").arg(2))));
        QString const result = Screen()->ResultLabel()->text();
        QVERIFY(result.contains(word("Exam Failed %1 %2.").arg(0).arg(2)));
        QVERIFY(Screen()->WaitLabel()->text().startsWith(word("Exam Wait %1.").arg(QString())));
        QCOMPARE(Screen()->FailureLabel()->text(), word("Exam Server Failure."));
        QCOMPARE(Screen()->TimeOverLabel()->text(), word("Exam Time Over."));
        QString const shown =
            conditions + result + Screen()->WaitLabel()->text() +
            Screen()->FailureLabel()->text() + Screen()->TimeOverLabel()->text();
        if (language == "Farsi") {
            QVERIFY(conditions.contains(QString::fromUtf8(
                "<span style='white-space: nowrap; color: #B05;'>\uE001 پیش نیاز مطالب بعدی</span>")));
            QVERIFY(result.contains(QString::fromUtf8(
                "<div style='color:#B05'>› پاسخ صحیح به 0 از 2 سوال، حداقل نمره کسب نشد.</div>")));
            QCOMPARE(Screen()->FailureLabel()->text(),
                     QString::fromUtf8("› ارتباط با سرور برقرار نشد."));
        }
        if (language == "English") {
            for (QChar c : shown)
                QVERIFY2(c.script() != QChar::Script_Arabic, qPrintable(shown));
            QVERIFY(conditions.contains("Minimum correct answers: 60%"));
        }
    }

    // At 900 x 600, in both directions, with the sidebar open and closed: while the exam runs
    // and after it ends, at every scroll position, neither the countdown, nor the sidebar
    // button, nor the top bar covers a question, an answer, a button or the result.
    void floatingControlsCoverNothing_data() {
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("left to right, sidebar open") << true << true;
        QTest::newRow("left to right, sidebar closed") << true << false;
        QTest::newRow("right to left, sidebar open") << false << true;
        QTest::newRow("right to left, sidebar closed") << false << false;
    }
    void floatingControlsCoverNothing() {
        QFETCH(bool, ltr);
        QFETCH(bool, sidebar);
        bool const saved = CONFS->ltr;
        CONFS->ltr = ltr;
        Window();
        CONFS->ltr = saved;
        m_win->resize(900, 600);
        QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
        if (!sidebar)
            m_win->SideTog();
        QJsonObject item = ExamItem(kExamA, 5, {{"time", 10}, {"mark", 60}});
        QJsonArray questions = item["items"].toArray();
        for (int i = 0; i < questions.size(); ++i) {
            QJsonObject q = questions[i].toObject();
            q["desc"] = QStringLiteral("<p>Which of these answers is the right one?</p>");
            questions[i] = q;
        }
        item["items"] = questions;
        WExam *exam = One(item);
        m_win->Start(exam);
        Click(Screen()->StartButton());
        QVERIFY(exam->Running());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(Screen()->Timer()->isVisible());
        QVERIFY(m_win->Main()->Side()->isVisible());

        CheckUncovered();
        if (QTest::currentTestFailed())
            return;
        Answer({0, 0, 0, 1, 1});
        Click(Screen()->EndButton());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(Screen()->ResultLabel()->isVisible());
        CheckUncovered();
    }

    // A question written as a paragraph reads as one line with its number, which opens it.
    void questionNumberOpensItsLine_data() {
        QTest::addColumn<QString>("desc");
        QTest::newRow("paragraph") << "<p>Which one is right?</p>";
        QTest::newRow("plain") << "Which one is right?";
        QTest::newRow("heading and paragraph") << "<div><h3>Which one is right?</h3><p>x</p></div>";
    }
    void questionNumberOpensItsLine() {
        QFETCH(QString, desc);
        QJsonObject item = ExamItem(kExamA, 1, {});
        QJsonArray questions = item["items"].toArray();
        QJsonObject q = questions[0].toObject();
        q["desc"] = desc;
        questions[0] = q;
        item["items"] = questions;
        m_win->Start(One(item));
        QLabel *label = Screen()->Questions().first()->findChild<QLabel *>();
        QTextDocument document;
        document.setHtml(label->text());
        QTextBlock first = document.begin();
        while (first.isValid() && first.text().trimmed().isEmpty())
            first = first.next();
        QVERIFY(first.isValid());
        QCOMPARE(first.text(), QChar(0x200F) + QStringLiteral("1. Which one is right?"));
        QVERIFY(document.begin() == first); // no line before it
    }

    // The wheel over a page scrolls the page and leaves the volume alone, also past the page's
    // end and over a page too short to scroll; only the bare player area turns the volume.
    // The volume is read back from the store after the window closes.
    void wheelOverPages_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("notches");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("volume");
        QTest::newRow("long text, down past its end") << "long text" << -40 << true << 13;
        QTest::newRow("long text, up at its start") << "long text" << 5 << false << 13;
        QTest::newRow("short text") << "short text" << -20 << false << 13;
        QTest::newRow("running exam, down past its end") << "exam" << -40 << true << 13;
        QTest::newRow("player area") << "logo" << -5 << false << 8;
    }
    void wheelOverPages() {
        QFETCH(QString, screen);
        QFETCH(int, notches);
        QFETCH(bool, scrolls);
        QFETCH(int, volume);
        m_win->resize(900, 600);
        WSlider *gain = m_win->Main()->Foot()->Gain()->Slider();
        gain->setValue(13);

        QString paragraphs;
        for (int i = 0; i < (screen == "long text" ? 60 : 1); ++i)
            paragraphs += QStringLiteral("<p>A paragraph of the reading, number %1.</p>").arg(i);
        QJsonArray const items{
            QJsonObject{{"type", "txt"}, {"_id", "c0c0c0c0c0c0c0c0c0c0c0c1"}, {"name", "Reading"},
                        {"stat", 1}, {"text", paragraphs}},
            ExamItem(kExamA, 8, {{"time", 30}})};
        Course(items);
        QAbstractScrollArea *page = nullptr;
        if (screen == "exam") {
            WExam *exam = m_pane->findChildren<WExam *>().first();
            m_win->Start(exam);
            Click(Screen()->StartButton());
            QVERIFY(exam->Running());
            page = Screen();
        } else if (screen != "logo") {
            m_win->Start(m_pane->findChildren<WText *>().first());
            page = m_win->TextScreen();
        }
        if (page)
            QVERIFY(page->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *main = m_win->Main();
        QPoint const centre = main->mapTo(m_win.get(), main->rect().center());
        if (page)
            QVERIFY(page->isAncestorOf(TestWheel::Under(m_win.get(), centre)));
        TestWheel::Notches(m_win.get(), centre, notches);

        if (page)
            QCOMPARE(page->verticalScrollBar()->value() > 0, scrolls);
        QCOMPARE(gain->value(), volume);
        QCOMPARE(int(CONFS->pgain), volume);
        if (Screen()->Current())
            Screen()->Current()->SetRunning(false); // a running exam keeps the window open
        m_win->close();
        std::unique_ptr<Configs> stored(Configs::Load());
        QCOMPARE(int(stored->pgain), volume);
    }

    void picturePath_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << "q.png" << true;
        QTest::newRow("parent") << "../secret.png" << false;
        QTest::newRow("absolute") << "/etc/hostname" << false;
        QTest::newRow("sub folder") << "sub/q.png" << false;
        QTest::newRow("backslash") << "..\\secret.png" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("link out") << "link.png" << false;
        QTest::newRow("missing") << "none.png" << false;
    }
    void picturePath() {
        QFETCH(QString, name);
        QFETCH(bool, inside);
        QTemporaryDir root;
        QDir(root.path()).mkpath("data/sub");
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(root.filePath("data/q.png")));
        QVERIFY(image.save(root.filePath("data/sub/q.png")));
        QVERIFY(image.save(root.filePath("secret.png")));
        QFile::link(root.filePath("secret.png"), root.filePath("data/link.png"));
        QDir const data(root.filePath("data"));
        QCOMPARE(!LImage::PicturePath(data, name).isEmpty(), inside);
        LImage label;
        QCOMPARE(label.Load(data, name), inside);
        QCOMPARE(label.PictureWidth(), inside ? 8 : 0);
    }

    // A question picture keeps its aspect ratio at the label's width.
    void pictureAspect() {
        QDir(m_folder.path()).mkpath("data");
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(m_folder.filePath("data/p.png")));
        Screen()->SetFolder(QDir(m_folder.filePath("data")));
        QJsonObject item = ExamItem(kExamA, 1, {});
        QJsonArray questions = item["items"].toArray();
        QJsonObject q = questions[0].toObject();
        q["img"] = "p.png";
        questions[0] = q;
        item["items"] = questions;
        m_win->Start(One(item));
        Click(Screen()->StartButton()); // shows the questions
        auto *picture = Screen()->Questions().first()->findChild<LImage *>();
        QVERIFY(picture);
        QCOMPARE(picture->PictureWidth(), 400);
        picture->resize(200, 10);
        QCOMPARE(picture->minimumHeight(), 50);
        QCOMPARE(picture->maximumHeight(), 50);
    }
};

KORVANE_TEST_MAIN(tst_MExam)
#include "tst_MExam.moc"
