// The main window's error overlay and text viewer: building them into the player area, the
// overlay's buttons, and showing a failure.
#include <QDesktopServices>

#include "app/Win.h"
#include "core/Startup.h"
#include "errors/MError.h"
#include "exam/MExam.h"
#include "library/MText.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "player/WLogo.h"
#include "player/WMain.h"

void Win::BuildScreens() {
    m_exam = new MExam(m_main);
    m_exam->SetHost(this);
    m_main->SetExamScreen(m_exam);
    m_text = new MText(m_main);
    m_main->SetTextScreen(m_text);
    m_error = new MError(m_main);
    m_error->SetDomain(domain);
    m_main->SetErrorScreen(m_error);
}

void Win::ConnectError() {
    connect(m_error, &MError::RetryContent, this, &Win::RetryMedia);
    connect(m_error, &MError::Redownload, this, &Win::RedownloadMedia);
    connect(m_error, &MError::Exam, this, &Win::GoToExam);
    connect(m_error, &MError::RetryCourse, this, &Win::RetryCourse);
    connect(m_error, &MError::Support, this, &Win::Support);
    connect(m_error, &MError::Open, this,
            [](QUrl const &page) { QDesktopServices::openUrl(page); });
}

void Win::ShowError(int code, int sub, QString const &text, bool course) {
    m_error->Show(code, sub, text, course ? MError::Retrying::Course : MError::Retrying::Content);
    if (!m_error->isHidden())
        m_main->Logo()->hide();
}

void Win::RetryMedia() {
    Start(m_current);
}

// The files may be damaged: they go, and the item starts from the download.
void Win::RedownloadMedia() {
    WMedia *media = m_current;
    if (!media)
        return;
    Remove(media);
    Start(media);
}

void Win::GoToExam() {
    Start(m_examTarget);
}

void Win::RetryCourse() {
    Course(m_lid, m_cid);
}
