// ctest: labels threads
// The download list as a queue against the local course service: the night window under an
// injected clock, pausing for playback, failures and "Reset Errors", deleting, rows whose course
// is gone, and a restart after the process was killed in the middle of a download.
#include <time.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScrollArea>
#include <QToolTip>
#include <QTranslator>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "common/TestSupport.h"
#include "core/CourseFolder.h"
#include "core/DownloadAddress.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "player/BButton.h"
#include "player/WLoad.h"
#include "tools/ServiceProcess.h"

namespace {

const QByteArray kLid = QByteArray::fromHex("0a0b");
const QByteArray kCid = QByteArray::fromHex("0c0d");
const QByteArray kGoneCid = QByteArray::fromHex("0e0f");
constexpr int kContentBytes = 400000;
const char *const kChildDb = "KORVANE_DL_CHILD_DB";
const char *const kChildSuffix = "KORVANE_DL_CHILD_SUFFIX";

QByteArray Mid(int n) {
    return QByteArray::fromHex("5f01ab000000000000000000") + char(n);
}
QString FileName(int n) {
    return CourseFolder::MediaFileName(Mid(n), CourseFolder::Variant::Normal);
}

SDownloader::Timing Fast() {
    SDownloader::Timing t;
    t.retryStepMs = 1;
    t.retrySteps = 5;
    return t;
}

QDateTime At(const QString &time) {
    return QDateTime(QDate(2026, 3, 10), QTime::fromString(time, "hh:mm:ss.zzz"));
}

// The process's local time zone for one test: local times are read through the C library, which
// follows TZ once it is set again.
class Zone {
public:
    explicit Zone(const QByteArray &name)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", name);
        tzset();
    }
    ~Zone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// The helper process of the kill test: the queue on the parent's database, running until killed.
int ChildMain(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(qEnvironmentVariable(kChildDb));
    if (!db.open())
        return 3;
    auto *queue = new SDownloads;
    queue->SetHostSuffix(qEnvironmentVariable(kChildSuffix));
    queue->SetClock([] { return At("12:00:00.000"); });
    queue->Set(0, 24);
    return app.exec();
}

} // namespace

