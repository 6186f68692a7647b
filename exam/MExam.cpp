/*
 * Runs an exam inside a scroll area: it builds the questions, times the attempt, marks it and
 * handles the wait before a retake. Show builds a screen per exam and offers the start button or a
 * countdown. Starting asks the host for leave where needed, then Checked or Begin follows; Ending,
 * reached by the end button or the last tick, scores the answers and may record them. The
 * questions and both QTimers belong to m_screen and go with it, whereas m_timer is a label of the
 * area itself. m_check numbers the requests, so that answers to abandoned ones are dropped.
 */
#include "exam/MExam.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QHideEvent>
#include <QJsonArray>
#include <QLabel>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScroller>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWheelEvent>

#include "core/Configs.h"
#include "core/Json.h"
#include "exam/BLoad.h"
#include "exam/ExamHost.h"
#include "exam/LImage.h"
#include "exam/WQuestion.h"
#include "library/WExam.h"
#include "library/WSearch.h"
#include "player/WHead.h"
#include "player/WPane.h"

namespace {
constexpr int kIdBytes = 12;
constexpr int kTimerLeftPx = 18;   // the countdown sits in the bottom-left corner
constexpr int kTimerBottomPx = 48; // above the floating sidebar button's row
// The bottom band where the countdown and the player area's sidebar button float; the content
// ends above it.
constexpr int kFloatBandPx = kTimerBottomPx;
constexpr int kTimerHeightPx = 34;
constexpr qint64 kMinuteSec = 60;
constexpr qint64 kHourSec = 60 * kMinuteSec;
constexpr qint64 kDaySec = 24 * kHourSec;
constexpr int kMinutesShownUpTo = 60; // waits up to this read in minutes
constexpr int kHoursShownUpTo = 1440; // and up to this in hours, longer ones in days

// Kept as separate spaces by the pre-wrap style in Head; otherwise rich text would fold them into
// one.
QString const kJoin = QStringLiteral("     ");

QString Icon(char16_t code) {
    return QString(QChar(code));
}

// Icons U+E000 to U+E004 of the bold interface font stand before the conditions.
QString Condition(QString const &style, char16_t icon, QString const &text) {
    // Unbreakable inside, so an icon never parts from its text; lines break between conditions.
    return QStringLiteral("<span style='white-space: nowrap%1'>").arg(style) + Icon(icon) +
           QLatin1Char(' ') + text + QStringLiteral("</span>");
}
// Begins with a semicolon because Condition puts it right behind the nowrap declaration.
QString const kPassedStyle = QStringLiteral("; color: #098;");
QString const kAlertStyle = QStringLiteral("; color: #B05;");

QString const kAreaSheet =
    QStringLiteral("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}");
QString const kTimerSheet = QStringLiteral("background: rgba(0,0,0,0.4); color: #FFF; "
                                           "font-size: 15px; font-weight: bold; "
                                           "border-radius: 3px");
// The # selectors match object names given in the functions below and by LImage, so a name changed
// there loses its style.
QString const kScreenSheet = QStringLiteral(
    "QLabel {color: #333; font-size: 15px;}QRadioButton {color: #555; font-size: 13px;}"
    "QRadioButton::indicator::unchecked {border: 2px solid #AAA}"
    "QRadioButton::indicator::checked {border: 2px solid #AAA}QGroupBox {border: 0}"
    "BLoad {background: #409; border-radius: 5px}BLoad QLabel {color: #FFF; font-weight: bold}"
    "#question {border-top: 1px dotted #666}#image {border: 1px solid #999}"
    "#feature {color: #555; font-weight: bold; padding-top: 10px; font-size: 14px;}"
    "#result {font-size: 14px; font-weight: bold}"
    "#error {color: #B05; font-size: 14px; font-weight: bold}"
    "#head {background: #EEE; border-radius: 3px}");
// Only the first option of a question is named "answer", so this colours the correct ones.
QString const kGreenAnswers = QStringLiteral("#answer {color: #098}");

// a / b rounded to the nearest integer, halves up, for a >= 0 and b > 0.
qint64 HalfUp(qint64 a, qint64 b) {
    // 200 / 3 gives (400 + 3) / 6 = 67, and 90 / 60 gives (180 + 60) / 120 = 2.
    return (2 * a + b) / (2 * b);
}

// The num column is the second at which the wait began, not its end; Show adds the exam's wait to
// it. The caller still has to call next() to reach the row.
QSqlQuery StoredWait(QByteArray const &id) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(id);
    q.exec();
    return q;
}
} // namespace

