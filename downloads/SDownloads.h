// The download list: the queue of media files fetched one at a time by the worker, inside the
// daily window set on the settings page, paused while an item plays; and the sidebar pane that
// shows it. User-interface thread, except Update and WorkerIdle, which the worker calls.
#pragma once

#include <atomic>
#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QSqlQuery>
#include <QTimer>

#include "player/WPane.h"

class BButton;
class QLabel;
class QVBoxLayout;
class SDownloader;
class WDownload;

class SDownloads : public WPane {
    Q_OBJECT
public:
    // Each window edge is acted on this long after it, so the next look falls safely past it.
    static constexpr int kEdgeMarginMs = 1000;
    static constexpr int kMidnightHour = 24; // a window till 24 closes at the end of the day
    // A row whose course is no longer in the library: it has no folder to be written into.
    static constexpr int kCourseGone = 4;
    // The window is computed anew this often, and at once when the clock has moved by more than
    // kClockJumpMs against the time that passed: a clock set by hand or a machine waking from
    // sleep, which the timer of the next edge (counting elapsed time) does not notice.
    static constexpr int kClockWatchMs = 10000;
    static constexpr int kClockJumpMs = 2000;

    // Builds the pane with the rows of the `downloads` table and starts the worker. The
    // schedule starts with the first Set.
    explicit SDownloads(QWidget *parent = nullptr);
    ~SDownloads() override;

    // Queues one variant of a media item: inserts the row and appends it; null when the
    // variant is already queued (or the insert fails).
    WDownload *Add(QByteArray const &lid, QByteArray const &cid, QByteArray const &mid, int low,
                   qint64 size, QString const &name);
    // Starts the next eligible row when the queue may run.
    void Next();
    // Recomputes the window from the clock and arms the timer for its next edge.
    void Schedule();
    // New window hours: from 0 to 23, or -1 for off; till from + 1 to 24.
    void Set(int from, int till);
    // Playback pauses the queue with the item it plays, and resumes it with an empty mid when it
    // stops. When mid names the row being fetched, returns only once the worker has closed its
    // file; until playback stops, no row of that item is fetched, also when the learner resumes
    // the queue meanwhile.
    void Pause(bool paused, QByteArray const &mid);
    // Before a course's files (or one item's, when mid is not empty) are removed: stops the
    // worker when it fetches one of them and returns once it has closed the file. The row stays
    // and is fetched again from what is left.
    void Release(QByteArray const &lid, QByteArray const &cid, QByteArray const &mid);
    // Makes failed rows eligible again.
    void Reset();
    // Removes a row from the table and the list.
    void Delete(WDownload *row);
    // Worker thread: a report about the current row; handled on the user-interface thread.
    void Update(double progress, int code, int fileError);
    // Worker thread: the worker is free for the next row.
    void WorkerIdle();

    // A window edge on a day: the hour's local time, 24 for the next day's midnight. An hour that
    // the clock skips that day moves to the first minute after it that exists.
    static QDateTime Edge(QDate date, int hour);

    // Tests: the clock the window is read from, how often it is watched, and the download hosts'
    // suffix.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void SetClockWatch(int ms) { m_watch.setInterval(ms); }
    void SetHostSuffix(QString const &suffix) { m_hostSuffix = suffix; }

    SDownloader *Worker() const { return m_worker; }
    QList<WDownload *> const &Rows() const { return m_rows; }
    WDownload *Current() const { return m_current; }
    bool InWindow() const { return m_inWindow; }
    bool Paused() const { return m_paused; }
    QTimer const &Timer() const { return m_timer; }
    BButton *ResetButton() const { return m_reset; }
    BButton *PauseButton() const { return m_pause; }
    BButton *HelpButton() const { return m_help; }
    QLabel *OffNotice() const { return m_off; }
    QLabel *EmptyNotice() const { return m_empty; }
    // The pause button's icon name: "play", "pause", "play_on" or "pause_on".
    QString PauseIcon() const { return m_pauseIcon; }

protected:
    void customEvent(QEvent *e) override; // runs the calls posted to this thread

private:
    void BuildView();
    void Load();
    void Append(WDownload *row);
    void Report(int id, double progress, int code, int fileError);
    bool FolderOf(WDownload const *row, QString *path);
    bool Window(QDateTime const &now, qint64 *dueMs) const;
    void WatchClock();
    void Apply(bool paused, QByteArray const &mid);
    void SetPauseIcon(QString const &name);

    // queue state
    int m_from = 0;
    int m_till = 0;
    bool m_inWindow = false;
    bool m_paused = false;
    WDownload *m_current = nullptr;  // the row fetched now or last; null once it is deleted
    QByteArray m_held;               // the item playback holds: never fetched meanwhile
    std::atomic<int> m_currentId{0}; // its id, read by the worker thread when it reports
    QList<WDownload *> m_rows;       // in fetch order
    QTimer m_timer;
    QTimer m_watch;               // looks at the clock between the edges
    QDateTime m_watchWall;        // the clock at the last look
    QElapsedTimer m_watchElapsed; // the time passed since it
    QSqlQuery m_query;
    SDownloader *m_worker = nullptr;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    QString m_hostSuffix;

    // view
    QVBoxLayout *m_list = nullptr;
    BButton *m_reset = nullptr;
    BButton *m_pause = nullptr;
    BButton *m_help = nullptr;
    QLabel *m_off = nullptr;
    QLabel *m_empty = nullptr;
    QString m_pauseIcon;
    QIcon m_icons[4]; // play, pause, play_on, pause_on
};
