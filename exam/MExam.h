// The exam screen over the player area: an exam's title and conditions, then its questions with
// a countdown, the result, and the wait before a failed exam may be taken again. Asks the course
// service before each attempt at an online exam and hands counted attempts to its host (the main
// window's upload queue). User-interface thread only.
#pragma once

#include <functional>

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QScrollArea>

class BLoad;
class ExamHost;
class QLabel;
class QRandomGenerator;
class QTimer;
class QVBoxLayout;
class WExam;
class WQuestion;

class MExam : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kPlaces = 4; // answers sit in a 2 x 2 grid

    explicit MExam(QWidget *parent = nullptr);

    // Whom the screen asks before an attempt and tells of its end; without one an online exam
    // cannot start and attempts go nowhere.
    void SetHost(ExamHost *host) { m_host = host; }

    // Shows the exam screen for a row. The exam already on screen keeps its state and only
    // loses the chosen answers; another exam replaces the whole screen.
    void Show(WExam *exam);
    // Forgets the exam on screen and clears the screen: its row is going away with the course
    // pane, and a row of a later opening must never be taken for it.
    void Forget();

    // The course's "data" folder, where the question pictures are.
    void SetFolder(QDir const &folder) { m_folder = folder; }
    QDir const &Folder() const { return m_folder; }

    // Rules of the screen, kept apart so that they can be checked one by one.
    // Percentage of correct answers rounded to the nearest integer, halves up; -1 without
    // questions.
    static int Percent(int correct, int count);
    // Minutes up to 60, hours up to 1440, days from there, rounded halves up; in the words of
    // the interface's language.
    static QString WaitText(int minutes);
    // Remaining wait as days "d/", hours, minutes and seconds without leading zeros: 3725 s
    // read "1:2:5", 3600 s "1:0:0".
    static QString CountdownText(qint64 seconds);
    // The running exam's remaining time as "hh:mm:ss", with the whole days before it as "%1d/"
    // from a day on: 90061 s read "1d/01:01:01".
    static QString ClockText(qint64 seconds);
    // The conditions line of an exam: the texts that apply, or empty when none does.
    static QString Conditions(WExam const *exam);
    // The places of four answers in the 2 x 2 grid, shuffled with the generator.
    static QVector<int> Places(QRandomGenerator *random);
    // An attempt as the service receives it: the exam id, the correct count as a signed byte,
    // then each answered question's id and its chosen answer's index as a signed byte. Ids are
    // kept at their 12 bytes, so a malformed one cannot shift the rest of the record.
    static QByteArray Payload(QByteArray const &examId, int correct,
                              QList<QPair<QByteArray, int>> const &answers);

    // Test hooks: the clock (seconds since the epoch), the timers' interval (a long one keeps
    // them from firing, and a test ticks them itself) and the answers' shuffle.
    void SetClock(std::function<qint64()> now) { m_now = std::move(now); }
    void SetTickInterval(int ms) { m_tickMs = ms; }
    void SetRandom(QRandomGenerator *random) { m_random = random; }
    // One second of the running exam and of the wait countdown.
    void ExamTick();
    void WaitTick();

    WExam *Current() const;
    QList<WQuestion *> const &Questions() const { return m_questions; }
    QLabel *Timer() const { return m_timer; }
    QWidget *Screen() const { return m_screen; }
    QWidget *Container() const { return m_container; }
    BLoad *StartButton() const { return m_start; }
    BLoad *EndButton() const { return m_end; }
    QLabel *FailureLabel() const { return m_failure; }
    QLabel *TimeOverLabel() const { return m_timeOver; }
    QLabel *ResultLabel() const { return m_result; }
    QLabel *WaitLabel() const { return m_wait; }
    QLabel *EmptyLabel() const { return m_empty; }
    QLabel *ConditionsLabel() const { return m_conditions; }
    QTimer *ExamTimer() const { return m_examTimer; }
    QTimer *WaitTimer() const { return m_waitTimer; }

signals:
    // A running exam has ended, by the learner or by its clock.
    void Ended();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The learner has moved on: an exam check still waiting is abandoned.
    void hideEvent(QHideEvent *event) override;
    // The wheel belongs to the page: it scrolls, and at either end it goes nowhere else, so it
    // never reaches the player area's volume.
    void wheelEvent(QWheelEvent *event) override;

private:
    void Build(WExam *exam);
    QWidget *Head(WExam *exam);
    WQuestion *Question(QJsonObject const &item, int number);
    QLabel *Line(QString const &name, QString const &text = QString());
    void ClearAnswers();
    void Starting();
    void Checked(int error, int wait);
    void Begin();
    void Ending();
    void Record(int correct, bool passed);
    void Countdown(qint64 seconds);
    void StoreWait(qint64 num);
    // Drops the answer of the exam check in flight, if any, and frees the start button.
    void AbandonCheck();
    qint64 Now() const { return m_now(); }

    QPointer<WExam> m_exam;         // the exam shown; null after its row is gone
    QMetaObject::Connection m_gone; // forgets the exam when its row goes
    QDir m_folder;
    ExamHost *m_host = nullptr;
    QLabel *m_timer;
    QList<WQuestion *> m_questions;

    // the screen of the exam shown, replaced as a whole by another exam
    QWidget *m_screen = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_conditions = nullptr;
    QWidget *m_container = nullptr;
    BLoad *m_start = nullptr;
    BLoad *m_end = nullptr;
    QLabel *m_failure = nullptr;
    QLabel *m_timeOver = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_wait = nullptr;
    QLabel *m_empty = nullptr; // the notice of an exam without questions
    QTimer *m_examTimer = nullptr;
    QTimer *m_waitTimer = nullptr;
    qint64 m_remaining = 0; // seconds of the running exam still to show
    qint64 m_waitLeft = 0;  // seconds of the wait countdown still to show
    // Numbers the exam checks; only the answer to the latest one, asked while the learner
    // stays on this screen, is used.
    int m_check = 0;

    std::function<qint64()> m_now;
    int m_tickMs = kTickMs;
    QRandomGenerator *m_random;
};
