// ctest: labels threads
// ctest: timeout 300
// The main window with an opened course: opening and going back, a missing course row, the
// course picture and the video surface, starting rows (refused, behind an exam, the started
// one), stopping with the resume position and the view record, deleting files, and the course
// pictures kept inside the course's "data" folder. Positions come through the decoder's
// Playing signal, so no test waits for playback.
#include <utility>

#include <QBuffer>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWindow>

#include "app/WSide.h"
#include "app/Win.h"
#include "common/WindowTest.h"
#include "common/Dialogs.h"
#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/CourseFolder.h"
#include "core/Progress.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "errors/MError.h"
#include "library/MText.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WExam.h"
#include "library/WMark.h"
#include "library/WMedia.h"
#include "library/WText.h"
#include "playback/Decoder.h"
#include "playback/MImage.h"
#include "playback/MVideoG.h"
#include "player/BButton.h"
#include "player/WLogo.h"
#include "player/WMain.h"

namespace {

QByteArray const kLid = QByteArray::fromHex("6b6f7276616e650000000001");
QByteArray const kCidA = QByteArray::fromHex("c0ffee000000000000000001");
QByteArray const kCidB = QByteArray::fromHex("c0ffee000000000000000002");
QByteArray const kCidC = QByteArray::fromHex("c0ffee000000000000000003");
QByteArray const kFirstId = QByteArray::fromHex("5f01ab00112233445566778a");
QByteArray const kSecondId = QByteArray::fromHex("5f01ab00112233445566778b");

QByteArray Json(QString json) {
    return json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8();
}

// Rows 1-5: a video, a text, an exam that gates what follows, a video behind it, and a video
// outside the learner's access.
QString const kData = QStringLiteral(
    "[{'type': 'vid', 'stat': 1, '_id': '5f01ab00112233445566778a', 'name': 'First', 'time': "
    "120, 'size': [100000, 0], 'cdn': [1]}, "
    "{'type': 'txt', 'stat': 1, '_id': '01', 'name': 'Notes', 'text': '<p>Hello text</p>'}, "
    "{'type': 'exm', 'stat': 1, '_id': 'aa', 'name': 'Quiz', 'exam': {'preq': 1, 'time': 5}}, "
    "{'type': 'vid', 'stat': 1, '_id': '5f01ab00112233445566778b', 'name': 'Second', 'time': "
    "60, 'size': [100000, 0], 'cdn': [1]}, "
    "{'type': 'vid', 'stat': 1, '_id': '5f01ab00112233445566778c', 'name': 'Locked', 'time': "
    "60, 'size': [100000, 0], 'cdn': [1]}]");

// Rows 1-3: a ten-minute video, a text and a one-minute video, all open to the learner.
QString const kLongData = QStringLiteral(
    "[{'type': 'vid', 'stat': 1, '_id': '5f01ab00112233445566778a', 'name': 'Long', 'time': "
    "600000, 'size': [100000, 0], 'cdn': [1]}, "
    "{'type': 'txt', 'stat': 1, '_id': '5f01ab00112233445566778d', 'name': 'Notes', 'text': "
    "'<p>Hello</p>'}, "
    "{'type': 'vid', 'stat': 1, '_id': '5f01ab00112233445566778b', 'name': 'Short', 'time': "
    "60000, 'size': [100000, 0], 'cdn': [1]}]");
QByteArray const kTextId = QByteArray::fromHex("5f01ab00112233445566778d");

// Stands in for the course service: every request gets the same body; picture requests are
// counted (the window also asks for the version at start).
class PictureServer : public QTcpServer {
public:
    int requests = 0;
    QByteArray body = "picture";
    bool hold = false; // picture requests wait for Release
    QList<QPointer<QTcpSocket>> held;
    PictureServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray const request = socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    bool const picture = request.startsWith("GET") && request.contains("/img/");
                    if (picture)
                        ++requests;
                    if (picture && hold)
                        held << socket;
                    else
                        Answer(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    void Answer(QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    void Release() {
        for (QTcpSocket *socket : std::exchange(held, {}))
            if (socket)
                Answer(socket);
    }
};

// The window with the exam screen and the download list's pause recorded.
class TestWin : public Win {
public:
    explicit TestWin(quint16 port = 9)
        : Win(QStringLiteral("http://127.0.0.1:%1/?p=2&v=33&u=6b6f7276616e650000000001")
                  .arg(port)) {}
    QList<WExam *> exams;
    QStringList pauses; // "+<id hex>" paused, "-" resumed
    void ShowExam(WExam *exam) override { exams << exam; }
    void PauseDownloads(bool pause, QByteArray const &mid) override {
        pauses << (pause ? "+" + mid.toHex() : QStringLiteral("-"));
    }
};

} // namespace

class tst_WinCourse : public WindowTest<TestWin> {
    Q_OBJECT

