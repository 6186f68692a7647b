#include "downloads/SDownloads.h"

#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QLabel>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <QVariant>

#include "core/CourseFolder.h"
#include "core/DownloadAddress.h"
#include "downloads/SDownloader.h"
#include "downloads/WDownload.h"
#include "playback/PostedCall.h"
#include "player/BButton.h"

SDownloads::SDownloads(QWidget *parent) : WPane(parent) {
    m_hostSuffix = DownloadAddress::DefaultSuffix();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer); // whole seconds; each edge has a second's margin
    BuildView();
    Load();
    m_worker = new SDownloader(this);
    connect(&m_timer, &QTimer::timeout, this, &SDownloads::Schedule);
    m_watch.setInterval(kClockWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &SDownloads::WatchClock);
}

SDownloads::~SDownloads() {
    // The worker's last report names this object; it goes first.
    delete m_worker;
}

void SDownloads::customEvent(QEvent *e) {
    if (!PostedCall::Run(e))
        WPane::customEvent(e);
}

void SDownloads::Load() {
    if (!m_query.exec(QStringLiteral("SELECT * FROM downloads")))
        return;
    const QSqlRecord record = m_query.record();
    const int id = record.indexOf(QStringLiteral("id"));
    const int lid = record.indexOf(QStringLiteral("lid"));
    const int cid = record.indexOf(QStringLiteral("cid"));
    const int mid = record.indexOf(QStringLiteral("mid"));
    const int low = record.indexOf(QStringLiteral("low"));
    const int size = record.indexOf(QStringLiteral("size"));
    const int name = record.indexOf(QStringLiteral("name"));
    while (m_query.next())
        Append(new WDownload(this, m_query.value(id).toInt(), m_query.value(lid).toByteArray(),
                             m_query.value(cid).toByteArray(), m_query.value(mid).toByteArray(),
                             m_query.value(low).toInt(), m_query.value(size).toLongLong(),
                             m_query.value(name).toString()));
    m_query.finish();
}

void SDownloads::Append(WDownload *row) {
    m_rows.append(row);
    m_list->addWidget(row);
    m_empty->hide();
}

WDownload *SDownloads::Add(QByteArray const &lid, QByteArray const &cid, QByteArray const &mid,
                           int low, qint64 size, QString const &name) {
    m_query.prepare(QStringLiteral(
        "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)"));
    m_query.addBindValue(lid);
    m_query.addBindValue(cid);
    m_query.addBindValue(mid);
    m_query.addBindValue(low);
    m_query.addBindValue(size);
    m_query.addBindValue(name);
    if (!m_query.exec())
        return nullptr; // this variant is queued already
    auto *row = new WDownload(this, m_query.lastInsertId().toInt(), lid, cid, mid, low, size, name);
    Append(row);
    Next();
    return row;
}

// The course's storage folder from the library; false when the course is gone from it or its
// folder is not an absolute path, so nothing is ever written elsewhere.
bool SDownloads::FolderOf(WDownload const *row, QString *path) {
    m_query.prepare(QStringLiteral("SELECT path FROM courses WHERE lid=? AND cid=?"));
    m_query.addBindValue(row->Lid());
    m_query.addBindValue(row->Cid());
    const bool found = m_query.exec() && m_query.next();
    *path = found ? m_query.value(0).toString() : QString();
    m_query.finish();
    return found && !path->isEmpty() && QDir::isAbsolutePath(*path);
}

void SDownloads::Next() {
    // The clock may have been set or the machine may have slept since the window was computed.
    if (m_from != -1 && Window(m_clock(), nullptr) != m_inWindow) {
        Schedule(); // comes back here when the window is open
        return;
    }
    if (m_paused || !m_inWindow || m_worker->busy || m_rows.isEmpty())
        return;
    for (WDownload *row : m_rows) {
        if (row->state >= 1)
            continue;
        if (!m_held.isEmpty() && row->Mid() == m_held)
            continue; // playback's own downloader writes this file
        QString folder;
        if (!FolderOf(row, &folder)) {
            // Failed like a refused download, so the queue moves on and "Reset Errors" retries
            // it once the course is back.
            row->state = kCourseGone;
            row->Pause(true);
            row->Fail(kCourseGone, 0);
            m_reset->show();
            continue;
        }
        m_current = row;
        m_currentId = row->Id();
        const auto variant =
            row->Low() ? CourseFolder::Variant::Low : CourseFolder::Variant::Normal;
        const QString name = CourseFolder::MediaFileName(row->Mid(), variant);
        m_worker->Start(DownloadAddress::QueueBase(row->Lid(), row->Cid(), name, m_hostSuffix),
                        ::CourseFolder(folder).MediaPath(row->Mid(), variant), row->Size());
        row->Pause(false);
        return;
    }
}

QDateTime SDownloads::Edge(QDate date, int hour) {
    constexpr int kMaxGapMinutes = 48 * 60; // gaps last an hour, in one zone's history a day
    if (hour >= kMidnightHour) {
        date = date.addDays(1);
        hour = 0;
    }
    // The wall time as plain numbers, stepped a minute at a time past a gap.
    const QDateTime wanted(date, QTime(std::max(hour, 0), 0), Qt::UTC);
    for (int minute = 0; minute <= kMaxGapMinutes; ++minute) {
        const QDateTime wall = wanted.addSecs(60 * minute);
        const QDateTime local(wall.date(), wall.time());
        if (local.isValid() && local.date() == wall.date() && local.time() == wall.time())
            return local;
    }
    return QDateTime(date, QTime(std::max(hour, 0), 0));
}