MExam::MExam(QWidget *parent)
    : QScrollArea(parent), m_now([] { return QDateTime::currentSecsSinceEpoch(); }),
      m_random(QRandomGenerator::global()) {
    setStyleSheet(kAreaSheet);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // Laid out in the interface's direction: an English exam reads from the left.
    setLayoutDirection(CONFS && CONFS->ltr ? Qt::LeftToRight : Qt::RightToLeft);
    // The top bar and the bottom band's floating controls never cover the exam: the content
    // scrolls between them.
    setViewportMargins(0, WHead::kHeightPx, 0, kFloatBandPx);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);

    m_timer = new QLabel(QStringLiteral("00:00:00"), this);
    m_timer->setObjectName(QStringLiteral("timer"));
    m_timer->setStyleSheet(kTimerSheet);
    m_timer->setFixedHeight(kTimerHeightPx);
    m_timer->setContentsMargins(15, 0, 15, 0);
    m_timer->hide();
}

WExam *MExam::Current() const {
    return m_exam;
}

// No questions give -1, below even a minimum of 0. The rounded value decides the pass: 2 of 3 is
// 67 and meets a minimum of 67, although the exact share is 66.67.
int MExam::Percent(int correct, int count) {
    if (count <= 0)
        return -1;
    return int(HalfUp(qMax(0, correct) * qint64(100), count));
}

// 60 still reads as minutes; 61 to 1440 read as hours, so 90 gives 2 and 1440 gives 24; 1441 gives
// 1 day and 2160 gives 2. The hours' limit serves as the divisor too, being the minutes of a day.
QString MExam::WaitText(int minutes) {
    if (minutes <= kMinutesShownUpTo)
        return tr("Exam Minutes %1").arg(minutes);
    if (minutes <= kHoursShownUpTo)
        return tr("Exam Hours %1").arg(HalfUp(minutes, kMinuteSec));
    return tr("Exam Days %1").arg(HalfUp(minutes, kHoursShownUpTo));
}

// Each part shows from its own unit on: an hour left reads 1:0:0, never 0:0.
QString MExam::CountdownText(qint64 s) {
    // Unpadded: 90061 seconds give "1d/1:1:1". Each test is on the whole value, so a zero part in
    // the middle is not left out.
    QString text;
    if (s >= kDaySec)
        text += QStringLiteral("%1d/").arg(s / kDaySec);
    if (s >= kHourSec)
        text += QStringLiteral("%1:").arg((s % kDaySec) / kHourSec);
    if (s >= kMinuteSec)
        text += QStringLiteral("%1:").arg((s % kHourSec) / kMinuteSec);
    return text + QStringLiteral("%1").arg(s % kMinuteSec);
}

QString MExam::ClockText(qint64 seconds) {
    // Two digits per part, with the days in front only from one day on: 90061 gives "1d/01:01:01",
    // and a negative value reads 00:00:00.
    seconds = qMax<qint64>(0, seconds);
    QString const days =
        seconds >= kDaySec ? QStringLiteral("%1d/").arg(seconds / kDaySec) : QString();
    return days + QStringLiteral("%1:%2:%3")
                      .arg((seconds % kDaySec) / kHourSec, 2, 10, QLatin1Char('0'))
                      .arg((seconds % kHourSec) / kMinuteSec, 2, 10, QLatin1Char('0'))
                      .arg(seconds % kMinuteSec, 2, 10, QLatin1Char('0'));
}