    QTemporaryDir *m_folder = nullptr;

    void AddCourse(QByteArray const &cid, QString const &name, QString const &img,
                   QString const &data = kData) {
        QSqlQuery q;
        q.prepare("REPLACE INTO courses (lid, cid, data, info, path) VALUES (?, ?, ?, ?, ?)");
        q.addBindValue(kLid);
        q.addBindValue(cid);
        q.addBindValue(Json(data));
        q.addBindValue(QString::fromUtf8(Json("{'_id': 'c0ffee', 'name': '%1', 'img': '%2'}")
                                             .replace("%1", name.toUtf8())
                                             .replace("%2", img.toUtf8())));
        q.addBindValue(m_folder->filePath(QString::fromLatin1(cid.toHex())));
        QVERIFY(q.exec());
    }

    void Open(QByteArray const &cid = kCidA) {
        m_win->Course(kLid, cid);
        QVERIFY(m_win->CourseOpen());
    }

    WContent *Row(QString const &name) const {
        for (WContent *row : m_win->CoursePane()->findChildren<WContent *>())
            if (row->Name() == name)
                return row;
        return nullptr;
    }
    WMedia *MediaRow(QString const &name) const { return qobject_cast<WMedia *>(Row(name)); }

    MError *Overlay() const { return m_win->ErrorScreen(); }

    qint64 Resume(QByteArray const &id) const {
        QSqlQuery q;
        q.prepare("SELECT num FROM metas WHERE id = ? AND key = 0");
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    }

    static QList<QByteArray> Uploads() {
        QList<QByteArray> bodies;
        QSqlQuery q(QStringLiteral("SELECT body FROM uploads ORDER BY id"));
        while (q.next())
            bodies << q.value(0).toByteArray();
        return bodies;
    }

    // Plays a media row from 0 to seconds as the decoder's Playing signal reports it.
    void Watch(int seconds) {
        for (int s = 0; s <= seconds; ++s)
            m_win->Playing(s, false);
    }

private slots:
    void initTestCase() {
        QVERIFY(Ground());
        CONFS->pcont = false; // a stored position would only move the start
        QVERIFY(Store::StoreLearner(
            kLid,
            QJsonDocument::fromJson(Json("{'confs': 0, 'limit': {'c0ffee': [[1, 4]]}}")).object()));
    }

    void init() {
        // A test may have left the database as another version leaves it.
        QSqlQuery(QStringLiteral("UPDATE configs SET val = '1' WHERE key = 'ver'")).exec();
        Store::Prepare();
        QVERIFY(Store::StoreLearner(
            kLid,
            QJsonDocument::fromJson(Json("{'confs': 0, 'limit': {'c0ffee': [[1, 4]]}}")).object()));
        m_folder = new QTemporaryDir;
        QSqlQuery(QStringLiteral("DELETE FROM courses")).exec();
        QSqlQuery(QStringLiteral("DELETE FROM metas")).exec();
        QSqlQuery(QStringLiteral("DELETE FROM uploads")).exec();
        QSqlQuery(QStringLiteral("DELETE FROM progress")).exec();
        AddCourse(kCidA, QStringLiteral("Course A"), QString());
        AddCourse(kCidB, QStringLiteral("Course B"), QString());
        AddCourse(kCidC, QStringLiteral("Course C"), QString(), kLongData);
        NewWindow();
        QVERIFY(Exposed());
    }

    void cleanup() {
        QSqlQuery().exec(Progress::kSchema); // after the case without the table
        CloseAll();
        delete m_folder;
        m_folder = nullptr;
    }