class tst_SDownloads : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_course;
    std::unique_ptr<SDownloads> m_queue;
    QByteArray m_content[4];
    QDateTime m_now;

    QString Suffix() const {
        return QStringLiteral(":%1").arg(m_service->Ready().value("downloadPort").toInt());
    }
    QString OnDiskPath(int n) const { return m_course->filePath(FileName(n)); }
    QByteArray OnDisk(int n) const {
        QFile f(OnDiskPath(n));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QString LogPath(int n) const {
        return "/" + DownloadAddress::CoursePath(kLid, kCid) + "/" + FileName(n);
    }
    QString LastQuery(int n) const {
        const QStringList made = Queries(n);
        return made.isEmpty() ? QString() : made.last();
    }
    QStringList Queries(int n) const {
        QStringList made;
        for (const QJsonObject &e : m_service->LogFor(LogPath(n)))
            made << e.value("query").toString();
        return made;
    }
    void MakeQueue() {
        m_queue = std::make_unique<SDownloads>();
        m_queue->SetHostSuffix(Suffix());
        m_queue->SetClock([this] { return m_now; });
        m_queue->Worker()->SetTiming(Fast());
    }
    WDownload *Add(int n, const QByteArray &cid = kCid) {
        return m_queue->Add(kLid, cid, Mid(n), 0, m_content[n].size(),
                            QStringLiteral("Item %1").arg(n));
    }
    bool Faults(const QByteArray &json) {
        return m_service->Control(R"({"faults":)" + json + "}") == 200;
    }
    bool Idle(int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (m_queue->Worker()->busy && t.elapsed() < TestSupport::Scaled(ms))
            QTest::qWait(5);
        QTest::qWait(20); // the reports queued before the worker went idle
        return !m_queue->Worker()->busy;
    }
    bool Spinning(WDownload *row) const { return row->Spinner() && !row->Spinner()->isHidden(); }
    bool Failed(WDownload *row) const { return row->ErrorIcon() && !row->ErrorIcon()->isHidden(); }

private slots:
    void initTestCase() {
        QVERIFY(Store::Open());
        Store::Prepare();
    }

    void init() {
        QSqlQuery().exec("DELETE FROM downloads");
        QSqlQuery().exec("DELETE FROM courses");
        m_service = std::make_unique<ServiceProcess>();
        for (int n = 0; n < 4; ++n)
            m_content[n] =
                m_service->AddMedia(kLid.toHex(), kCid.toHex(), FileName(n), kContentBytes - n);
        QVERIFY(m_service->Start());
        m_course = std::make_unique<QTemporaryDir>(TestSupport::TempRoot() + "/course-XXXXXX");
        QSqlQuery q;
        q.prepare("INSERT INTO courses (lid, cid, path) VALUES (?, ?, ?)");
        q.addBindValue(kLid);
        q.addBindValue(kCid);
        q.addBindValue(m_course->path());
        QVERIFY(q.exec());
        m_now = At("12:00:00.000");
        MakeQueue();
    }

    void cleanup() {
        m_queue.reset();
        m_service.reset();
        m_course.reset();
    }

    // The window and the timer's next edge, plus one second, for a clock reading.
    void schedule_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("till");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<int>("dueMs");
        const int hour = 3600 * 1000;
        QTest::newRow("1 to 6 at 00:59:59") << 1 << 6 << "00:59:59.000" << false << 2000;
        QTest::newRow("1 to 6 at 01:00:00, not yet") << 1 << 6 << "01:00:00.000" << false << 1000;
        QTest::newRow("1 to 6 at 01:00:01") << 1 << 6 << "01:00:01.000" << true << 5 * hour;
        QTest::newRow("1 to 6 at 06:00:01") << 1 << 6 << "06:00:01.000" << false << 19 * hour;
        QTest::newRow("22 to 24 at 23:00") << 22 << 24 << "23:00:00.000" << true << hour + 1000;
        QTest::newRow("22 to 24 at 00:00:01")
            << 22 << 24 << "00:00:01.000" << false << 22 * hour - 1000 + 1000;
        QTest::newRow("0 to 24 at noon") << 0 << 24 << "12:00:00.000" << true << 12 * hour + 1000;
        QTest::newRow("6 to 3 at 04:00") << 6 << 3 << "04:00:00.000" << false << 2 * hour + 1000;
        QTest::newRow("6 to 3 at 07:00") << 6 << 3 << "07:00:00.000" << false << 23 * hour + 1000;
        QTest::newRow("5 to 5 at 05:30")
            << 5 << 5 << "05:30:00.000" << false << 23 * hour + hour / 2 + 1000;
    }
    void schedule() {
        QFETCH(int, from);
        QFETCH(int, till);
        QFETCH(QString, now);
        QFETCH(bool, inWindow);
        QFETCH(int, dueMs);
        m_now = At(now);
        m_queue->Set(from, till);
        QCOMPARE(m_queue->InWindow(), inWindow);
        QVERIFY(m_queue->Timer().isActive());
        QCOMPARE(m_queue->Timer().interval(), dueMs);
        QCOMPARE(m_queue->PauseIcon(), inWindow ? QString("pause_on") : QString("pause"));
        QVERIFY(m_queue->OffNotice()->isHidden());
        QVERIFY(!m_queue->PauseButton()->isHidden());
    }

    // Days on which the clock skips an hour, at 02:00 or at midnight: an edge inside the gap
    // moves to the first minute after it, so the window opens (or stays open) that night and the
    // timer aims at a moment that comes.
    void scheduleSkippedHour_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("till");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<int>("dueMs");
        const int minute = 60 * 1000;
        const int hour = 60 * minute;
        // 29 March 2026: 02:00 becomes 03:00.
        const QDate berlin(2026, 3, 29);
        QTest::newRow("Berlin, from in the gap, before it")
            << QByteArray("Europe/Berlin") << berlin << 2 << 6 << "01:30" << false
            << 30 * minute + 1000;
        QTest::newRow("Berlin, from in the gap, after it")
            << QByteArray("Europe/Berlin") << berlin << 2 << 6 << "03:30" << true
            << 2 * hour + 30 * minute + 1000;
        QTest::newRow("Berlin, till in the gap") << QByteArray("Europe/Berlin") << berlin << 1 << 2
                                                 << "01:30" << true << 30 * minute + 1000;
        // 8 March 2026: 02:00 becomes 03:00.
        const QDate newYork(2026, 3, 8);
        QTest::newRow("New York, from in the gap") << QByteArray("America/New_York") << newYork << 2
                                                   << 6 << "04:00" << true << 2 * hour + 1000;
        QTest::newRow("New York, till in the gap") << QByteArray("America/New_York") << newYork << 0
                                                   << 2 << "01:59" << true << minute + 1000;
        // 8 March 2026: midnight becomes 01:00.
        QTest::newRow("Havana, from at the skipped midnight")
            << QByteArray("America/Havana") << QDate(2026, 3, 8) << 0 << 5 << "01:30" << true
            << 3 * hour + 30 * minute + 1000;
        QTest::newRow("Havana, till 24 before the skipped midnight")
            << QByteArray("America/Havana") << QDate(2026, 3, 7) << 22 << 24 << "23:00" << true
            << hour + 1000;
        QTest::newRow("Havana, tomorrow's start at the skipped midnight")
            << QByteArray("America/Havana") << QDate(2026, 3, 7) << 0 << 6 << "23:30" << false
            << 30 * minute + 1000;
        // 29 March 2026: midnight becomes 01:00.
        QTest::newRow("Beirut, from at the skipped midnight")
            << QByteArray("Asia/Beirut") << QDate(2026, 3, 29) << 0 << 6 << "02:00" << true
            << 4 * hour + 1000;
    }
    void scheduleSkippedHour() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(int, from);
        QFETCH(int, till);
        QFETCH(QString, now);
        QFETCH(bool, inWindow);
        QFETCH(int, dueMs);
        Zone local(zone);
        m_now = QDateTime(day, QTime::fromString(now, "hh:mm"));
        QVERIFY(m_now.isValid());
        m_queue->Set(from, till);
        QCOMPARE(m_queue->InWindow(), inWindow);
        QCOMPARE(m_queue->Timer().interval(), dueMs);
    }

    // The clock set forward out of the window, or the machine waking up after it: the window is
    // computed anew when the queue looks for its next row and when the clock watch sees the
    // jump, not only when the timer of the old edge fires; and again on the way back.
    void clockJumps_data() {
        QTest::addColumn<bool>("watch"); // noticed by the clock watch, not by a look for a row
        QTest::newRow("a row added") << false;
        QTest::newRow("the clock watch") << true;
    }
    void clockJumps() {
        QFETCH(bool, watch);
        QVERIFY(Faults(R"([{"throttleBps":50000}])"));
        m_now = At("02:00:00.000");
        if (watch)
            m_queue->SetClockWatch(20);
        WDownload *row = Add(0);
        m_queue->Set(1, 6);
        QVERIFY(m_queue->Worker()->busy);
        QCOMPARE(m_queue->Timer().interval(), 4 * 3600 * 1000 + 1000);
        m_now = At("09:00:00.000");
        if (!watch)
            Add(1);
        QTRY_VERIFY(!m_queue->InWindow());
        QCOMPARE(m_queue->Timer().interval(), 16 * 3600 * 1000 + 1000);
        QVERIFY(Idle());
        QCOMPARE(row->state, int(WDownload::kInterrupted));
        m_now = At("03:00:00.000");
        if (!watch)
            Add(2);
        QTRY_VERIFY(m_queue->InWindow());
        QTRY_VERIFY(m_queue->Worker()->busy);
        QCOMPARE(m_queue->Current(), row);
    }

    // While an item plays, the learner's resume runs the queue without it: the next row is
    // fetched, the played item is left to playback's own downloader until playback stops.
    void resumeWhilePlaying() {
        QVERIFY(Faults(
            QStringLiteral(R"([{"file":"%1","throttleBps":100000}])").arg(FileName(0)).toUtf8()));
        WDownload *a = Add(0);
        WDownload *b = Add(1);
        m_queue->Set(0, 24);
        QCOMPARE(m_queue->Current(), a);
        QTRY_VERIFY(!a->ProgressLabel()->text().isEmpty() && a->ProgressLabel()->text() != "0%");
        m_queue->Pause(true, Mid(0)); // playback starts item 0
        QVERIFY(!m_queue->Worker()->busy);
        QTRY_COMPARE(Queries(0).size(), 1);
        m_queue->PauseButton()->click(); // the learner resumes the queue
        QVERIFY(!m_queue->Paused());
        QCOMPARE(m_queue->Current(), b);
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows(), QList<WDownload *>{a}, 20000);
        QVERIFY(Idle());
        QVERIFY(!m_queue->Worker()->busy);
        QCOMPARE(Queries(0).size(), 1);
        QVERIFY(Faults("[]"));
        m_queue->Pause(false, QByteArray()); // playback stops
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QCOMPARE(OnDisk(0), m_content[0]);
    }

    // Before the files of the item being fetched are removed ("Delete File", "Redownload",
    // "Delete Files", the course's removal), the worker lets go of its file; the row stays and
    // is fetched again from what is left. Removing another item's files leaves it running.
    void releaseBeforeRemoval_data() {
        QTest::addColumn<QByteArray>("mid"); // empty: the whole course
        QTest::addColumn<bool>("stops");
        QTest::newRow("the item") << Mid(0) << true;
        QTest::newRow("the course") << QByteArray() << true;
        QTest::newRow("another item") << Mid(1) << false;
    }
    void releaseBeforeRemoval() {
        QFETCH(QByteArray, mid);
        QFETCH(bool, stops);
        QVERIFY(Faults(R"([{"throttleBps":100000,"times":1}])"));
        WDownload *row = Add(0);
        m_queue->Set(0, 24);
        QTRY_VERIFY(QFileInfo(OnDiskPath(0)).size() > 10000);
        m_queue->Release(kLid, kCid, mid);
        QCOMPARE(m_queue->Worker()->busy.load(), !stops);
        if (!stops)
            return;
        QVERIFY(QFile::remove(OnDiskPath(0)));
        QCOMPARE(m_queue->Rows(), QList<WDownload *>{row});
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QCOMPARE(OnDisk(0), m_content[0]);
        QTRY_COMPARE(Queries(0).count(QStringLiteral("r=0&f=3&v=33&bytes=0")), 2); // again
    }

    // A file deleted or cut short under the worker by someone else is not taken for complete:
    // the row is fetched again from the length that is there and ends whole.
    void fileChangedUnderTransfer_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << true;
        QTest::newRow("cut short") << false;
    }
    void fileChangedUnderTransfer() {
        QFETCH(bool, deleted);
        QVERIFY(Faults(R"([{"throttleBps":200000,"times":1}])"));
        Add(0);
        m_queue->Set(0, 24);
        QTRY_VERIFY(QFileInfo(OnDiskPath(0)).size() > 10000);
        const int left = deleted ? 0 : 1000;
        if (deleted)
            QVERIFY(QFile::remove(OnDiskPath(0)));
        else
            QVERIFY(QFile::resize(OnDiskPath(0), left));
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QCOMPARE(OnDisk(0), m_content[0]);
        // Asked again from the length that is there (from 0 once more when deleted).
        QTRY_COMPARE(Queries(0).count(QStringLiteral("r=0&f=3&v=33&bytes=%1").arg(left)),
                     deleted ? 2 : 1);
    }

    // A server that keeps answering 400: the row fails with 400 after the bounded fresh starts
    // and the queue moves on to the next row.
    void refusingServerMovesOn() {
        QVERIFY(
            Faults(QStringLiteral(R"([{"file":"%1","status":400}])").arg(FileName(0)).toUtf8()));
        WDownload *a = Add(0);
        Add(1);
        m_queue->Set(0, 24);
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows(), QList<WDownload *>{a}, 20000);
        QCOMPARE(a->state, 400);
        QVERIFY(Failed(a));
        QCOMPARE(OnDisk(1), m_content[1]);
        QVERIFY(Idle());
        // The service logs the last refusal when its exchange ends, maybe after the row failed.
        QTRY_VERIFY(Queries(0).size() >= 3);
        QCOMPARE(Queries(0).size(), 3);
    }

    // An item of 2 GiB and more keeps its size in the table and in the row, and is fetched from
    // the bytes there (a sparse file of 2 GiB) up to that size before the row goes.
    void largeItem() {
        const qint64 size = (qint64(1) << 31) + 4096;
        const QByteArray tail = m_content[3].left(4096);
        QFile served(m_service->ContentFile(kLid.toHex(), kCid.toHex(), FileName(3)));
        QVERIFY(served.open(QIODevice::ReadWrite));
        if (!served.resize(size))
            QSKIP("no sparse file of 2 GiB here");
        QVERIFY(served.seek(size - tail.size()) && served.write(tail) == tail.size());
        served.close();
        QFile local(OnDiskPath(3));
        QVERIFY(local.open(QIODevice::ReadWrite));
        QVERIFY(local.resize(size - tail.size()));
        local.close();
        QVERIFY(m_queue->Add(kLid, kCid, Mid(3), 0, size, "large"));
        MakeQueue(); // read back from the table
        QCOMPARE(m_queue->Rows().size(), 1);
        QCOMPARE(m_queue->Rows().at(0)->Size(), size);
        m_queue->Set(0, 24);
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QTRY_COMPARE(Queries(3), QStringList{"r=0&f=3&v=33&bytes=2147483648"});
        QVERIFY(local.open(QIODevice::ReadOnly));
        QCOMPARE(local.size(), size);
        QVERIFY(local.seek(size - tail.size()));
        QCOMPARE(local.read(tail.size()), tail);
    }

    // The window 1 to 6 end to end: nothing before it, the row at its start, the row
    // interrupted at its end with the timer on the next day's start.
    void windowRuns() {
        QVERIFY(Faults(R"([{"throttleBps":50000}])"));
        WDownload *row = Add(0);
        m_now = At("00:59:59.000");
        m_queue->Set(1, 6);
        QVERIFY(!m_queue->Worker()->busy);
        QVERIFY(!row->Spinner());
        m_now = At("01:00:01.000");
        m_queue->Schedule(); // as the timer would
        QVERIFY(m_queue->Worker()->busy);
        QCOMPARE(m_queue->Current(), row);
        QVERIFY(Spinning(row));
        QTRY_VERIFY(row->ProgressLabel()->text() != "0%" &&
                    !row->ProgressLabel()->text().isEmpty());
        m_now = At("06:00:01.000");
        m_queue->Schedule();
        QVERIFY(!m_queue->InWindow());
        QCOMPARE(m_queue->Timer().interval(), 19 * 3600 * 1000);
        QVERIFY(Idle());
        QCOMPARE(row->state, int(WDownload::kInterrupted));
        QVERIFY(!Spinning(row));
        QVERIFY(!Failed(row));
        const int kept = OnDisk(0).size();
        QVERIFY(kept > 0 && kept < kContentBytes);
        // Next night it continues from the bytes on disk.
        QVERIFY(Faults("[]"));
        m_now = At("01:00:01.000");
        m_queue->Schedule();
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QTRY_COMPARE(LastQuery(0), QStringLiteral("r=0&f=3&v=33&bytes=%1").arg(kept));
        QCOMPARE(OnDisk(0), m_content[0]);
        QVERIFY(!m_queue->EmptyNotice()->isHidden());
    }

    // "Off" while a file is fetched: the worker stops, the row is interrupted, the pause button
    // goes and the off notice shows.
    void offWhileFetching() {
        QVERIFY(Faults(R"([{"throttleBps":50000}])"));
        WDownload *row = Add(0);
        m_queue->Set(0, 24);
        QVERIFY(m_queue->Worker()->busy);
        m_queue->Set(-1, 0);
        QVERIFY(!m_queue->OffNotice()->isHidden());
        QVERIFY(m_queue->PauseButton()->isHidden());
        QVERIFY(!m_queue->Timer().isActive());
        QVERIFY(Idle());
        QCOMPARE(row->state, int(WDownload::kInterrupted));
        QVERIFY(!Spinning(row));
        QCOMPARE(m_queue->Rows().size(), 1);
    }

    // Playing the item being fetched: the call returns with the worker idle and the file
    // closed; stopping playback resumes the queue, also after the learner had paused it.
    void pauseForPlayback_data() {
        QTest::addColumn<bool>("pausedByHand");
        QTest::newRow("running") << false;
        QTest::newRow("paused by the learner first") << true;
    }
    void pauseForPlayback() {
        QFETCH(bool, pausedByHand);
        QVERIFY(Faults(R"([{"throttleBps":100000}])"));
        WDownload *row = Add(0);
        m_queue->Set(0, 24);
        QTRY_VERIFY(!row->ProgressLabel()->text().isEmpty() &&
                    row->ProgressLabel()->text() != "0%");
        if (pausedByHand) {
            m_queue->PauseButton()->click();
            QVERIFY(m_queue->Paused());
            QCOMPARE(m_queue->PauseIcon(), QString("play_on"));
            QVERIFY(Idle());
            QCOMPARE(row->state, int(WDownload::kInterrupted));
            // A new fetch would need the queue running; the playback pause finds it idle.
        }
        m_queue->Pause(true, Mid(0));
        QVERIFY(!m_queue->Worker()->busy); // returned only after the final report
        QCOMPARE(m_queue->PauseIcon(), QString("play_on"));
        const QByteArray kept = OnDisk(0);
        QCOMPARE(kept, m_content[0].left(kept.size()));
        QVERIFY(Faults("[]"));
        m_queue->Pause(false, QByteArray());
        QVERIFY(!m_queue->Paused());
        QCOMPARE(m_queue->PauseIcon(), QString("pause_on"));
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QCOMPARE(OnDisk(0), m_content[0]);
    }

    // Failures: 404 gets an icon without a tooltip, 498 its message, the rows behind them are
    // fetched, "Reset Errors" shows and retries the failed rows in list order.
    void failuresAndReset() {
        QVERIFY(Faults(QStringLiteral(R"([{"file":"%1","status":404},{"file":"%2","status":498}])")
                           .arg(FileName(0), FileName(1))
                           .toUtf8()));
        WDownload *a = Add(0);
        WDownload *b = Add(1);
        Add(2);
        QVERIFY(m_queue->ResetButton()->isHidden());
        m_queue->Set(0, 24);
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 2, 20000);
        QVERIFY(Idle());
        QCOMPARE(OnDisk(2), m_content[2]);
        QCOMPARE(a->state, 404);
        QCOMPARE(b->state, 498);
        QVERIFY(Failed(a) && Failed(b));
        QCOMPARE(a->ErrorIcon()->toolTip(), QString());
        QCOMPARE(b->ErrorIcon()->toolTip(), WDownload::ErrorText(498, 0));
        QVERIFY(!m_queue->ResetButton()->isHidden());
        QCOMPARE(a->ProgressLabel()->text(), QString("0%"));
        // All failed: nothing runs inside the window.
        QVERIFY(!m_queue->Worker()->busy);

        QVERIFY(Faults("[]"));
        m_queue->ResetButton()->click();
        QVERIFY(m_queue->ResetButton()->isHidden());
        QCOMPARE(m_queue->Current(), a); // list order
        QVERIFY(!Failed(a) && !Failed(b));
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QCOMPARE(OnDisk(0), m_content[0]);
        QCOMPARE(OnDisk(1), m_content[1]);
    }

    // A row that fails twice keeps one error icon; its tooltip follows the latest code with a
    // message and stays for one without.
    void failsTwice() {
        QVERIFY(Faults(R"([{"status":499,"times":1},{"status":404,"times":1}])"));
        WDownload *row = Add(0);
        m_queue->Set(0, 24);
        QTRY_COMPARE(row->state, 499);
        QVERIFY(Idle());
        QLabel *icon = row->ErrorIcon();
        m_queue->Reset();
        QTRY_COMPARE(row->state, 404);
        QCOMPARE(row->ErrorIcon(), icon);
        QCOMPARE(icon->toolTip(), WDownload::ErrorText(499, 0));
        QCOMPARE(row->findChildren<QLabel *>().count(icon), 1);
    }

    // A file already complete: the row goes at once, no request, and the next row starts.
    void completeAtStart() {
        QFile f(OnDiskPath(0));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_content[0]);
        f.close();
        Add(0);
        Add(1);
        m_queue->Set(0, 24);
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QCOMPARE(Queries(0), QStringList());
        QCOMPARE(OnDisk(1), m_content[1]);
        QSqlQuery q("SELECT COUNT(*) FROM downloads");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // Deleting the row being fetched: gone at once, its late report does not bring it back, and
    // the next row starts.
    void deleteCurrent() {
        QVERIFY(Faults(
            QStringLiteral(R"([{"file":"%1","throttleBps":50000}])").arg(FileName(0)).toUtf8()));
        WDownload *a = Add(0);
        WDownload *b = Add(1);
        m_queue->Set(0, 24);
        QCOMPARE(m_queue->Current(), a);
        QTRY_VERIFY(!a->ProgressLabel()->text().isEmpty());
        a->DeleteButton()->click();
        QCOMPARE(m_queue->Rows(), QList<WDownload *>{b});
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QCOMPARE(OnDisk(1), m_content[1]);
        QSqlQuery q("SELECT COUNT(*) FROM downloads");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A row whose course is gone from the library fails with its own message and is skipped.
    void courseGone() {
        WDownload *gone = Add(0, kGoneCid);
        Add(1);
        m_queue->Set(0, 24);
        QCOMPARE(gone->state, int(SDownloads::kCourseGone));
        QVERIFY(Failed(gone));
        QCOMPARE(gone->ErrorIcon()->toolTip(), WDownload::ErrorText(SDownloads::kCourseGone, 0));
        QVERIFY(!m_queue->ResetButton()->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 1, 20000);
        QCOMPARE(OnDisk(1), m_content[1]);
        QVERIFY(QDir(m_course->path()).entryList(QDir::Files).size() == 1);
    }

    // One variant of an item is queued once.
    void addTwice() {
        QVERIFY(Add(0));
        QVERIFY(!Add(0));
        QVERIFY(m_queue->Add(kLid, kCid, Mid(0), 1, 100, "low"));
        QCOMPARE(m_queue->Rows().size(), 2);
        QVERIFY(m_queue->EmptyNotice()->isHidden());
    }

    // Start-up: rows load in table order; an empty table shows the empty notice.
    void load() {
        QVERIFY(!m_queue->EmptyNotice()->isHidden());
        QVERIFY(m_queue->ResetButton()->isHidden());
        Add(2);
        Add(1);
        MakeQueue();
        QCOMPARE(m_queue->Rows().size(), 2);
        QCOMPARE(m_queue->Rows().at(0)->Mid(), Mid(2));
        QCOMPARE(m_queue->Rows().at(1)->Mid(), Mid(1));
        QVERIFY(m_queue->EmptyNotice()->isHidden());
    }

    // The pane as the learner sees it: the notices under the header, the buttons at the title
    // row's end, a long name elided with its tooltip, an active row spinning and a failed one
    // with its icon. With KORVANE_SHOTS set to a folder, it is also photographed there with the
    // failed row's tooltip.
    void looks() {
        qApp->setStyleSheet(Startup::StyleSheet());
        Startup::RegisterFonts();
        QTranslator english;
        QVERIFY(Startup::LoadCatalogue(&english, "English"));
        qApp->installTranslator(&english);
        MakeQueue(); // its texts in English
        QVERIFY(Faults(
            QStringLiteral(R"([{"file":"%1","throttleBps":20000}])").arg(FileName(1)).toUtf8()));
        const QString longName =
            "A very long name of a lesson that goes on and on about the night download window";
        WDownload *gone = m_queue->Add(kLid, kGoneCid, Mid(0), 0, 1000, longName);
        WDownload *active = Add(1);
        WDownload *waiting = Add(2);
        m_queue->resize(350, 420);
        m_queue->show();
        m_queue->Set(-1, 0);
        QVERIFY(m_queue->OffNotice()->isVisible());
        QVERIFY(!m_queue->EmptyNotice()->isVisible());
        m_queue->Set(0, 24);
        QVERIFY(!m_queue->OffNotice()->isVisible());
        QTRY_VERIFY(!active->ProgressLabel()->text().isEmpty() &&
                    active->ProgressLabel()->text() != "0%");
        QVERIFY(active->Spinner()->isVisible());
        QVERIFY(gone->ErrorIcon()->isVisible());
        QVERIFY(!waiting->Spinner());
        QVERIFY(m_queue->ResetButton()->isVisible());

        const QLabel *name = gone->NameLabel();
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= WDownload::kNameElidePx);
        QCOMPARE(name->toolTip(), longName);
        QCOMPARE(gone->ErrorIcon()->toolTip(),
                 QString("The course of this file is no longer in the library."));
        const int title = m_queue->TitleLayout()->indexOf(m_queue->Title());
        QVERIFY(m_queue->TitleLayout()->indexOf(m_queue->ResetButton()) > title + 1);
        QVBoxLayout *main = m_queue->MainLayout();
        QCOMPARE(main->indexOf(m_queue->OffNotice()), 1); // right under the header
        QCOMPARE(main->indexOf(m_queue->EmptyNotice()), 2);
        QCOMPARE(main->indexOf(m_queue->Scroll()), 3);

        const QString shots = qEnvironmentVariable("KORVANE_SHOTS");
        if (shots.isEmpty()) {
            m_queue.reset(); // before the catalogue goes
            return;
        }
        m_queue->grab().save(shots + "/downloads.png");
        QToolTip::showText(gone->ErrorIcon()->mapToGlobal(QPoint(8, 8)),
                           gone->ErrorIcon()->toolTip(), gone->ErrorIcon());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                w->grab().save(shots + "/downloads-tooltip.png");
        m_queue->Set(-1, 0);
        QTRY_VERIFY(!active->Spinner()->isVisible());
        m_queue->grab().save(shots + "/downloads-off.png");
        m_queue.reset();
    }

    // Killed in the middle of a download, started again: the same row continues from the bytes
    // on disk and the file ends whole.
    void resumeAfterKill() {
        QVERIFY(Faults(R"([{"throttleBps":100000}])"));
        Add(0);
        Add(1);
        m_queue.reset();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildDb, Store::FilePath());
        env.insert(kChildSuffix, Suffix());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(OnDiskPath(0)).size() > 50000, 20000);
        child.kill(); // SIGKILL: nothing is closed or stored on the way out
        QVERIFY(child.waitForFinished());
        const qint64 kept = QFileInfo(OnDiskPath(0)).size();
        QVERIFY(kept < kContentBytes);

        QVERIFY(Faults("[]"));
        MakeQueue();
        QCOMPARE(m_queue->Rows().size(), 2);
        m_queue->Set(0, 24);
        QCOMPARE(m_queue->Current()->Mid(), Mid(0));
        QTRY_COMPARE_WITH_TIMEOUT(m_queue->Rows().size(), 0, 20000);
        QTRY_COMPARE(LastQuery(0), QStringLiteral("r=0&f=3&v=33&bytes=%1").arg(kept));
        QCOMPARE(OnDisk(0), m_content[0]);
        QCOMPARE(OnDisk(1), m_content[1]);
    }
};

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet(kChildDb))
        return ChildMain(argc, argv);
    TestSupport::IsolateUserDirs();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_SDownloads tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_SDownloads.moc"