QString MExam::Conditions(WExam const *exam) {
    QStringList parts;
    if (exam->Passed())
        parts << Condition(kPassedStyle, 0xE004, tr("Exam Passed"));
    if (exam->IsPrerequisite())
        parts << Condition(kAlertStyle, 0xE001, tr("Exam Prerequisite"));
    if (exam->MinPercent() != 0)
        parts << Condition(QString(), 0xE002, tr("Exam Minimum %1").arg(exam->MinPercent()));
    if (exam->Duration() > 0)
        parts << Condition(QString(), 0xE000, tr("Exam Duration %1").arg(exam->Duration()));
    if (exam->WaitMinutes() > 0)
        parts << Condition(QString(), 0xE003,
                           tr("Exam Retake %1").arg(WaitText(exam->WaitMinutes())));
    return parts.join(kJoin);
}

// A Fisher-Yates shuffle: bounded(i + 1) may pick i itself, which is what makes all orders equally
// likely. Entry k of the result is the grid cell of option k; the list has to hold kPlaces numbers
// counted from 0.
QVector<int> MExam::Places(QRandomGenerator *random) {
    QVector<int> places{0, 1, 2, 3};
    for (int i = kPlaces - 1; i > 0; --i)
        std::swap(places[i], places[int(random->bounded(quint32(i + 1)))]);
    return places;
}

// The exam id takes 12 bytes and the count of correct answers one; each answer then adds 12 bytes
// of question id and one for the chosen option. Three answers make 13 + 39 = 52 bytes. Shorter ids
// are padded with zero bytes, longer ones cut.
QByteArray MExam::Payload(QByteArray const &examId, int correct,
                          QList<QPair<QByteArray, int>> const &answers) {
    QByteArray payload = examId.leftJustified(kIdBytes, '\0', true);
    payload += char(qint8(correct));
    for (auto const &answer : answers)
        payload += answer.first.leftJustified(kIdBytes, '\0', true) + char(qint8(answer.second));
    return payload;
}

void MExam::Show(WExam *exam) {
    // The same exam keeps its screen, timers and a running attempt; only the choices are cleared.
    if (exam && exam == m_exam) {
        ClearAnswers();
        show();
        return;
    }
    // Before the screen goes, because it still touches that screen's start button.
    AbandonCheck();
    m_timer->hide();
    if (QWidget *old = takeWidget())
        old->deleteLater(); // with the old questions and timers
    // Otherwise the end of the previous exam object would call Forget and wipe the new one's
    // screen.
    disconnect(m_gone);
    m_exam = exam;
    m_questions.clear();
    m_screen = nullptr;
    if (!exam)
        return;
    m_gone = connect(exam, &QObject::destroyed, this, &MExam::Forget);
    Build(exam);
    show();

    if (exam->QuestionCount() == 0) {
        m_empty->show();
        return;
    }
    qint64 remaining = 0;
    QSqlQuery stored = StoredWait(exam->Id());
    // The stored start plus the wait, less the present time: start 1000, a wait of 10 minutes and
    // now 1300 leave 1000 + 600 - 1300 = 300 seconds. Without a row, or with the wait already
    // over, the start button is offered.
    if (stored.next())
        remaining = stored.value(0).toLongLong() + qint64(exam->WaitMinutes()) * kMinuteSec - Now();
    if (remaining > 0)
        Countdown(remaining);
    else
        m_start->show();
}

// Called while the exam object is being destroyed, so nothing here may call into it.
void MExam::Forget() {
    AbandonCheck();
    disconnect(m_gone);
    m_timer->hide();
    if (QWidget *old = takeWidget())
        old->deleteLater();
    m_exam = nullptr;
    m_questions.clear();
    m_screen = nullptr;
    hide();
}

