// An exam row: the exam's settings and questions, whether the learner has passed it, and
// whether it runs now. GUI thread.
#pragma once

#include <functional>

#include <QJsonArray>

#include "library/WContent.h"

class QTimer;

class WExam : public WContent {
    Q_OBJECT
public:
    // The clock (seconds since the epoch) and how often a retake wait on the row is brought up
    // to date; tests change them.
    static std::function<qint64()> now;
    static int refreshMs;

    WExam(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite);

    bool Passed() const { return m_passed; }
    void SetPassed(bool passed) { m_passed = passed; }
    bool Running() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    // Later rows need this exam passed.
    bool IsPrerequisite() const { return Value().gates; }
    // The service is asked before each start and told of failures.
    bool Online() const { return Value().online; }
    int MinPercent() const { return Value().minPercent; }
    int WaitMinutes() const { return Value().waitMinutes; }
    int QuestionCount() const { return Value().questions.size(); }
    QJsonArray const &Questions() const { return Value().questions; }

    // The mark shows passed, or the wait left after a failed attempt (from the stored wait
    // timestamp); the item's own progress does not count for an exam.
    void ShowProgress(Progress::Item const &item) override;
    // Shows the mark anew after an attempt ended or the service imposed a wait.
    void UpdateMark();
    // Seconds before the exam may be taken again; 0 when it may now.
    qint64 WaitLeft() const;
    // The wait as the row shows it: minutes up to an hour, then hours, then days.
    static QString WaitText(qint64 seconds);

private:
    bool m_passed;
    bool m_running = false;
    QTimer *m_refresh = nullptr;
};
