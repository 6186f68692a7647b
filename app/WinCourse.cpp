// The main window's side of the opened course: opening it, fetching its pictures, starting and
// stopping its rows, deleting their files, and reporting database failures.
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "app/WSide.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/CourseFolder.h"
#include "core/DownloadAddress.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "downloads/SDownloads.h"
#include "errors/MError.h"
#include "exam/MExam.h"
#include "library/MText.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WText.h"
#include "playback/Decoder.h"
#include "playback/MImage.h"
#include "playback/Player.h"
#include "player/BButton.h"
#include "player/WFoot.h"
#include "player/WMain.h"

namespace {
constexpr int kLimitedCode = 584; // the row lies outside the learner's access
constexpr int kExamCode = 5;      // the row's prerequisite exam is not passed
QString const kData = QStringLiteral("data");

QJsonObject Object(QByteArray const &json) {
    return QJsonDocument::fromJson(json).object();
}
} // namespace

void Win::Course(QByteArray const &lid, QByteArray const &cid) {
    if (m_courseOpen)
        return;
    m_courseOpen = true;
    setCursor(Qt::WaitCursor);
    m_side->setEnabled(false);
    m_main->Loading(0, QString());
    QCoreApplication::processEvents();

    SetCourseIds(lid, cid);
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT path, info, data FROM courses WHERE lid = ? AND cid = ?"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    if (!q.exec()) {
        // The dialog's "Reset APP" is the way out; the window stays busy behind it.
        DbError(q.lastError());
        return;
    }
    if (!q.next()) {
        CourseLoad(kNoCourseCode, 0, tr("Course Missing."));
        return;
    }
    // Read apart from the course row: a database of another version has no learner documents,
    // which reads as an empty one, not as a failed query.
    QJsonObject learner;
    QSqlError learnerError;
    if (!Store::LoadLearner(lid, &learner, &learnerError)) {
        DbError(learnerError);
        return;
    }
    m_courseFolder = QDir(q.value(0).toString());
    m_courseFolder.mkpath(kData);
    QJsonObject const info = Object(q.value(1).toByteArray());
    QJsonArray const data = QJsonDocument::fromJson(q.value(2).toByteArray()).array();
    SetLearner(learner);

    m_decoder->SetCourseFolder(m_courseFolder);
    m_decoder->SetDownloadBase(DownloadAddress::PlaybackBase(lid, cid));
    m_courseName = info.value(QLatin1String("name")).toString();

    // The rows of the previous course go with the tree; nothing may point at them.
    m_current = nullptr;
    m_started = nullptr;
    m_examTarget = nullptr;
    m_side->Courses()->setEnabled(false);
    QCoreApplication::processEvents();
    m_side->Courses()->hide();
    m_course->Course(m_courseFolder, info, data, learner);
    // The screens and the surface are ready before a row can be clicked: a video started before
    // a course picture that has to be fetched arrives must have a surface to show on.
    QString const img = info.value(QLatin1String("img")).toString();
    PrepareScreens(img);
    QCoreApplication::processEvents();
    setCursor(Qt::ArrowCursor);
    m_side->setEnabled(true);
    QCoreApplication::processEvents();

    QPointer<Win> self(this);
    QString const folder = m_courseFolder.path();
    Image(img, [self, img, folder] {
        // Only for the opening that asked: the learner may have left for another course.
        if (self && self->m_courseOpen && self->m_courseFolder.path() == folder)
            self->CoursePicture(img);
    });
    Images(data);

    QSqlQuery last;
    last.prepare(QStringLiteral("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?"));
    last.addBindValue(QDateTime::currentMSecsSinceEpoch());
    last.addBindValue(lid);
    last.addBindValue(cid);
    if (!last.exec())
        DbError(last.lastError());
}

void Win::PrepareScreens(QString const &picture) {
    QDir const data(m_courseFolder.filePath(kData));
    m_main->Image()->SetFolder(data);
    m_exam->SetFolder(data);
    m_main->SetDefaultImage(picture);
    if (CONFS->vgpu)
        AllowOpenGl();
    m_main->BuildSurface(CONFS->vgpu, CONFS->vhwd, CONFS->vquality);
}

void Win::CoursePicture(QString const &name) {
    // A row started or refused while the picture was on its way owns the area now; the picture
    // shows when that row stops.
    if (m_started || m_media || !m_error->isHidden())
        return;
    m_main->Loading(1);
    m_main->Image()->Show(name);
}

void Win::CourseLoad(int code, int sub, QString const &text) {
    QCoreApplication::processEvents();
    if (code != 0) {
        m_main->HideAll();
        ShowError(code, sub, text, true);
        m_courseOpen = false;
    }
    setCursor(Qt::ArrowCursor);
    m_side->setEnabled(true);
    QCoreApplication::processEvents();
}

WContent *Win::StartedContent() const {
    return m_started;
}