// Whether now lies inside the window (its start strictly past, its end strictly ahead) and, in
// dueMs, the time until its next edge.
bool SDownloads::Window(QDateTime const &now, qint64 *dueMs) const {
    const QDate today = now.date();
    const qint64 c = now.msecsTo(Edge(today, m_from));
    const qint64 e = now.msecsTo(Edge(today, m_till));
    const bool in = e > 0 && c < 0;
    if (dueMs) {
        if (in)
            *dueMs = e;
        else if (c < 0) // today's window is over: tomorrow's start
            *dueMs = now.msecsTo(Edge(today.addDays(1), m_from));
        else
            *dueMs = c;
    }
    return in;
}

void SDownloads::Schedule() {
    const QDateTime now = m_clock();
    qint64 due = 0;
    m_inWindow = Window(now, &due);
    m_timer.start(int(std::max<qint64>(due, 0)) + kEdgeMarginMs);
    m_watchWall = now;
    m_watchElapsed.restart();
    m_watch.start();
    Apply(m_paused, QByteArray());
}

void SDownloads::WatchClock() {
    const QDateTime now = m_clock();
    const qint64 jump = m_watchWall.msecsTo(now) - m_watchElapsed.restart();
    m_watchWall = now;
    if (std::abs(jump) > kClockJumpMs || Window(now, nullptr) != m_inWindow)
        Schedule();
}

void SDownloads::Set(int from, int till) {
    m_off->setVisible(from == -1);
    m_pause->setVisible(from != -1);
    m_from = from;
    m_till = till;
    m_inWindow = false;
    m_timer.stop();
    m_watch.stop();
    if (from != -1)
        Schedule();
    else
        m_worker->Stop(false); // rows keep their state
}

void SDownloads::Pause(bool paused, QByteArray const &mid) {
    m_held = paused ? mid : QByteArray();
    Apply(paused, mid);
}

void SDownloads::Release(QByteArray const &lid, QByteArray const &cid, QByteArray const &mid) {
    if (m_current && m_worker->busy && m_current->Lid() == lid && m_current->Cid() == cid &&
        (mid.isEmpty() || m_current->Mid() == mid))
        m_worker->Stop(true);
}

// Pauses or resumes; with the mid of the row being fetched, returns once its file is closed.
void SDownloads::Apply(bool paused, QByteArray const &mid) {
    m_paused = paused;
    if (paused || !m_inWindow) {
        // Whoever plays this item opens its file next: the worker must have closed it.
        const bool same = m_current && m_current->Mid() == mid;
        m_worker->Stop(same);
    } else {
        Next();
    }
    if (paused)
        SetPauseIcon(m_inWindow ? QStringLiteral("play_on") : QStringLiteral("play"));
    else
        SetPauseIcon(m_inWindow ? QStringLiteral("pause_on") : QStringLiteral("pause"));
}

void SDownloads::Reset() {
    for (WDownload *row : m_rows) {
        row->state = WDownload::kWaiting;
        row->ClearError();
    }
    m_reset->hide();
    Next();
}

void SDownloads::Delete(WDownload *row) {
    m_query.prepare(QStringLiteral("DELETE FROM downloads WHERE id=?"));
    m_query.addBindValue(row->Id());
    m_query.exec();
    m_query.finish();
    row->hide();
    m_rows.removeOne(row);
    m_list->removeWidget(row);
    // Reports name rows by id, so a late one about this row finds nothing to bring back.
    row->deleteLater();
    if (m_rows.isEmpty())
        m_empty->show();
    if (row == m_current) {
        m_current = nullptr;
        if (m_worker->busy) {
            m_worker->Stop(false); // its last report starts the next row
            return;
        }
    }
    Next();
}

void SDownloads::Update(double progress, int code, int fileError) {
    // The worker reports only while busy, and the current row changes only while it is idle.
    const int id = m_currentId;
    PostedCall::Post(
        this, [this, id, progress, code, fileError] { Report(id, progress, code, fileError); });
}

void SDownloads::WorkerIdle() {
    // The final report is handled before busy is clear; this picks up what it could not start.
    PostedCall::Post(this, [this] { Next(); });
}

void SDownloads::Report(int id, double progress, int code, int fileError) {
    WDownload *row = nullptr;
    for (WDownload *r : m_rows)
        if (r->Id() == id)
            row = r;
    if (!row) { // deleted meanwhile: only the queue moves on
        if (progress >= 1 || code != 0)
            Next();
        return;
    }
    if (progress < 1) {
        row->SetProgress(progress);
        if (code != 0) {
            row->Pause(true);
            row->state = code;
            if (code > 0) {
                row->Fail(code, fileError);
                m_reset->show();
            }
        }
    }
    if (progress >= 1)
        Delete(row); // the file is complete
    else if (code != 0)
        Next();
}

void SDownloads::SetPauseIcon(QString const &name) {
    if (name == m_pauseIcon)
        return;
    m_pauseIcon = name;
    static const QStringList kNames = {QStringLiteral("play"), QStringLiteral("pause"),
                                       QStringLiteral("play_on"), QStringLiteral("pause_on")};
    m_pause->setIcon(m_icons[kNames.indexOf(name)]);
}

#include "moc_SDownloads.cpp"