// Everything below the head starts hidden; Show, Begin and Ending pick what appears. m_layout has
// to be set before the first Line call, which appends to it, so the order of the calls is the
// order on the screen.
void MExam::Build(WExam *exam) {
    m_screen = new QWidget;
    m_screen->setStyleSheet(kScreenSheet);
    m_layout = new QVBoxLayout(m_screen);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(5);
    m_layout->addWidget(Head(exam));

    m_container = new QWidget;
    auto *questions = new QVBoxLayout(m_container);
    questions->setSpacing(0);
    questions->setContentsMargins(0, 0, 0, 0);
    m_container->hide();
    QJsonArray const items = exam->Questions();
    for (int i = 0; i < items.size(); ++i) {
        WQuestion *question = Question(Json::Obj(items.at(i)), i + 1);
        if (i == 0)
            question->setObjectName(QString()); // only later questions get the rule above
        m_questions.append(question);
        questions->addWidget(question);
    }
    m_layout->addWidget(m_container);

    m_end = new BLoad(tr("End Exam"));
    m_start = new BLoad(tr("Start Exam"));
    m_end->hide();
    m_start->hide();
    m_layout->addWidget(m_end);
    m_layout->addWidget(m_start);
    m_layout->addSpacing(5);
    m_failure = Line(QStringLiteral("error"), tr("Exam Server Failure."));
    m_timeOver = Line(QStringLiteral("error"), tr("Exam Time Over."));
    m_result = Line(QStringLiteral("result"));
    m_wait = Line(QStringLiteral("error"));
    m_empty = Line(QStringLiteral("error"), tr("Exam No Questions."));
    m_layout->addStretch();
    setWidget(m_screen);

    m_examTimer = new QTimer(m_screen);
    m_examTimer->setTimerType(Qt::VeryCoarseTimer);
    m_examTimer->setInterval(m_tickMs);
    m_waitTimer = new QTimer(m_screen);
    m_waitTimer->setTimerType(Qt::VeryCoarseTimer);
    m_waitTimer->setInterval(m_tickMs);

    connect(m_end, &BLoad::Clicked, this, &MExam::Ending);
    connect(m_start, &BLoad::Clicked, this, &MExam::Starting);
}

QLabel *MExam::Line(QString const &name, QString const &text) {
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->hide();
    m_layout->addWidget(label);
    return label;
}

QWidget *MExam::Head(WExam *exam) {
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("head"));
    head->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(head);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    auto *title = new QLabel(
        QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: center'>") +
        exam->NameKey() + QStringLiteral("</div>"));
    title->setWordWrap(true);
    layout->addWidget(title);
    // The label of the previous exam goes with its screen, so no pointer to it may stay behind.
    m_conditions = nullptr;
    QString const conditions = Conditions(exam);
    if (!conditions.isEmpty()) {
        m_conditions = new QLabel(
            QStringLiteral(
                "<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>") +
            WPane::DirMark() + conditions + QStringLiteral("</div>"));
        m_conditions->setObjectName(QStringLiteral("feature"));
        m_conditions->setWordWrap(true);
        layout->addWidget(m_conditions);
    }
    return head;
}

WQuestion *MExam::Question(QJsonObject const &item, int number) {
    auto *question =
        new WQuestion(QByteArray::fromHex(Json::Str(item.value(QLatin1String("_id"))).toLatin1()));
    question->setObjectName(QStringLiteral("question"));
    auto *layout = new QVBoxLayout(question);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(15);
    // The number opens the question's first line, in the interface's direction.
    auto *text = new QLabel(
        QStringLiteral("<div>") +
        WSearch::InFirstBlock(WPane::DirMark() + QString::number(number) + QStringLiteral(". "),
                              Json::Str(item.value(QLatin1String("desc")))) +
        QStringLiteral("</div>"));
    text->setWordWrap(true);
    layout->addWidget(text);

    if (item.contains(QLatin1String("img"))) {
        auto *image = new LImage;
        image->Load(m_folder, Json::Str(item.value(QLatin1String("img"))));
        layout->addWidget(image, 0, Qt::AlignCenter);
    }

    auto *answers = new QWidget;
    answers->setObjectName(QStringLiteral("answers"));
    auto *grid = new QGridLayout(answers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Drawn once per screen: a further attempt on the same screen finds the options in the same
    // cells.
    QVector<int> const places = Places(m_random);
    QJsonArray const options = Json::Arr(item.value(QLatin1String("opts")));
    // The grid has four places; answers past the fourth are outside the format and left out.
    for (int k = 0; k < options.size() && k < kPlaces; ++k) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto *button = new QRadioButton;
        button->setFixedWidth(20);
        // The button's id is the option's index in the document, not its cell, so id 0 stays the
        // correct answer wherever it is shown.
        question->Group()->addButton(button, k);
        auto *label = new QLabel(
            QStringLiteral("<div>") +
            WSearch::InFirstBlock(WPane::DirMark(), Json::Str(options.at(k))) +
            QStringLiteral("</div>"));
        label->setWordWrap(true);
        if (k == 0)
            label->setObjectName(QStringLiteral("answer"));
        line->addWidget(button);
        line->addWidget(label);
        grid->addWidget(row, places[k] / 2, places[k] % 2);
    }
    layout->addWidget(answers);
    return question;
}

