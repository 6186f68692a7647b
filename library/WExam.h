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

    // passed: the learner's list of passed exam ids.
    WExam(int rowNumber, QJsonObject const &item, WSegment *segment, WExam *prerequisite,
          bool enabled, QJsonArray const &passed);

    bool Passed() const { return m_passed; }
    void SetPassed(bool passed) { m_passed = passed; }
    bool Running() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    // Later rows need this exam passed.
    bool IsPrerequisite() const { return m_preq; }
    // The service is asked before each start and told of failures.
    bool Online() const { return m_online; }
    int MinPercent() const { return m_mark; }
    int WaitMinutes() const { return m_wait; }
    int QuestionCount() const { return m_questions.size(); }
    QJsonArray const &Questions() const { return m_questions; }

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
    bool m_preq;
    bool m_online;
    bool m_running = false;
    int m_mark;
    int m_wait;
    QJsonArray m_questions;
    QTimer *m_refresh = nullptr;
};