    // A second opening waits until the learner went back to the list.
    void openWhileOpen() {
        Open(kCidA);
        QCOMPARE(m_win->CourseName(), QStringLiteral("Course A"));
        QVERIFY(m_win->CoursePane()->isVisible());
        QVERIFY(m_win->Side()->Courses()->isHidden());
        QVERIFY(m_win->Side()->isEnabled());
        QCOMPARE(m_win->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(QDir(m_win->CourseFolderDir().filePath("data")).exists());
        QSqlQuery last(QStringLiteral("SELECT last FROM courses WHERE last > 0"));
        QVERIFY(last.next());

        m_win->Course(kLid, kCidB);
        QCOMPARE(m_win->CourseName(), QStringLiteral("Course A"));
        QCOMPARE(m_win->Cid(), kCidA);

        m_win->CoursePane()->Back()->click();
        QVERIFY(!m_win->CourseOpen());
        QVERIFY(m_win->Side()->Courses()->isVisible());
        Open(kCidB);
        QCOMPARE(m_win->CourseName(), QStringLiteral("Course B"));
        QCOMPARE(m_win->Cid(), kCidB);
    }

    // No row for (lid, cid): the overlay says so and the window is the learner's again.
    void missingCourse() {
        m_win->Course(kLid, QByteArray::fromHex("0badc0de0000000000000000"));
        QVERIFY(!m_win->CourseOpen());
        QCOMPARE(m_win->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(m_win->Side()->isEnabled());
        QVERIFY(Overlay()->isVisible());
        QCOMPARE(Overlay()->Message()->text(), Win::tr("Course Missing."));
        QCOMPARE(Overlay()->RetryTarget(), MError::Retrying::Course);
        Open(kCidA); // the next opening works
    }

    void coursePicture_data() {
        QTest::addColumn<QString>("img");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("on disk") << "cover.png" << true;
    }
    void coursePicture() {
        QFETCH(QString, img);
        QFETCH(bool, shown);
        AddCourse(kCidA, QStringLiteral("Course A"), img);
        QDir const data(m_folder->filePath(QString::fromLatin1(kCidA.toHex()) + "/data"));
        QVERIFY(data.mkpath("."));
        QImage cover(40, 40, QImage::Format_RGB32);
        cover.fill(Qt::green);
        QVERIFY(cover.save(data.filePath("cover.png")));
        Open();
        QVERIFY(m_win->CoursePane()->isVisible());
        QVERIFY(Row("First"));
        QCOMPARE(m_win->Main()->DefaultImage(), img);
        QCOMPARE(m_win->Main()->Image()->isVisible(), shown);
        QCOMPARE(m_win->Main()->Image()->Folder().absolutePath(), data.absolutePath());
        QVERIFY(m_win->Main()->Surface());
    }

    // The surface is rebuilt only when a rendering setting changed since it was built.
    void surface_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("nothing changed") << QString() << false;
        QTest::newRow("vquality") << "vquality" << true;
        QTest::newRow("vhwd") << "vhwd" << true;
    }
    void surface() {
        QFETCH(QString, key);
        QFETCH(bool, rebuilt);
        CONFS->vgpu = false;
        CONFS->vhwd = false;
        CONFS->vquality = 1;
        Open();
        QPointer<QWidget> const first = m_win->Main()->SurfaceWidget();
        QVERIFY(first);
        m_win->Back();
        if (key == "vquality")
            CONFS->vquality = 2;
        else if (key == "vhwd")
            CONFS->vhwd = true;
        Open();
        QCOMPARE(first.isNull(), rebuilt);
        QVERIFY(m_win->Main()->Surface());
        CONFS->vhwd = false;
        CONFS->vquality = 1;
    }

    // A window made without OpenGL, as at a start with the raster surface chosen, is made again
    // with it when the OpenGL surface is first built: in the same place, still shown.
    void openGlAfterRasterStart() {
        m_win.reset();
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
        NewWindow();
        QVERIFY(Exposed());
        QCOMPARE(m_win->windowHandle()->surfaceType(), QSurface::RasterSurface);
        QRect const place = m_win->geometry();
        CONFS->vgpu = true;
        Open();
        CONFS->vgpu = false;
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
        QVERIFY(qobject_cast<MVideoG *>(m_win->Main()->SurfaceWidget()));
        QVERIFY(m_win->isVisible());
        QCOMPARE(m_win->geometry(), place);
        QVERIFY(m_win->CoursePane()->isVisible());
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCOMPARE(m_win->windowHandle()->surfaceType(), QSurface::RasterGLSurface);
    }

    // A text row shows in the text viewer; starting it again redoes nothing.
    void startStarted() {
        Open();
        auto *text = qobject_cast<WText *>(Row("Notes"));
        QVERIFY(text);
        m_win->Start(text);
        QCOMPARE(m_win->StartedContent(), text);
        QVERIFY(text->IsCurrent());
        QVERIFY(m_win->TextScreen()->isVisible());
        QVERIFY(m_win->TextScreen()->toPlainText().contains("Hello text"));
        m_win->TextScreen()->setPlainText("untouched");
        m_win->Start(text);
        QCOMPARE(m_win->TextScreen()->toPlainText(), QStringLiteral("untouched"));
        QCOMPARE(m_win->StartedContent(), text);
    }

    // A locked row and one behind an unpassed exam show their errors and start nothing.
    void refused_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("outside the access") << "Locked"
                                            << "DL Limited.";
        QTest::newRow("behind an exam") << "Second"
                                        << "App Exam.";
    }
    void refused() {
        QFETCH(QString, row);
        QFETCH(QString, key);
        Open();
        m_win->Start(Row("Notes"));
        m_win->Start(Row(row));
        QCOMPARE(m_win->StartedContent(), nullptr);
        QVERIFY(!Row("Notes")->IsCurrent());
        QVERIFY(Overlay()->isVisible());
        QCOMPARE(Overlay()->Message()->text(),
                 QCoreApplication::translate("MError", key.toUtf8().constData()));
        QVERIFY(m_win->pauses.isEmpty());
        if (row != "Second")
            return;
        // "Go to Exam" starts the exam that gates the row.
        QVERIFY(Overlay()->ExamButton()->isVisible());
        Overlay()->ExamButton()->click();
        auto *exam = qobject_cast<WExam *>(Row("Quiz"));
        QCOMPARE(m_win->exams, QList<WExam *>{exam});
        QCOMPARE(m_win->StartedContent(), exam);
        QCOMPARE(m_win->ExamTarget(), exam);
        QVERIFY(Overlay()->isHidden());
    }

