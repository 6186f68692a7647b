// An exam row: the exam's settings and questions, whether the learner has passed it, and
// whether it runs now. GUI thread.
#pragma once

#include <QJsonArray>

#include "library/WContent.h"

class WExam : public WContent {
    Q_OBJECT
public:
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

private:
    bool m_passed;
    bool m_preq;
    bool m_online;
    bool m_running = false;
    int m_mark;
    int m_wait;
    QJsonArray m_questions;
};