WMedia *Win::CurrentMedia() const {
    return m_current;
}

WExam *Win::ExamTarget() const {
    return m_examTarget;
}

void Win::Back() {
    LeaveCourse();
}

void Win::Image(QString const &name, std::function<void()> const &done) {
    QCoreApplication::processEvents();
    // A refused name has no file to wait for: it is treated as a picture that is missing.
    QString const path = CourseFolder(m_courseFolder.path()).PicturePath(name);
    if (path.isEmpty() || QFileInfo::exists(path)) {
        done();
        return;
    }
    m_service.FetchPicture(name, [path, done](bool ok, QByteArray const &body) {
        if (ok) {
            // Written whole or not at all, so a failed write never leaves half a picture.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(body);
                file.commit();
            }
        }
        done();
    });
}

void Win::Images(QJsonArray const &items) {
    for (QJsonValue const &value : items) {
        QJsonObject const item = value.toObject();
        if (item.value(QLatin1String("items")).isArray())
            Images(item.value(QLatin1String("items")).toArray());
        if (item.contains(QLatin1String("img")))
            Image(item.value(QLatin1String("img")).toString(), [] {});
        for (QJsonValue const &name : item.value(QLatin1String("imgs")).toArray())
            Image(name.toString(), [] {});
    }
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

void Win::Start(WContent *content) {
    if (!content || content == m_started || m_decoder->PendingStarts() > 1 || ExamActive())
        return;
    Stop(false, false);
    m_main->Loading(0, QString());
    if (!content->Enabled()) {
        m_main->HideAll();
        ShowError(kLimitedCode, 0, QString());
        return;
    }
    m_examTarget = content->Prerequisite();
    if (m_examTarget && !m_examTarget->Passed()) {
        m_main->HideAll();
        ShowError(kExamCode, 0, QString());
        return;
    }
    m_started = content;
    content->Mark(true);
    switch (content->Kind()) {
    case WContent::Text:
        m_main->HideAll();
        m_main->Side()->show();
        if (auto *text = qobject_cast<WText *>(content))
            m_text->Show(text);
        content->SetRead();
        m_main->Controls(true);
        break;
    case WContent::Exam:
        m_examTarget = qobject_cast<WExam *>(content);
        m_main->HideAll();
        m_main->Side()->show();
        ShowExam(m_examTarget);
        m_main->Controls(true);
        break;
    case WContent::Media:
        if (auto *media = qobject_cast<WMedia *>(content)) {
            m_current = media;
            StartMedia(media, media->Item(), media->Info());
        }
        break;
    }
}

void Win::Stop(bool keepScreen, bool quitting) {
    if (m_decoder) {
        m_main->Controls(true);
        if (!m_decoder->Stopped() && m_decoder->player()->Running())
            m_decoder->player()->SetPlaying(false);
        SetPlaying(false);
    }
    if (!keepScreen) {
        m_main->HideAll();
        m_main->Image()->Show(m_main->DefaultImage());
    }
    if (m_started)
        m_started->Mark(false);
    if (m_media) {
        // A start stopped before the decoder reported where it is keeps the stored position.
        if (m_positionReported) {
            QSqlQuery resume;
            resume.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
            resume.addBindValue(m_item.id);
            resume.addBindValue(m_lastPosition);
            if (!resume.exec())
                DbError(resume.lastError());
        }
        CloseSpan();
        m_spanStart = 0;
        m_lastPosition = 0;
        m_main->Foot()->Playing(0);
        if (!m_spans.isEmpty()) {
            Upload(Service::kViewRecord, ViewRecord(m_item.id, m_spans), quitting);
            m_spans.clear();
        }
        m_decoder->Stop();
        if (quitting)
            m_decoder->Shutdown();
        m_media = nullptr;
        PauseDownloads(false, QByteArray());
    }
    m_started = nullptr;
    m_examTarget = nullptr;
}

void Win::Remove(WMedia *media) {
    if (media == m_media)
        Stop(false, false);
    ReleaseFiles(m_lid, m_cid, media->Id());
    CourseFolder(media->Dir().path()).RemoveMedia(media->Id());
}

void Win::ReleaseFiles(QByteArray const &lid, QByteArray const &cid, QByteArray const &mid) {
    if (SDownloads *downloads = m_side->Downloads())
        downloads->Release(lid, cid, mid);
}

void Win::Download(WMedia *media, int variant, qint64 size) {
    if (SDownloads *downloads = m_side->Downloads())
        downloads->Add(m_lid, m_cid, media->Id(), variant, size, media->Name());
}

void Win::CoursesChanged() {
    // The card whose menu asked is deleted with the old list: not before its menu has returned.
    QTimer::singleShot(1, this, [this] { m_side->Home(); });
}

void Win::PauseDownloads(bool pause, QByteArray const &mid) {
    if (SDownloads *downloads = m_side->Downloads())
        downloads->Pause(pause, mid);
}
