// The one top-level window and the controller that ties the program together: holds the sidebar
// and the player area, owns the playback decoder, turns the decoder's signals into the player
// screen's state, and handles the frameless window's own behaviour. GUI thread.
#pragma once

#include <functional>

#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>

#include "app/DisplaySleep.h"
#include "app/Service.h"
#include "app/VView.h"
#include "exam/ExamHost.h"
#include "library/CourseHost.h"
#include "playback/MediaItem.h"
#include "player/NowPlaying.h"

class Decoder;
class MError;
class MExam;
class MText;
class QFontMetrics;
class QGridLayout;
class QSizeGrip;
class QSqlError;
class SCourse;
class WContent;
class WExam;
class WMain;
class WMedia;
class WSide;

class Win : public QFrame, public CourseHost, public ExamHost {
    Q_OBJECT
public:
    static constexpr int kNarrowBelowPx = 651; // narrower windows put the sidebar below
    static constexpr int kSeekStepSec = 10;
    static constexpr int kSpanUnitSec = 5; // viewed spans count in five-second units
    static constexpr int kTickMs = 1000;

    // Builds and shows the window. Needs the settings record. Service requests go to the
    // template API; tests give their own local service's.
    Win();
    explicit Win(QString const &api);
    ~Win() override;

    // The code of an opening that found no course row; the catalogue has no row for it, so the
    // overlay shows the message it comes with.
    static constexpr int kNoCourseCode = 6;

    // Opens a course of the library into the course pane; nothing while a course is open.
    // Virtual for tests.
    void Course(QByteArray const &lid, QByteArray const &cid) override;
    // Ends a failed opening: the error (unless code is 0) and the window back to the learner.
    void CourseLoad(int code, int sub, QString const &text);
    // Goes back from the open course to the course list, stopping what runs.
    void Back();
    // Makes sure a picture of the open course is in its "data" folder, then calls done exactly
    // once, also when the download fails or the name is refused (one that would leave "data").
    void Image(QString const &name, std::function<void()> const &done);
    // Fetches every picture named in a course data document.
    void Images(QJsonArray const &items);
    // Reports a failed query in the message dialog, whose one way out resets the database;
    // false when there was no error.
    bool DbError(QSqlError const &error) override;

    // Starts a media item of the open course on the decoder.
    void StartMedia(WMedia *media, MediaItem const &item, NowPlaying const &info);
    // Stops what runs. keepScreen leaves the player area as it is; quitting ends the decoder's
    // threads and only queues the view record.
    void Stop(bool keepScreen, bool quitting);
    // Closes the running stretch into a viewed span when it lasted more than five seconds.
    void CloseSpan();
    // The view record of an item: its 12-byte id, then each span as two big-endian int16.
    static QByteArray ViewRecord(QByteArray const &id, QList<VView> const &spans);

    // Opens a content row of the open course (a click on the row): a text in the text viewer,
    // an exam on the exam screen, media on the decoder. A row out of the learner's access or
    // behind an unpassed exam shows its error instead.
    void Start(WContent *content) override;
    // Deletes both local files of a media item, stopping it first when it is the one playing.
    void Remove(WMedia *media) override;
    // Adds a variant of an item of the open course to the download list.
    void Download(WMedia *media, int variant, qint64 size) override;

    // Whether the exam on the exam screen is running; if so, tells the learner that the exam is
    // not over. Nothing leaves a running exam: another row, the course pane's back button, closing.
    virtual bool ExamActive();
    // Shows the exam screen for an exam row, over every other screen of the player area.
    // Virtual for tests.
    virtual void ShowExam(WExam *exam);
    // Pauses the download list's work on an item (pause, its id) while the decoder downloads
    // it itself, or resumes it (false, empty id). Virtual for tests.
    virtual void PauseDownloads(bool pause, QByteArray const &mid);
    // Before a course's files (or one item's, when mid is not empty) are removed: the download
    // list's worker lets go of the file it fetches among them.
    void ReleaseFiles(QByteArray const &lid, QByteArray const &cid,
                      QByteArray const &mid) override;
    void CoursesChanged() override;
    // Leaves the open course for the course list, unless an exam runs; the exam screen forgets
    // its exam, whose row goes with the course pane.
    void LeaveCourse() override;
    // The learner document of the open course's package, which the course opening hands over.
    void SetLearner(QJsonObject const &learner) { m_learner = learner; }
    QJsonObject const &Learner() const { return m_learner; }
    // A passed exam joins the learner document's "exams", stored at once, so the rows it gates
    // open without a new opening of the course.
    void ExamPassed(QByteArray const &examId) override;
    // A counted attempt joins the upload queue (the exam answers record).
    void ExamAnswers(QByteArray const &record) override;

    // The open course's package and course identifiers, which upload records carry.
    void SetCourseIds(QByteArray const &lid, QByteArray const &cid);
    // A new record (id < 0: the record code, body its payload) is stored in the upload queue
    // first and then posted unless queueOnly; a queued row (id >= 0, body as stored) is posted
    // as it is. A row leaves the queue only when the service accepted it, and one run never
    // has the same row in flight twice.
    void Upload(int id, QByteArray body, bool queueOnly);
    // Posts every queued row at once; rows already in flight are left to their post.
    void ReplayUploads();
    // Asks the service for the required and newest build numbers; an older build than the
    // newest gets the new-version notice, one older than the required the update demand.
    void CheckUpdate();
    // Asks the service whether the exam of the open course may start; done(error, wait) once.
    // Virtual for tests.
    void ExamCheck(QByteArray const &examId, std::function<void(int, int)> const &done) override;
    // Row ids of the upload queue whose post is in flight.
    QSet<int> const &UploadsInFlight() const { return m_sending; }
    Service &service() { return m_service; }
    QNetworkAccessManager &Network() { return m_network; }

