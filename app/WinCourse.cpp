// The main window's side of the opened course: starting its rows and deleting their files.
#include "app/Win.h"

#include "downloads/CourseFolder.h"
#include "playback/Decoder.h"
#include "library/WExam.h"
#include "library/WMedia.h"

// Only media rows start so far, and only when the locks let them; text and exam rows wait for
// their screens.
void Win::Start(WContent *content) {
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
