// The main window's side of the opened course: starting its rows and deleting their files.
#include "app/Win.h"

#include "downloads/CourseFolder.h"
#include "playback/Decoder.h"
#include "library/WExam.h"
#include "library/WMedia.h"

// Media and exam rows start so far, and only when the locks let them; text rows wait for
// their screen. Nothing starts while an exam runs.
void Win::Start(WContent *content) {
    if (auto *exam = qobject_cast<WExam *>(content)) {
        StartExam(exam);
        return;
    }
    if (ExamActive())
        return;
    auto *media = qobject_cast<WMedia *>(content);
    if (!media || media == m_media || !media->Enabled())
        return;
    if (WExam *exam = media->Prerequisite(); exam && !exam->Passed())
        return;
    Stop(false, false);
    m_decoder->SetCourseFolder(media->Dir());
    StartMedia(media, media->Item(), media->Info());
}

void Win::Remove(WMedia *media) {
    if (media == m_media)
        Stop(false, false);
    CourseFolder(media->Dir().path()).RemoveMedia(media->Id());
}