void MExam::ClearAnswers() {
    for (WQuestion *question : qAsConst(m_questions))
        question->Clear();
}

void MExam::Starting() {
    if (!m_exam)
        return;
    if (m_exam->Passed() || !m_exam->Online()) {
        Begin();
        return;
    }
    m_start->SetLoading(true);
    m_failure->hide();
    QPointer<MExam> self(this);
    // If this request is number 5 and AbandonCheck moves m_check to 6, the answer still carries 5
    // and is ignored.
    int const check = ++m_check;
    auto done = [self, check](int error, int wait) {
        // An answer that comes after the learner left the exam, or after its screen was
        // replaced, starts nothing: an exam must never run out of the learner's sight.
        if (self && check == self->m_check)
            self->Checked(error, wait);
    };
    if (m_host)
        m_host->ExamCheck(m_exam->Id(), done);
    else
        done(-1, 0); // no host to ask through: as if the service could not be reached
}

void MExam::AbandonCheck() {
    ++m_check;
    if (m_screen)
        m_start->SetLoading(false); // the button belongs to the screen
}

void MExam::Checked(int error, int wait) {
    m_start->SetLoading(false);
    if (error != 0) {
        m_failure->show();
        return;
    }
    if (wait > 0) {
        // The service tells the seconds left, whereas the table holds the start. Now 1000, 120
        // seconds left and a wait of 10 minutes store 520, from which Show gets 520 + 600 - 1000 =
        // 120 again.
        StoreWait(Now() + wait - qint64(m_exam->WaitMinutes()) * kMinuteSec);
        Countdown(wait);
        return;
    }
    Begin();
}

void MExam::Begin() {
    ClearAnswers();
    m_exam->SetRunning(true);
    m_container->show();
    m_result->hide();
    m_timeOver->hide();
    m_end->show();
    m_start->hide();
    if (m_exam->Duration() <= 0)
        return; // untimed: the learner ends it
    m_remaining = m_exam->Duration() * kMinuteSec;
    m_timer->setText(ClockText(m_remaining));
    m_timer->adjustSize();
    m_timer->move(kTimerLeftPx, height() - kTimerBottomPx);
    m_timer->show();
    m_timer->raise();
    // Without this a second attempt on the same screen would connect ExamTick twice and lose two
    // seconds per tick.
    m_examTimer->disconnect();
    connect(m_examTimer, &QTimer::timeout, this, &MExam::ExamTick);
    m_examTimer->start();
}

// The first tick shows the starting value again; the tick that shows 00:00:00 ends the exam.
void MExam::ExamTick() {
    if (!m_exam || !m_exam->Running())
        return;
    m_timer->setText(ClockText(m_remaining));
    // One minute starts at 60, so the 61st tick shows zero and brings -1.
    if (--m_remaining == -1) {
        m_timeOver->show();
        emit m_end->Clicked();
    }
}