    // Stopping stores the resume position, and the viewed stretch when it lasted more than
    // five seconds; the download list gets its item back.
    void stop_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QByteArray>("spans");
        QTest::newRow("3 s") << 3 << QByteArray();
        QTest::newRow("60 s") << 60 << QByteArray::fromHex("0000000c");
    }
    void stop() {
        QFETCH(int, seconds);
        QFETCH(QByteArray, spans);
        Open();
        WMedia *first = MediaRow("First");
        m_win->Start(first);
        QCOMPARE(m_win->StartedContent(), first);
        QCOMPARE(m_win->CurrentMedia(), first);
        QCOMPARE(m_win->pauses, QStringList{"+" + kFirstId.toHex()});
        Watch(seconds);
        m_win->Stop(false, false);
        QCOMPARE(Resume(kFirstId), qint64(seconds));
        QCOMPARE(m_win->pauses.last(), QStringLiteral("-"));
        QCOMPARE(m_win->StartedContent(), nullptr);
        QVERIFY(!first->IsCurrent());
        QList<QByteArray> const uploads = Uploads();
        if (spans.isEmpty()) {
            QVERIFY(uploads.isEmpty());
            return;
        }
        QCOMPARE(uploads.size(), 1);
        QByteArray const header = Service::RecordHeader(Service::kViewRecord, kLid, kCidA);
        QByteArray const body = uploads[0];
        QVERIFY(body.startsWith(header));
        QCOMPARE(body.size(), header.size() + 16);
        QCOMPARE(body.mid(header.size(), 12), kFirstId);
        QCOMPARE(body.right(4), spans);
    }

