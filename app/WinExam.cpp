// The main window's side of exams: opening an exam row on the exam screen, keeping the learner
// in a running exam, and the learner document that a passed exam extends.
#include <utility>

#include <QCoreApplication>
#include <QJsonArray>

#include "app/WSide.h"
#include "app/Win.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "exam/MExam.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "player/BButton.h"
#include "player/WLogo.h"
#include "player/WMain.h"

bool Win::ExamActive() {
    WExam *exam = m_exam->Current();
    if (!exam || !exam->Running())
        return false;
    auto *notice = new WDialog(this);
    notice->Button(QCoreApplication::translate("WDialog", "Close"));
    notice->Message(tr("Exam Active."), true);
    return true;
}

void Win::ShowExam(WExam *exam) {
    m_main->HideAll();
    m_main->Logo()->hide();
    m_main->Side()->show();
    m_exam->Show(exam);
    m_main->Controls(true);
}

void Win::LeaveCourse() {
    if (ExamActive())
        return;
    Stop(true, false);
    m_exam->Forget();
    m_courseOpen = false;
    m_current = nullptr;
    // Nothing of the course stays on the player area, also not once the next course opens.
    m_main->HideAll();
    m_main->SetDefaultImage(QString());
    m_main->Logo()->show();
    m_side->Home();
}

void Win::ExamEnded() {
    if (!m_versionLater.isEmpty())
        UpdateAnswer(std::exchange(m_versionLater, QByteArray()));
}

void Win::ExamAnswers(QByteArray const &record) {
    Upload(Service::kExamAnswers, record, false);
}

void Win::ExamPassed(QByteArray const &examId) {
    QJsonArray exams = m_learner.value(QLatin1String("exams")).toArray();
    exams.append(QString::fromLatin1(examId.toHex()));
    m_learner.insert(QLatin1String("exams"), exams);
    Store::StoreLearner(m_lid, m_learner);
}