void MExam::Ending() {
    if (!m_exam)
        return;
    m_exam->SetRunning(false);
    m_examTimer->stop();
    m_timer->hide();
    m_container->hide();
    m_result->show();
    m_end->hide();

    int correct = 0;
    // Option 0 is the correct one; an unanswered question counts as wrong.
    for (WQuestion *question : qAsConst(m_questions))
        correct += question->Answer() == 0 ? 1 : 0;
    bool const passed = Percent(correct, m_questions.size()) >= m_exam->MinPercent();
    // Read before Record changes it: the wait and the record depend on the state before this
    // attempt.
    bool const passedBefore = m_exam->Passed();
    int const wait = qMax(0, m_exam->WaitMinutes());
    if (!passed) {
        m_result->setText(QStringLiteral("<div style='color:#B05'>") +
                          tr("Exam Failed %1 %2.").arg(correct).arg(m_questions.size()) +
                          QStringLiteral("</div>"));
        // Only an exam not passed before makes the learner wait; otherwise a retake is open at
        // once.
        if (!passedBefore && wait != 0) {
            StoreWait(Now());
            Countdown(wait * kMinuteSec);
        } else {
            m_start->show();
        }
    } else {
        m_result->setText(QStringLiteral("<div style='color:#098'>") +
                          tr("Exam Passed %1 %2.").arg(correct).arg(m_questions.size()) +
                          QStringLiteral("</div>"));
        m_container->setStyleSheet(kGreenAnswers);
        m_container->show();
    }
    // A pass is recorded online and offline, a failure only online; once passed, further attempts
    // leave no record.
    if (!passedBefore && (passed || m_exam->Online()))
        Record(correct, passed);
    m_exam->UpdateMark(); // the row shows the pass or the wait at once
    emit Ended();
}

void MExam::Record(int correct, bool passed) {
    // Marked before the host is looked for, so a pass counts without a host as well.
    m_exam->SetPassed(passed);
    QList<QPair<QByteArray, int>> answers;
    // Unanswered questions are left out, so the payload may hold fewer answers than the exam has
    // questions.
    for (WQuestion *question : qAsConst(m_questions))
        if (question->Answer() >= 0)
            answers.append({question->Id(), question->Answer()});
    if (!m_host)
        return;
    m_host->ExamAnswers(Payload(m_exam->Id(), correct, answers));
    if (passed)
        m_host->ExamPassed(m_exam->Id());
}

void MExam::Countdown(qint64 seconds) {
    m_start->hide();
    m_wait->show();
    m_waitLeft = seconds;
    m_waitTimer->disconnect();
    connect(m_waitTimer, &QTimer::timeout, this, &MExam::WaitTick);
    // Shows the time at once instead of after the first interval. It also takes a second off, so
    // with 1 left it ends the wait here and the timer must not start.
    WaitTick();
    if (m_waitLeft > 0)
        m_waitTimer->start();
}

// From 3 the text reads 3, 2, 1, and the call that writes 1 also hides the line and brings the
// start button.
void MExam::WaitTick() {
    if (!m_waitTimer || m_waitLeft <= 0)
        return;
    m_wait->setText(tr("Exam Wait %1.").arg(CountdownText(m_waitLeft)));
    if (--m_waitLeft > 0)
        return;
    m_waitTimer->stop();
    m_waitTimer->disconnect();
    m_result->hide();
    m_timeOver->hide();
    m_wait->hide();
    m_start->show();
}

// Writes the row that StoredWait reads, so num has to be the start of the wait. The exam's mark is
// refreshed only after the row is written.
void MExam::StoreWait(qint64 num) {
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(m_exam->Id());
    q.addBindValue(num);
    q.exec();
    m_exam->UpdateMark();
}

void MExam::hideEvent(QHideEvent *event) {
    // A minimised window hides its widgets too; the learner has not left the exam then.
    if (!event->spontaneous())
        AbandonCheck();
    QScrollArea::hideEvent(event);
}

void MExam::resizeEvent(QResizeEvent *event) {
    // The viewport's resizes come here too: the screen's own height places the countdown.
    m_timer->move(kTimerLeftPx, height() - kTimerBottomPx);
    QScrollArea::resizeEvent(event);
}

void MExam::wheelEvent(QWheelEvent *event) {
    // The base class may leave the event unaccepted at the end of the scroll range; accepting it
    // afterwards keeps it from going on to the parent widgets.
    QScrollArea::wheelEvent(event);
    event->accept();
}

#include "moc_MExam.cpp"