    // Watching with seeks back and forth: each stretch that closes joins the item's progress and
    // its row shows it at once, in the same pane; a stretch of five seconds or less counts for
    // nothing, here as in the view record, which reaches the queue byte for byte as before.
    void progressWhileWatching() {
        Open(kCidC);
        QWidget *const content = m_win->CoursePane()->Content();
        QPointer<WMedia> row = MediaRow("Long");
        row->Populate();
        QPointer<WMark> mark = row->ProgressMark();
        QVERIFY(mark);
        QCOMPARE(mark->Current().look, WMark::Nothing);
        m_win->Start(row);

        Watch(3);
        m_win->Playing(100, true); // 0 to 3: too short
        QCOMPARE(mark->Current().look, WMark::Nothing);
        for (int s = 101; s <= 160; ++s)
            m_win->Playing(s, false);
        m_win->Playing(10, true); // back: 100 to 160 closes
        QCOMPARE(mark->Current().look, WMark::Ring);
        QCOMPARE(mark->Current().percent, 10);
        for (int s = 11; s <= 130; ++s)
            m_win->Playing(s, false);
        m_win->Stop(false, false); // 10 to 130 joins 100 to 160
        QCOMPARE(mark->Current().percent, 25);
        QCOMPARE(mark->Current().text, QStringLiteral("Watched 25."));

        QVERIFY(row);
        QCOMPARE(row->ProgressMark(), mark.data());
        QCOMPARE(m_win->CoursePane()->Content(), content);
        Progress::Item stored;
        QVERIFY(Progress::Load(kFirstId, &stored));
        QCOMPARE(stored.spans, (Spans{Span{10, 160}}));

        // The record: the 12-byte id, then (20, 32) and (2, 26) in five-second units.
        QList<QByteArray> const uploads = Uploads();
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads[0], Service::RecordHeader(Service::kViewRecord, kLid, kCidC) + kFirstId +
                                 QByteArray::fromHex("001400200002001a"));

        // Watched to the end another time: the check from 90 percent on, kept after a new
        // opening of the course.
        m_win->Start(row);
        for (int s = 0; s <= 590; ++s)
            m_win->Playing(s, false);
        m_win->Stop(false, false);
        QCOMPARE(mark->Current().look, WMark::Check);
        m_win->LeaveCourse();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Open(kCidC);
        QCOMPARE(MediaRow("Long")->MarkState().look, WMark::Check);
        QCOMPARE(MediaRow("Long")->MarkState().percent, 98);
    }

    // A text counts as read once opened, and stays so.
    void textRead() {
        Open(kCidC);
        QCOMPARE(Row("Notes")->MarkState().look, WMark::Nothing);
        m_win->Start(Row("Notes"));
        QCOMPARE(Row("Notes")->MarkState().look, WMark::Check);
        QCOMPARE(Row("Notes")->MarkState().text, QStringLiteral("Read."));
        Progress::Item stored;
        QVERIFY(Progress::Load(kTextId, &stored));
        QVERIFY(stored.read);
    }

    // The media menu marks an item watched and clears it again; the entries follow the state.
    void progressMenu() {
        Open(kCidC);
        WMedia *row = MediaRow("Short");
        // The file's entries depend on what the decoder wrote meanwhile; they are tested apart.
        auto entries = [row] {
            QStringList texts;
            std::unique_ptr<QMenu> menu(row->BuildMenu());
            for (QAction *action : menu->actions())
                texts << action->text();
            texts.removeAll("Add to Download List");
            texts.removeAll("Delete File");
            return texts;
        };
        auto trigger = [row](QString const &text) {
            std::unique_ptr<QMenu> menu(row->BuildMenu());
            for (QAction *action : menu->actions())
                if (action->text() == text)
                    return action->trigger();
            QFAIL(qPrintable("no entry " + text));
        };
        QCOMPARE(entries(), (QStringList{"Mark as Watched"}));
        m_win->Start(row);
        Watch(20);
        m_win->Stop(false, false);
        QCOMPARE(row->MarkState().percent, 33);
        QCOMPARE(entries(), (QStringList{"Mark as Watched", "Clear Progress"}));
        trigger("Mark as Watched");
        QCOMPARE(row->MarkState().look, WMark::Check);
        QCOMPARE(row->MarkState().percent, 100);
        QCOMPARE(entries(), (QStringList{"Clear Progress"}));
        trigger("Clear Progress");
        QCOMPARE(row->MarkState().look, WMark::Nothing);
        QCOMPARE(entries(), (QStringList{"Mark as Watched"}));
        Progress::Items items;
        QVERIFY(Progress::Load(&items));
        QVERIFY(!items.contains(kSecondId));
        QCOMPARE(Uploads().size(), 1); // the view record only: the service hears of no marking
    }

