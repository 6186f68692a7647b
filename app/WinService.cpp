// The main window's service requests: the upload queue and its replay at start, the version
// check, the exam check and the package support page.
#include <QDesktopServices>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include "BuildSettings.h"
#include "app/WSide.h"
#include "app/Win.h"
#include "core/Startup.h"
#include "exam/MExam.h"
#include "library/WExam.h"
#include "player/WMain.h"

namespace {
constexpr int kUnstored = -1;        // a record the queue could not keep
constexpr int kNewVersionCode = 1;   // a newer build exists
constexpr int kUpdateRequired = 550; // this build is no longer supported

// Stores a whole record in the upload queue; its row id, or kUnstored.
int Queue(QByteArray const &body) {
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
    insert.addBindValue(body);
    if (!insert.exec())
        return kUnstored;
    bool ok = false;
    int const id = insert.lastInsertId().toInt(&ok);
    return ok ? id : kUnstored;
}
} // namespace

void Win::SetCourseIds(QByteArray const &lid, QByteArray const &cid) {
    m_lid = lid;
    m_cid = cid;
}

void Win::Upload(int id, QByteArray body, bool queueOnly) {
    if (id < 0) {
        body.prepend(Service::RecordHeader(id, m_lid, m_cid));
        id = Queue(body);
        if (queueOnly && id != kUnstored)
            return;
    }
    Post(id, body);
}

void Win::Post(int id, QByteArray const &body) {
    if (id != kUnstored) {
        if (m_sending.contains(id))
            return;
        m_sending.insert(id);
    }
    m_service.PostRecord(body, [this, id, body](bool accepted) {
        if (id == kUnstored) {
            // The queue refused it before; it may take it now, for the next start.
            if (!accepted)
                Queue(body);
            return;
        }
        m_sending.remove(id);
        if (!accepted)
            return; // stays queued for the next start
        QSqlQuery remove;
        remove.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?"));
        remove.addBindValue(id);
        remove.exec();
    });
}

void Win::ReplayUploads() {
    QSqlQuery rows(QStringLiteral("SELECT * FROM uploads"));
    while (rows.next())
        Upload(rows.value(QStringLiteral("id")).toInt(),
               rows.value(QStringLiteral("body")).toByteArray(), false);
}

void Win::CheckUpdate() {
    m_service.CheckVersion([this](bool ok, QByteArray const &body) {
        if (ok)
            UpdateAnswer(body);
    });
}

void Win::UpdateAnswer(QByteArray const &body) {
    int required = 0;
    int newest = 0;
    if (!Service::ParseVersion(body, &required, &newest) || newest <= Startup::kBuildNumber)
        return;
    WExam const *exam = m_exam->Current();
    if (exam && exam->Running()) {
        // Over a running exam the notice would leave it running out of sight: it waits for the
        // exam's end.
        m_versionLater = body;
        return;
    }
    m_main->HideAll();
    if (required > Startup::kBuildNumber) {
        // No longer supported: the learner cannot go on from here.
        ShowError(kUpdateRequired, 0, QString());
        m_side->hide();
        SideIcons();
    } else {
        ShowError(kNewVersionCode, 0, QString());
    }
}

void Win::ExamCheck(QByteArray const &examId, std::function<void(int, int)> const &done) {
    m_service.CheckExam(m_lid, examId, done);
}

void Win::Support() {
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("https://%1/%2/%3")
                 .arg(QLatin1String(BuildSettings::kProductWebHost),
                      QString::fromLatin1(m_lid.toHex()), QString::fromLatin1(m_cid.toHex()))));
}
