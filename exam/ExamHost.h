// What the exam screen asks of the program around it: the service's leave before an attempt,
// and where a counted attempt goes. The main window implements it. GUI thread.
#pragma once

#include <functional>

#include <QByteArray>

class ExamHost {
public:
    virtual ~ExamHost() = default;

    // Asks the service whether an exam may start; done(error, wait) exactly once.
    virtual void ExamCheck(QByteArray const &examId, std::function<void(int, int)> const &done) = 0;
    // Queues a counted attempt's record for the service and posts it.
    virtual void ExamAnswers(QByteArray const &record) = 0;
    // A passed exam opens the rows it gates.
    virtual void ExamPassed(QByteArray const &examId) = 0;
};
