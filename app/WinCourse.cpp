// The main window's side of the opened course: opening it, starting its rows, deleting their
// files, and reporting database failures.
#include <QSqlError>

#include "app/Configs.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "downloads/CourseFolder.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "playback/Decoder.h"

// Opening a course comes with the course pane's controller; the list already hands the
// identifiers over.
void Win::Course(QByteArray const &lid, QByteArray const &cid) {
    if (m_courseOpen)
        return;
    m_lid = lid;
    m_cid = cid;
}

bool Win::DbError(QSqlError const &error) {
    if (error.type() == QSqlError::NoError)
        return false;
    auto *dialog = new WDialog(this);
    dialog->Button(tr("Reset APP"), [] { CONFS->Reset(); });
    dialog->Message("<div>" + tr("DB %1 Error.").arg(int(error.type())) + "</div></div>" +
                        error.driverText().toHtmlEscaped() + "</div>",
                    true);
    return true;
}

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