    // Where the database keeps no progress, nothing shows, nothing is made for it, and the view
    // record still goes out.
    void withoutProgressTable() {
        QVERIFY(QSqlQuery().exec("DROP TABLE progress"));
        Open(kCidC);
        WMedia *row = MediaRow("Long");
        m_win->Start(row);
        Watch(60);
        m_win->Stop(false, false);
        m_win->Start(Row("Notes"));
        QCOMPARE(row->MarkState().look, WMark::Nothing);
        QCOMPARE(Row("Notes")->MarkState().look, WMark::Nothing);
        QVERIFY(!QSqlDatabase::database().tables().contains("progress"));
        std::unique_ptr<QMenu> menu(row->BuildMenu());
        for (QAction *action : menu->actions())
            QVERIFY(action->text() == "Add to Download List" || action->text() == "Delete File");
        QCOMPARE(Uploads().size(), 1);
    }

    // Starting another row stops the first and keeps its position.
    void startAnother() {
        Open();
        m_win->Start(MediaRow("First"));
        Watch(30);
        m_win->Start(Row("Notes"));
        QCOMPARE(Resume(kFirstId), qint64(30));
        QCOMPARE(m_win->StartedContent(), Row("Notes"));
        QVERIFY(m_win->TextScreen()->isVisible());
    }

    // A start that ends before the decoder reported any position (a quick switch, a failure
    // while loading) keeps the stored resume position; one that reported a position stores it.
    void resumeKept_data() {
        QTest::addColumn<bool>("playedBefore"); // the item played and stopped once before
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("position"); // reported by the decoder; -1 for none
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("resume");
        QTest::newRow("stopped at once") << false << "stop" << -1 << qint64(42) << qint64(42);
        QTest::newRow("another row at once") << false << "switch" << -1 << qint64(42) << qint64(42);
        QTest::newRow("failed while loading") << false << "error" << -1 << qint64(42) << qint64(42);
        QTest::newRow("nothing stored before") << false << "stop" << -1 << qint64(-1) << qint64(-1);
        QTest::newRow("a position of the start before")
            << true << "stop" << -1 << qint64(42) << qint64(42);
        QTest::newRow("played from the start") << false << "stop" << 0 << qint64(42) << qint64(0);
        QTest::newRow("played, then failed") << false << "error" << 7 << qint64(42) << qint64(7);
    }
    void resumeKept() {
        QFETCH(bool, playedBefore);
        QFETCH(QString, end);
        QFETCH(int, position);
        QFETCH(qint64, stored);
        QFETCH(qint64, resume);
        auto const storeResume = [stored] {
            QSqlQuery q;
            q.prepare(stored >= 0 ? "REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"
                                  : "DELETE FROM metas WHERE id = ?");
            q.addBindValue(kFirstId);
            if (stored >= 0)
                q.addBindValue(stored);
            return q.exec();
        };
        // Nothing really plays: the decoder's signals come from the test.
        m_win->decoder()->Shutdown();
        Open();
        if (playedBefore) {
            m_win->Start(MediaRow("First"));
            Watch(12);
            m_win->Stop(false, false);
            QCOMPARE(Resume(kFirstId), qint64(12));
        }
        QVERIFY(storeResume());

        m_win->Start(MediaRow("First"));
        QCOMPARE(m_win->CurrentMedia(), MediaRow("First"));
        if (position >= 0)
            m_win->Playing(position, false);
        if (end == "stop")
            m_win->Stop(false, false);
        else if (end == "switch")
            m_win->Start(Row("Notes"));
        else
            m_win->Error(602, -1, QString());
        QVERIFY(m_win->StartedContent() != MediaRow("First"));
        QCOMPARE(Resume(kFirstId), resume);
    }