    Decoder *decoder() const { return m_decoder; }
    WMain *Main() const { return m_main; }
    WSide *Side() const { return m_side; }
    QGridLayout *Grid() const { return m_grid; }
    QSizeGrip *Grip() const { return m_grip; }
    bool IsPlaying() const { return m_playing; }
    bool IsOnTop() const { return m_onTop; }
    int LayoutState() const { return m_layoutState; }
    QList<VView> const &Spans() const { return m_spans; }
    bool CourseOpen() const { return m_courseOpen; }
    SCourse *CoursePane() const { return m_course; }
    QDir const &CourseFolderDir() const { return m_courseFolder; }
    QString const &CourseName() const { return m_courseName; }
    WContent *StartedContent() const;
    WMedia *CurrentMedia() const;
    WExam *ExamTarget() const;
    MError *ErrorScreen() const { return m_error; }
    MText *TextScreen() const { return m_text; }
    MExam *ExamScreen() const { return m_exam; }
    bool HoldsDisplayAwake() const { return m_awake; }
    // The package and the course of the open course.
    QByteArray const &Lid() const { return m_lid; }
    QByteArray const &Cid() const { return m_cid; }

public slots:
    void Jump(int second);
    void Gain(int value);
    void Rate(int step);
    void SideTog();
    void Started(WMedia *media, int width, int height);
    void Downloading(int second);
    void Playing(int position, bool seeked);
    void Error(int code, int sub, QString const &text);
    void Support();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEvent(QByteArray const &eventType, void *message, long *result) override;

private:
    static void MakeMetrics();
    void AllowOpenGl();
    void BuildSidebar();
    void Connect();
    void Resize();
    void SideIcons();
    void ShowSidebar();
    void ToggleOnTop();
    void Minimise();
    void WindowState();
    void TogglePlay();
    void TogglePause(bool playing);
    void SetPlaying(bool playing);
    void KeepAwake();
    void Step(int seconds);
    void ToggleFullScreen();
    void OutputSize();
    bool Key(int key);
    bool PlayerEvent(QEvent *event);
    void Focus(bool active);
    void Close(QEvent *event);

    // The error overlay and the text viewer (WinError.cpp): built into the player area, the
    // overlay's buttons connected, failures shown.
    void BuildScreens();
    void ConnectError();
    void ShowError(int code, int sub, QString const &text, bool course = false);
    // The opened course's screens: its picture folder, its default picture and a surface that
    // fits the settings.
    void PrepareScreens(QString const &picture);
    // The course picture is there: it shows unless something else is on the player area.
    void CoursePicture(QString const &name);
    // The overlay's buttons: the current media again, its files anew, the exam target, the
    // course's opening again.
    void RetryMedia();
    void RedownloadMedia();
    void GoToExam();
    void RetryCourse();

    void Post(int id, QByteArray const &body);
    void UpdateAnswer(QByteArray const &body);
    // A running exam has ended: a version notice held back meanwhile shows now.
    void ExamEnded();

    // Set at the end of the constructor, which lets events run before the bars and the decoder
    // exist; input before it is dropped, a close is put off until then.
    bool m_complete = false;
    bool m_closeAsked = false;
    bool m_onTop = false;
    bool m_dragging = false;
    bool m_courseOpen = false;
    bool m_playing = false;
    int m_lastPosition = 0;
    bool m_positionReported = false; // the decoder reported a position since the last start
    int m_spanStart = 0;
    int m_layoutState = -1; // 1 narrow, 0 wide, -1 before the first decision
    QString m_courseName;
    QPoint m_dragOrigin;
    QDir m_courseFolder;
    QNetworkAccessManager m_network;
    Service m_service;   // on m_network; declared after it, so gone before it
    QSet<int> m_sending; // upload rows whose post is in flight
    QByteArray m_lid;
    QByteArray m_cid;
    QJsonObject m_learner;     // of the open course's package
    QByteArray m_versionLater; // a version answer that came while an exam ran
    Decoder *m_decoder = nullptr;
    WMedia *m_media = nullptr; // the item being played; null when none
    // Rows go with the course pane when it is rebuilt; these forget them then.
    QPointer<WMedia> m_current;   // the last media row started in the open course; stays after Stop
    QPointer<WContent> m_started; // the row shown in a screen; null when none
    QPointer<WExam> m_examTarget; // what "Go to Exam" starts
    SCourse *m_course = nullptr;  // the course pane of the sidebar
    MediaItem m_item;
    NowPlaying m_info;
    QSizeGrip *m_grip = nullptr;
    QGridLayout *m_grid = nullptr;
    WMain *m_main = nullptr;
    WSide *m_side = nullptr;
    MError *m_error = nullptr;
    MText *m_text = nullptr;
    MExam *m_exam = nullptr;
    QList<VView> m_spans;

    // the display-sleep assertion: at most one is held
    bool m_awake = false;
    DisplaySleep::Id m_aid = 0;
    int m_awakeResult = DisplaySleep::kUnsupported;
};