    // A course picture that arrives after a row was started, or refused, leaves the player
    // area to that row: the video keeps its surface on top, the text and the error stay shown.
    void latePicture_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("pictureShown");
        QTest::newRow("nothing started") << QString() << true;
        QTest::newRow("a video") << "First" << false;
        QTest::newRow("a text") << "Notes" << false;
        QTest::newRow("refused: locked") << "Locked" << false;
        QTest::newRow("refused: behind an exam") << "Second" << false;
    }
    void latePicture() {
        QFETCH(QString, row);
        QFETCH(bool, pictureShown);
        PictureServer server;
        QImage cover(40, 40, QImage::Format_RGB32);
        cover.fill(Qt::green);
        QBuffer png(&server.body);
        server.body.clear();
        QVERIFY(png.open(QIODevice::WriteOnly) && cover.save(&png, "PNG"));
        server.hold = true;
        NewWindow(server.serverPort());
        QVERIFY(Exposed());
        // Nothing really plays: the decoder's signals come from the test.
        m_win->decoder()->Shutdown();
        AddCourse(kCidA, QStringLiteral("Course A"), QStringLiteral("late.png"));
        Open();
        QTRY_COMPARE(server.held.size(), 1);

        if (!row.isEmpty())
            m_win->Start(Row(row));
        if (row == "First") {
            m_win->Started(MediaRow("First"), 64, 48);
            QVERIFY(m_win->Main()->SurfaceWidget());
            QVERIFY(m_win->Main()->SurfaceWidget()->isVisible());
        }
        bool const refused = row == "Locked" || row == "Second";
        QCOMPARE(Overlay()->isVisible(), refused);

        server.Release();
        QString const file = m_win->CourseFolderDir().filePath("data/late.png");
        QTRY_VERIFY(QFile::exists(file));
        QCoreApplication::processEvents();
        QCOMPARE(m_win->Main()->Image()->isVisible(), pictureShown);
        QCOMPARE(Overlay()->isVisible(), refused);
        if (row == "First")
            QVERIFY(m_win->Main()->SurfaceWidget()->isVisible());
        if (row == "Notes")
            QVERIFY(m_win->TextScreen()->isVisible());
        // Once the row stops, the course's picture is what the area shows.
        if (!row.isEmpty() && !refused) {
            m_win->Stop(false, false);
            QVERIFY(m_win->Main()->Image()->isVisible());
        }
    }

    // Back to the course list: the player area forgets the course's text and picture and
    // shows the logo, also when the next course (without a picture) opens.
    void backClears_data() {
        QTest::addColumn<QString>("row");
        QTest::newRow("a text") << "Notes";
        QTest::newRow("the course picture") << QString();
    }
    void backClears() {
        QFETCH(QString, row);
        AddCourse(kCidA, QStringLiteral("Course A"), QStringLiteral("cover.png"));
        QDir const data(m_folder->filePath(QString::fromLatin1(kCidA.toHex()) + "/data"));
        QVERIFY(data.mkpath("."));
        QImage cover(40, 40, QImage::Format_RGB32);
        cover.fill(Qt::green);
        QVERIFY(cover.save(data.filePath("cover.png")));
        Open(kCidA);
        if (!row.isEmpty())
            m_win->Start(Row(row));
        QVERIFY(m_win->TextScreen()->isVisible() || m_win->Main()->Image()->isVisible());

        m_win->Back();
        QVERIFY(!m_win->CourseOpen());
        QVERIFY(m_win->TextScreen()->isHidden());
        QVERIFY(m_win->Main()->Image()->isHidden());
        QVERIFY(m_win->Main()->Logo()->isVisible());
        QCOMPARE(m_win->Main()->DefaultImage(), QString());

        Open(kCidB);
        QVERIFY(m_win->TextScreen()->isHidden());
        QVERIFY(m_win->Main()->Image()->isHidden());
    }

    // A database of another version has no learner documents and is used as it is: a course
    // opens with no learner document, rather than failing with the dialog that resets it.
    void databaseWithoutLearners() {
        QVERIFY(QSqlQuery().exec(QStringLiteral("UPDATE configs SET val = '2' WHERE key = 'ver'")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE learners")));
        Store::Prepare(); // as a start does: another version is left unchanged
        QVERIFY(!QSqlDatabase::database().tables().contains(QStringLiteral("learners")));

        Open(kCidA);
        QVERIFY(m_win->findChildren<WDialog *>().isEmpty());
        QCOMPARE(m_win->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(m_win->Side()->isEnabled());
        QVERIFY(Row("First"));
        QVERIFY(!Row("First")->Enabled()); // no document: no access ranges
        QVERIFY(m_win->Learner().isEmpty());
        QVERIFY(!QSqlDatabase::database().tables().contains(QStringLiteral("learners")));
    }

    // Deleting the files of a row that is not playing leaves the running one alone.
    void removeNotPlaying() {
        QSqlQuery q;
        q.prepare("UPDATE learners SET doc = ? WHERE lid = ?");
        q.addBindValue(Json("{'confs': 0, 'limit': {'c0ffee': [[1, 5]]}, 'exams': ['aa']}"));
        q.addBindValue(kLid);
        QVERIFY(q.exec());
        Open();
        WMedia *first = MediaRow("First");
        WMedia *second = MediaRow("Second");
        CourseFolder folder(m_win->CourseFolderDir().path());
        for (auto variant : {CourseFolder::Variant::Normal, CourseFolder::Variant::Low}) {
            QFile file(folder.MediaPath(kSecondId, variant));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("bytes");
        }
        m_win->Start(first);
        Watch(10);
        m_win->Remove(second);
        QVERIFY(!QFile::exists(folder.MediaPath(kSecondId, CourseFolder::Variant::Normal)));
        QVERIFY(!QFile::exists(folder.MediaPath(kSecondId, CourseFolder::Variant::Low)));
        QCOMPARE(m_win->StartedContent(), first);
        QCOMPARE(Resume(kFirstId), qint64(-1)); // not stopped, so nothing stored yet
        QCOMPARE(m_win->CurrentMedia(), first);
        QVERIFY(Store::StoreLearner(
            kLid,
            QJsonDocument::fromJson(Json("{'confs': 0, 'limit': {'c0ffee': [[1, 4]]}}")).object()));
    }

    // Pictures land in the course's "data" folder only; a name that would leave it is refused
    // without a request, and done still runs once.
    void pictureNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("plain") << "a.png" << true;
        QTest::newRow("parent") << "../evil.png" << false;
        QTest::newRow("deeper parent") << "x/../../evil.png" << false;
        QTest::newRow("absolute") << "ABSOLUTE" << false;
    }
    void pictureNames() {
        QFETCH(QString, name);
        QFETCH(bool, fetched);
        PictureServer server;
        QVERIFY(server.isListening());
        NewWindow(server.serverPort());
        Open();
        QDir const course = m_win->CourseFolderDir();
        QString const outside = m_folder->filePath("evil.png");
        if (name == "ABSOLUTE")
            name = outside;
        int done = 0;
        m_win->Image(name, [&done] { ++done; });
        if (fetched)
            QTRY_COMPARE(done, 1);
        QTest::qWait(fetched ? 0 : 200);
        QCOMPARE(done, 1);
        QCOMPARE(server.requests, fetched ? 1 : 0);
        QCOMPARE(QFile::exists(course.filePath("evil.png")), false);
        QCOMPARE(QFile::exists(outside), false);
        if (fetched) {
            QFile file(course.filePath("data/" + name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), server.body);
            // Already there: no second request.
            m_win->Image(name, [&done] { ++done; });
            QCOMPARE(done, 2);
            QCOMPARE(server.requests, 1);
        }
    }

    // Every picture of the data document, nested ones too.
    void allPictures() {
        PictureServer server;
        NewWindow(server.serverPort());
        Open();
        m_win->Images(QJsonDocument::fromJson(Json("[{'img': 'a.png'}, {'items': [{'imgs': "
                                                   "['b.png', '../c.png']}, {'img': ''}]}]"))
                          .array());
        QDir const data(m_win->CourseFolderDir().filePath("data"));
        QTRY_VERIFY(QFile::exists(data.filePath("a.png")) && QFile::exists(data.filePath("b.png")));
        QCOMPARE(server.requests, 2);
    }

    // A failed query: the dialog with its one way out; the opening goes no further.
    void databaseError() {
        QSqlError const error("driver", "no such table: courses", QSqlError::StatementError);
        QVERIFY(m_win->DbError(error));
        QVERIFY(!m_win->DbError(QSqlError()));
        QList<WDialog *> dialogs = m_win->findChildren<WDialog *>();
        QCOMPARE(dialogs.size(), 1);
    }
};

KORVANE_TEST_MAIN(tst_WinCourse)
#include "tst_WinCourse.moc"
