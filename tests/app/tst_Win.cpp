// ctest: labels threads
// ctest: timeout 300
// The main window driven with synthetic events: layouts, keys, the mouse, viewed spans, the
// speed notice, stored slider values, seeking against the download, focus, close, and the
// display kept awake. Playback runs use the real decoder on clips made at test time.
#include <QAudioDeviceInfo>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

#include "app/WSide.h"
#include "app/Win.h"
#include "common/WindowTest.h"
#include "common/Dialogs.h"
#include "common/FakeScreenSaver.h"
#include "common/TestMedia.h"
#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Icon.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "downloads/SDownloads.h"
#include "errors/MError.h"
#include "playback/Decoder.h"
#include "playback/Player.h"
#include "player/BButton.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "settings/SSettings.h"

namespace {

WMedia *const kMedia = reinterpret_cast<WMedia *>(quintptr(0x5eed)); // never dereferenced

// The window with the exam hook under the test's control.
// Service requests go to a closed loopback port, so no test reaches a service someone runs on
// the shipping address; they fail and the view records stay queued.
class TestWin : public Win {
public:
    TestWin() : Win(QStringLiteral("http://127.0.0.1:9/?p=2&v=33&u=6b6f7276616e650000000001")) {}
    bool exam = false;
    bool examAsked = false; // the close handling asked, on the complete window
    bool ExamActive() override {
        examAsked = Main()->Foot() && decoder();
        return exam;
    }
};

// Posts input to the window when its constructor shows it, so that the events arrive while the
// constructor lets pending events run, before the bars and the decoder exist.
class EarlyInput : public QObject {
public:
    QList<std::function<QEvent *()>> events;
    bool constructing = true;
    int delivered = 0; // of those events, while the constructor ran

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!constructing)
            return false;
        if (!m_target && event->type() == QEvent::Show) {
            if (Win *win = qobject_cast<Win *>(watched)) {
                m_target = win;
                for (auto const &make : events)
                    QCoreApplication::postEvent(win, make());
            }
        } else if (watched == m_target && (event->type() == QEvent::KeyPress ||
                                           event->type() == QEvent::MouseButtonRelease ||
                                           event->type() == QEvent::Close)) {
            ++delivered;
        }
        return false;
    }

private:
    QObject *m_target = nullptr;
};

QImage Look(QIcon const &icon) {
    return icon.pixmap(22, 22).toImage();
}

bool Send(QObject *target, QEvent *event) {
    return QCoreApplication::sendEvent(target, event);
}

bool Key(QWidget *target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    return Send(target, &press);
}

bool Mouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPoint const &global) {
    QPointF const local = target->mapFromGlobal(global);
    Qt::MouseButtons const held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    return Send(target, &e);
}

} // namespace

class tst_Win : public WindowTest<TestWin> {
    Q_OBJECT

    QTemporaryDir m_clips;
    QTemporaryDir *m_folder = nullptr;
    FakeScreenSaver m_saver;
    bool m_bus = false;
    bool m_sound = false;

    WFoot *Foot() const { return m_win->Main()->Foot(); }
    WSlider *Volume() const { return Foot()->Gain()->Slider(); }
    WSlider *Speed() const { return Foot()->Rate()->Slider(); }

    static void ResetSettings() {
        QSqlQuery(QStringLiteral("DELETE FROM configs")).exec();
        delete CONFS;
        CONFS = Configs::Load();
    }

    void NewWindow() {
        WindowTest::NewWindow();
        m_win->decoder()->SetCourseFolder(QDir(m_folder->path()));
    }

    bool MakeClip(QString const &name, QString const &video, int seconds) {
        TestMedia::ClipSpec spec;
        spec.video = video;
        spec.seconds = seconds;
        spec.gop = video.isEmpty() ? 0 : 30;
        return !TestMedia::MakeClip(QDir(m_clips.path()), name, spec).isEmpty();
    }

    // Puts a clip into the course folder; keep < 0 keeps the whole file.
    MediaItem Place(QString const &clip, qint64 keep = -1) {
        MediaItem item;
        item.id = QByteArray::fromHex("5f01ab00112233445566778a");
        QFile in(m_clips.filePath(clip + ".lumo"));
        if (!in.open(QIODevice::ReadOnly))
            return item;
        QByteArray const bytes = in.readAll();
        QFile out(m_folder->filePath(
            CourseFolder::MediaFileName(item.id, CourseFolder::Variant::Normal)));
        out.open(QIODevice::WriteOnly);
        out.write(keep < 0 ? bytes : bytes.left(int(keep)));
        item.size = bytes.size();
        item.servers = 1;
        return item;
    }

    static constexpr int kStartWaitMs = 20000;

    // Starts a clip and waits until the window plays it; m_ready tells the caller it does.
    bool m_ready = false;
    void Play(QString const &clip, bool video, qint64 keep = -1, int duration = 20) {
        if (!m_sound)
            QSKIP("no audio output device: the PulseAudio null sink is not running");
        if (!QFile::exists(m_clips.filePath(clip + ".lumo")))
            QSKIP("the test clips could not be made (ffmpeg or the lumo tool missing)");
        NowPlaying info;
        info.name = clip;
        info.duration = duration;
        info.video = video;
        m_win->StartMedia(kMedia, Place(clip, keep), info);
        // Opening the sound device and the first picture take seconds on a machine that is
        // busy with other work; how soon they come is the benchmarks' business.
        int const wait = TestSupport::Scaled(kStartWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_win->Main()->IsStarted(), wait);
        QTRY_VERIFY_WITH_TIMEOUT(m_win->IsPlaying(), wait);
        QTRY_VERIFY_WITH_TIMEOUT(m_win->decoder()->player()->Playing(), wait);
        m_ready = true;
    }

private slots:
    void initTestCase() {
        m_bus = m_saver.StartBus() && m_saver.Offer();
        QVERIFY(Ground());
        m_sound = !QAudioDeviceInfo::defaultOutputDevice().isNull();
        MakeClip("a20", QString(), 20);
        MakeClip("a120", QString(), 120);
        MakeClip("v20", "testsrc=size=160x120:rate=30", 20);
    }

    void init() {
        m_ready = false;
        m_folder = new QTemporaryDir;
        ResetSettings();
        NewWindow();
        QVERIFY(Exposed());
    }

    void cleanup() {
        CloseAll();
        delete m_folder;
        m_folder = nullptr;
    }

    void construction() {
        QVERIFY(m_win->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_win->minimumSize(), QSize(352, 198));
        QCOMPARE(m_win->size(), QSize(900, 600));
        QCOMPARE(m_win->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(m_win->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m_win->Grid()->spacing(), 1);
        QCOMPARE(m_win->Side()->objectName(), QStringLiteral("side"));
        QVERIFY(m_win->Side()->isVisible());
        QVERIFY(!m_win->Main()->Head()->Norm()->isVisibleTo(m_win->Main()->Head()));
        QVERIFY(WPane::fmetrics);
        // An average character of about 7.8 px: at 2300 px only extreme lengths are cut, an
        // ordinary course name of 64 characters stays whole.
        QVERIFY2(qAbs(WPane::fmetrics->averageCharWidth() - 7.8) <= 1,
                 qPrintable(QString::number(WPane::fmetrics->averageCharWidth())));
        QString const ordinary =
            QStringLiteral("Introduction to Data Structures and Algorithms in Modern C++ 17!");
        QCOMPARE(ordinary.size(), 64);
        QCOMPARE(WPane::fmetrics->elidedText(ordinary, Qt::ElideRight, 2300), ordinary);
        QString const extreme = ordinary.repeated(8);
        QVERIFY(WPane::fmetrics->elidedText(extreme, Qt::ElideRight, 2300).size() < extreme.size());
        qInfo() << "average character width" << WPane::fmetrics->averageCharWidth() << "px,"
                << "64 characters" << WPane::fmetrics->horizontalAdvance(ordinary) << "px, lines"
                << WPane::fmetrics->height() << "px high";
        for (char const *name : {"vid", "aud", "exm", "txt", "dls"})
            QCOMPARE(Icon::Icons.value(name).size(), QSize(13, 13));
        QCOMPARE(Icon::Icons.value("db").size(), QSize(15, 15));
        QCOMPARE(Icon::Icons.value("dw").toImage(),
                 Icon::Icons.value("uw").toImage().transformed(QTransform().rotate(180)));
    }

    // The sidebar goes below the player under 651 px and beside it from there, both ways.
    void layout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("650 narrow") << 650 << 1 << 1 << 0;
        QTest::newRow("651 wide") << 651 << 0 << 0 << 1;
        QTest::newRow("400 narrow") << 400 << 1 << 1 << 0;
    }
    void layout() {
        QFETCH(int, width);
        QCOMPARE(m_win->LayoutState(), 0);  // 900 px at start
        for (int w : {width, 900, width}) { // there, back and there again
            m_win->resize(w, 600);
            QTRY_COMPARE(m_win->width(), w);
        }
        QTEST(m_win->LayoutState(), "state");
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        QGridLayout *grid = m_win->Grid();
        grid->getItemPosition(grid->indexOf(m_win->Side()), &row, &column, &rowSpan, &columnSpan);
        QTEST(row, "row");
        QTEST(column, "column");
        QCOMPARE(grid->count(), 2);
        bool const narrow = m_win->LayoutState() == 1;
        QCOMPARE(m_win->Side()->maximumWidth(), narrow ? QWIDGETSIZE_MAX : WSide::kWidthPx);
        QCOMPARE(Look(Foot()->Side()->icon()), Look(m_win->Main()->SideIcon()));
        QCOMPARE(Look(m_win->Main()->SideIcon()),
                 Look(QIcon(narrow ? ":/img/side_on_v.svg" : ":/img/side_on.svg")));
        QCOMPARE(m_win->Grip()->geometry().bottomRight(), m_win->rect().bottomRight());
    }

    // The sidebar lies wholly inside the window at every width, beside the player at its full
    // width or below it across the window, in either direction of the interface.
    void sidebarInsideWindow_data() {
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<int>("width");
        for (bool ltr : {true, false}) {
            char const *language = ltr ? "English" : "Farsi";
            for (int width : {352, 500, 650, 651, 652, 660, 680, 700, 701, 720, 900, 1300})
                QTest::newRow(qPrintable(QString("%1 %2").arg(language).arg(width)))
                    << ltr << width;
        }
    }
    void sidebarInsideWindow() {
        QFETCH(bool, ltr);
        QFETCH(int, width);
        CONFS->ltr = ltr;
        NewWindow();
        m_win->resize(width, 600);
        QTRY_COMPARE(m_win->width(), width);
        QApplication::sendPostedEvents(); // the grid lays out on a posted request
        WSide *side = m_win->Side();
        QWidget *main = m_win->Main();
        QCOMPARE(side->layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
        QVERIFY(side->isVisible());
        QRect const area = m_win->rect();
        QVERIFY2(area.contains(side->geometry()),
                 qPrintable(QString("sidebar %1..%2 in a window of %3")
                                .arg(side->x())
                                .arg(side->geometry().right())
                                .arg(width)));
        QVERIFY(area.contains(main->geometry()));
        QVERIFY(!side->geometry().intersects(main->geometry()));
        if (width >= Win::kNarrowBelowPx) {
            QCOMPARE(side->width(), WSide::kWidthPx);
            QCOMPARE(side->height(), m_win->height());
            QCOMPARE(side->geometry().right(), area.right());
            QCOMPARE(main->width(), width - WSide::kWidthPx - 1);
        } else {
            QCOMPARE(side->width(), width);
            QCOMPARE(side->geometry().bottom(), area.bottom());
        }
        // Hidden, it leaves the whole window to the player.
        m_win->SideTog();
        QTRY_COMPARE(main->geometry(), area);
    }

    void sidebarToggle() {
        BButton *button = m_win->Main()->Side();
        QIcon const open = m_win->Main()->SideIcon();
        Foot()->Side()->click();
        QVERIFY(m_win->Side()->isHidden());
        QVERIFY(Look(m_win->Main()->SideIcon()) != Look(open));
        QCOMPARE(Look(button->icon()), Look(m_win->Main()->SideIcon()));
        button->click();
        QVERIFY(m_win->Side()->isVisible());
        QCOMPARE(Look(Foot()->Side()->icon()), Look(open));
    }

    void windowButtons() {
        WHead *head = m_win->Main()->Head();
        head->Pin()->click();
        QVERIFY(m_win->IsOnTop());
        QVERIFY(m_win->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(m_win->isVisible());
        head->Pin()->click();
        QVERIFY(!(m_win->windowFlags() & Qt::WindowStaysOnTopHint));

        head->Max()->click();
        QTRY_VERIFY(m_win->isMaximized());
        QVERIFY(head->Norm()->isVisibleTo(head));
        QVERIFY(!head->Max()->isVisibleTo(head));
        head->Full()->click();
        QTRY_VERIFY(m_win->isFullScreen());
        QVERIFY(!head->Full()->isVisibleTo(head));
        head->Norm()->click();
        QTRY_VERIFY(!m_win->isFullScreen() && !m_win->isMaximized());
        QVERIFY(!head->Norm()->isVisibleTo(head));
        QVERIFY(head->Max()->isVisibleTo(head) && head->Full()->isVisibleTo(head));

        head->Min()->click();
        QTRY_VERIFY(m_win->isMinimized());
        QVERIFY(m_win->windowFlags() & Qt::FramelessWindowHint);
    }

    // Every key shows the bars; the table's keys are taken, any other is left alone.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true << 50 << 5 << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << true << 50 << 5 << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true << 50 << 5 << true;
        QTest::newRow("Left") << int(Qt::Key_Left) << true << 50 << 5 << false;
        QTest::newRow("Right") << int(Qt::Key_Right) << true << 50 << 5 << false;
        QTest::newRow("Up") << int(Qt::Key_Up) << true << 51 << 5 << false;
        QTest::newRow("Down") << int(Qt::Key_Down) << true << 49 << 5 << false;
        QTest::newRow("[") << int(Qt::Key_BracketLeft) << true << 50 << 4 << false;
        QTest::newRow("]") << int(Qt::Key_BracketRight) << true << 50 << 6 << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << true << 50 << 5 << false;
        QTest::newRow("MediaPlay") << int(Qt::Key_MediaPlay) << true << 50 << 5 << false;
        QTest::newRow("A") << int(Qt::Key_A) << false << 50 << 5 << false;
        QTest::newRow("F5") << int(Qt::Key_F5) << false << 50 << 5 << false;
    }
    void keys() {
        QFETCH(int, key);
        CONFS->pratea = true; // no speed notice in the way
        WHead *head = m_win->Main()->Head();
        for (int i = 0; i < 3; ++i)
            m_win->Main()->Controls(false);
        QVERIFY(head->isHidden());

        QTEST(Key(m_win.get(), key), "handled");
        QVERIFY(head->isVisible());
        QTEST(Volume()->value(), "volume");
        QTEST(Speed()->value(), "speed");
        QTEST(m_win->isFullScreen(), "fullScreen");
        // Nothing is loaded: seeks and toggles change nothing.
        QVERIFY(!m_win->IsPlaying());
        QCOMPARE(m_win->decoder()->SeekTarget(), 0);
    }

    // Input that arrives while the window builds itself finds nothing missing; a close asked
    // then is handled once the window is complete.
    void inputWhileBuilding_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<bool>("close");
        QList<int> const keys = {Qt::Key_Left,  Qt::Key_Right,       Qt::Key_Up,
                                 Qt::Key_Down,  Qt::Key_BracketLeft, Qt::Key_BracketRight,
                                 Qt::Key_Space, Qt::Key_MediaPlay};
        QList<int> const buttons = {Qt::BackButton, Qt::ForwardButton};
        QTest::newRow("keys") << keys << QList<int>{} << false;
        QTest::newRow("mouse buttons") << QList<int>{} << buttons << false;
        QTest::newRow("close") << QList<int>{} << QList<int>{} << true;
    }
    void inputWhileBuilding() {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, buttons);
        QFETCH(bool, close);
        m_win.reset();
        CONFS->pratea = true; // no speed notice in the way
        EarlyInput early;
        for (int key : keys)
            early.events << [key] { return new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier); };
        for (int button : buttons)
            early.events << [button] {
                return new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                       Qt::MouseButton(button), Qt::NoButton, Qt::NoModifier);
            };
        if (close)
            early.events << [] { return new QCloseEvent; };
        qApp->installEventFilter(&early);
        WindowTest::NewWindow();
        early.constructing = false;
        qApp->removeEventFilter(&early);
        QCOMPARE(early.delivered, early.events.size());

        QCOMPARE(Volume()->value(), 50);
        QCOMPARE(Speed()->value(), 5);
        QCOMPARE(m_win->decoder()->SeekTarget(), 0);
        QVERIFY(!m_win->IsPlaying());
        if (close) {
            QTRY_VERIFY(m_win->examAsked);
            QVERIFY(m_win->isHidden());
            return;
        }
        QVERIFY(m_win->isVisible());
        QVERIFY(!m_win->examAsked);
        // Built, it answers keys as usual.
        QVERIFY(Key(m_win.get(), Qt::Key_Up));
        QCOMPARE(Volume()->value(), 51);
    }

    void escapeLeavesFullScreen() {
        m_win->showFullScreen();
        QTRY_VERIFY(m_win->isFullScreen());
        QVERIFY(Key(m_win.get(), Qt::Key_Escape));
        QTRY_VERIFY(!m_win->isFullScreen());
    }

    void windowMouseButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("handled");
        QTest::newRow("back") << int(Qt::BackButton) << true;
        QTest::newRow("forward") << int(Qt::ForwardButton) << true;
        QTest::newRow("left") << int(Qt::LeftButton) << false;
    }
    void windowMouseButtons() {
        QFETCH(int, button);
        QPoint const at = m_win->mapToGlobal(QPoint(5, 5));
        QTEST(Mouse(m_win.get(), QEvent::MouseButtonRelease, Qt::MouseButton(button), at),
              "handled");
    }

    void playerAreaMouse() {
        WMain *main = m_win->Main();
        QPoint const start = m_win->pos();
        QPoint const g = main->mapToGlobal(QPoint(200, 200));
        QVERIFY(Mouse(main, QEvent::MouseButtonPress, Qt::LeftButton, g));
        QVERIFY(Mouse(main, QEvent::MouseMove, Qt::LeftButton, g + QPoint(30, 20)));
        QVERIFY(Mouse(main, QEvent::MouseMove, Qt::LeftButton, g + QPoint(40, 25)));
        QTRY_COMPARE(m_win->pos(), start + QPoint(40, 25));
        QVERIFY(Mouse(main, QEvent::MouseButtonRelease, Qt::LeftButton, g + QPoint(40, 25)));
        QVERIFY(Mouse(main, QEvent::MouseMove, Qt::NoButton, g + QPoint(90, 90)));
        QCOMPARE(m_win->pos(), start + QPoint(40, 25)); // the drag ended with the release

        // A right-button drag does not move the window.
        QVERIFY(Mouse(main, QEvent::MouseButtonPress, Qt::RightButton, g));
        QVERIFY(Mouse(main, QEvent::MouseMove, Qt::RightButton, g + QPoint(50, 0)));
        QCOMPARE(m_win->pos(), start + QPoint(40, 25));

        QVERIFY(Mouse(main, QEvent::MouseButtonRelease, Qt::MiddleButton, g));
        QTRY_VERIFY(m_win->isFullScreen());
        QVERIFY(Mouse(main, QEvent::MouseButtonPress, Qt::LeftButton, g));
        QVERIFY(Mouse(main, QEvent::MouseMove, Qt::LeftButton, g + QPoint(30, 0)));
        QVERIFY(Mouse(main, QEvent::MouseButtonRelease, Qt::MiddleButton, g));
        QTRY_VERIFY(!m_win->isFullScreen());

        QVERIFY(Mouse(main, QEvent::MouseButtonDblClick, Qt::LeftButton, g));
        QVERIFY(!m_win->IsPlaying()); // nothing loaded

        for (int delta : {120, 1, -120, 0}) {
            int const before = Volume()->value();
            QWheelEvent wheel(QPointF(200, 200), QPointF(g), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QVERIFY(Send(main, &wheel));
            QCOMPARE(Volume()->value(), before + (delta >= 1 ? 1 : -1));
        }

        for (int i = 0; i < 3; ++i)
            main->Controls(false);
        QHoverEvent hover(QEvent::HoverMove, QPointF(10, 10), QPointF(9, 9));
        QVERIFY(Send(main, &hover));
        QVERIFY(main->Head()->isVisible());
    }

    // Spans close when the learner jumps and when the item stops; five seconds or less leave
    // nothing. "a-b" reports every second from a to b, "Jn" a seek landing at n.
    void viewedSpans_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("spans");
        QTest::newRow("watch, jump, watch") << "0-100 J300 301-320" << QList<int>{0, 20, 60, 64};
        QTest::newRow("five seconds") << "0-5" << QList<int>{};
        QTest::newRow("six seconds") << "0-6" << QList<int>{0, 1};
        QTest::newRow("short jumps") << "0-4 J50 51-55 J10 11-40" << QList<int>{2, 8};
        QTest::newRow("rounding") << "J12 13-38" << QList<int>{2, 8};
    }
    void viewedSpans() {
        QFETCH(QString, script);
        QFETCH(QList<int>, spans);
        for (QString const &step : script.split(' ')) {
            if (step.startsWith('J')) {
                m_win->Playing(step.mid(1).toInt(), true);
                continue;
            }
            QStringList const range = step.split('-');
            for (int s = range[0].toInt(); s <= range[1].toInt(); ++s)
                m_win->Playing(s, false);
        }
        m_win->CloseSpan();
        QList<int> got;
        for (VView const &span : m_win->Spans())
            got << span.start << span.end;
        QCOMPARE(got, spans);
        QCOMPARE(Foot()->Seek()->value(), 0); // nothing started: the slider has no range
    }

    void viewRecord() {
        QByteArray const id = QByteArray::fromHex("5f01ab00112233445566778a");
        QByteArray const record = Win::ViewRecord(id, {VView{0, 12}, VView{60, -2}});
        QCOMPARE(record.size(), 12 + 8);
        QCOMPARE(record.left(12), id);
        QCOMPARE(record.mid(12), QByteArray::fromHex("0000000c003cfffe"));
    }

    // Speed notice: once until "Understand", then never, also after a restart.
    void speedNotice() {
        Speed()->setValue(6);
        QCOMPARE(Foot()->Rate()->Label()->text(), QStringLiteral("1.1x"));
        QCOMPARE(m_win->decoder()->Tempo(), 1.1);
        QList<WDialog *> notices = m_win->findChildren<WDialog *>();
        QCOMPARE(notices.size(), 1);
        QTRY_VERIFY(notices[0]->isVisible());
        QList<QPushButton *> const buttons = notices[0]->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), QStringLiteral("Understand"));
        buttons[0]->click();
        QVERIFY(CONFS->pratea);
        QTRY_COMPARE(m_win->findChildren<WDialog *>().size(), 0);

        Speed()->setValue(35);
        QCOMPARE(Foot()->Rate()->Label()->text(), QStringLiteral("4.0x"));
        QCOMPARE(m_win->findChildren<WDialog *>().size(), 0);

        delete CONFS; // a restart reads the stored settings
        CONFS = Configs::Load();
        QVERIFY(CONFS->pratea);
        NewWindow();
        Speed()->setValue(10);
        QCOMPARE(m_win->findChildren<WDialog *>().size(), 0);
    }

    void slowerNeedsNoNotice() {
        Speed()->setValue(4);
        Speed()->setValue(0);
        QCOMPARE(Foot()->Rate()->Label()->text(), QStringLiteral("0.5x"));
        QCOMPARE(m_win->findChildren<WDialog *>().size(), 0);
    }

    // The sliders take the stored values after their connections: the defaults emit nothing and
    // the decoder keeps its own gain and tempo; other values reach it.
    void storedSliderValues_data() {
        QTest::addColumn<int>("pgain");
        QTest::addColumn<int>("prate");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("tempo");
        QTest::newRow("defaults") << 50 << 5 << 1.0 << 1.0;
        QTest::newRow("stored") << 70 << 3 << 0.7 << 0.8;
    }
    void storedSliderValues() {
        QFETCH(int, pgain);
        QFETCH(int, prate);
        CONFS->Update("pgain", pgain);
        CONFS->Update("prate", prate);
        delete CONFS;
        CONFS = Configs::Load();
        NewWindow();
        QCOMPARE(Volume()->value(), pgain);
        QCOMPARE(Speed()->value(), prate);
        QTEST(m_win->decoder()->Gain(), "gain");
        QTEST(m_win->decoder()->Tempo(), "tempo");
        QCOMPARE(m_win->findChildren<WDialog *>().size(), 0);
    }

    // The sidebar's download list: shown over a cleared player area; a media item pauses the
    // queue while it plays and stopping it resumes the queue; the stored "Off" shows its notice.
    void downloadList() {
        SDownloads *downloads = m_win->Side()->Downloads();
        QVERIFY(downloads);
        QVERIFY(!downloads->isVisible());
        QVERIFY(downloads->OffNotice()->isVisibleTo(downloads)); // dlfrom -1 by default
        m_win->Side()->Download();
        QVERIFY(downloads->isVisible());
        QVERIFY(m_win->Main()->Logo()->isVisible());
        downloads->Back()->click();
        QVERIFY(!downloads->isVisible());
        Play("a20", false);
        QVERIFY(downloads->Paused());
        m_win->Stop(false, false);
        QVERIFY(!downloads->Paused());
    }

    void error() {
        m_win->Main()->Load()->Progress(0.2, QString());
        m_win->Side()->hide();
        m_win->Error(11, 2, QStringLiteral("the file went away"));
        auto *overlay = qobject_cast<MError *>(m_win->Main()->ErrorScreen());
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->Message()->text(), QStringLiteral("File Open 2.")); // no catalogue
        QVERIFY(overlay->RetryButton()->isVisible());
        QVERIFY(!m_win->Main()->Logo()->isVisible());
        // Above the text viewer and the sidebar button, under the bars.
        QList<QObject *> const order = m_win->Main()->children();
        QVERIFY(order.indexOf(m_win->Main()->TextScreen()) < order.indexOf(m_win->Main()->Side()));
        QVERIFY(order.indexOf(m_win->Main()->Side()) < order.indexOf(overlay));
        QVERIFY(order.indexOf(overlay) < order.indexOf(m_win->Main()->Foot()));
        QVERIFY(!m_win->Main()->Load()->isVisible());
        QVERIFY(m_win->Side()->isVisible());
        QVERIFY(!m_win->IsPlaying());
        // The loading state of the next start hides it.
        m_win->Main()->Loading(0, QString());
        QVERIFY(!overlay->isVisible());
    }

    // Closing stores speed and volume, unless an exam runs: then the window stays.
    void close_data() {
        QTest::addColumn<bool>("exam");
        QTest::newRow("exam running") << true;
        QTest::newRow("no exam") << false;
    }
    void close() {
        QFETCH(bool, exam);
        CONFS->pratea = true;
        Volume()->setValue(80);
        Speed()->setValue(9);
        m_win->exam = exam;
        QVERIFY(!m_win->close());
        QCOMPARE(m_win->isVisible(), exam);
        std::unique_ptr<Configs> stored(Configs::Load());
        QCOMPARE(int(stored->pgain), exam ? 50 : 80);
        QCOMPARE(int(stored->prate), exam ? 5 : 9);
    }

    // A seek beyond the part on disk keeps only the target; one inside it is carried out.
    void seekAgainstDownload() {
        QFile whole(m_clips.filePath("a120.lumo"));
        Play("a120", false, whole.size() * 2 / 5, 120);
        if (!m_ready)
            return;
        Decoder *d = m_win->decoder();
        QTRY_VERIFY(d->DownloadedTime() > 30);
        int const onDisk = d->DownloadedTime();
        QVERIFY(onDisk < 60);
        QTRY_COMPARE(Foot()->Seek()->Buffered(), double(onDisk) / 120);

        Foot()->Seek()->setValue(onDisk + 4);
        QCOMPARE(d->SeekTarget(), onDisk + 4);
        QVERIFY(!d->SeekPending());
        QTest::qWait(300); // nothing is on its way: the position stays inside the download
        QVERIFY(d->LastPosition() < onDisk);

        // Not too near the end of the bytes on disk, where reading waits for more to arrive.
        int const inside = onDisk / 2;
        Foot()->Seek()->setValue(inside);
        QTRY_VERIFY(d->LastPosition() >= inside - 1);
        QVERIFY(d->LastPosition() < onDisk);
    }

    // "Continue Playback", switched on the settings page, starts an item at its stored
    // resume position; switched off, at the beginning.
    void resume_data() {
        QTest::addColumn<bool>("pcont");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void resume() {
        QFETCH(bool, pcont);
        auto *page = m_win->Side()->findChild<SSettings *>();
        QVERIFY(page);
        if (page->Continue()->isChecked() != pcont)
            page->Continue()->click();
        QSqlQuery q;
        q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, 40)");
        q.addBindValue(Place("a120").id);
        QVERIFY(q.exec());
        Play("a120", false, -1, 120);
        QSqlQuery("DELETE FROM metas").exec();
        if (!m_ready)
            return;
        Decoder *d = m_win->decoder();
        QTRY_VERIFY(d->LastPosition() >= 0);
        if (pcont)
            QVERIFY2(d->LastPosition() >= 39, qPrintable(QString::number(d->LastPosition())));
        else
            QVERIFY2(d->LastPosition() < 10, qPrintable(QString::number(d->LastPosition())));
    }

    // Focus loss pauses with "Pause on Focus Lost"; focus back resumes, also an item the
    // learner had paused.
    void focus_data() {
        QTest::addColumn<bool>("ppause");
        QTest::addColumn<bool>("pausedFirst");
        QTest::newRow("on") << true << false;
        QTest::newRow("on, paused first") << true << true;
        QTest::newRow("off") << false << false;
    }
    void focus() {
        QFETCH(bool, ppause);
        QFETCH(bool, pausedFirst);
        // Chosen on the settings page, as the learner does.
        auto *page = m_win->Side()->findChild<SSettings *>();
        QVERIFY(page);
        if (page->FocusPause()->isChecked() != ppause)
            page->FocusPause()->click();
        QCOMPARE(CONFS->ppause.load(), ppause);
        Play("a20", false);
        if (!m_ready)
            return;
        Player *player = m_win->decoder()->player();
        if (pausedFirst) {
            QVERIFY(Key(m_win.get(), Qt::Key_Space));
            QVERIFY(!m_win->IsPlaying() && !player->Playing());
        }
        QEvent deactivate(QEvent::WindowDeactivate);
        Send(m_win.get(), &deactivate);
        bool const playing = !ppause && !pausedFirst;
        QCOMPARE(m_win->IsPlaying(), playing);
        QCOMPARE(player->Playing(), playing);
        QEvent activate(QEvent::WindowActivate);
        Send(m_win.get(), &activate);
        QCOMPARE(m_win->IsPlaying(), ppause || !pausedFirst);
        QCOMPARE(player->Playing(), ppause || !pausedFirst);
    }

    // Three timer ticks without activity hide the bars while an item plays.
    void ticksHideBars() {
        Play("a20", false);
        if (!m_ready)
            return;
        WMain *main = m_win->Main();
        main->Controls(true);
        for (int i = 0; i < 3; ++i) {
            QTimerEvent tick(0);
            Send(m_win.get(), &tick);
        }
        QVERIFY(main->Head()->isHidden());
        QVERIFY(main->Foot()->isHidden());
        QVERIFY(Key(m_win.get(), Qt::Key_A) == false);
        QVERIFY(main->Head()->isVisible() && main->Foot()->isVisible());
    }

    // The display stays awake exactly while a video plays, with one assertion at most.
    void displayAwake() {
        if (!m_bus)
            QSKIP("no dbus-daemon to run a private session bus");
        m_win->Main()->BuildSurface(false, false, 1);
        Play("v20", true);
        if (!m_ready)
            return;
        QVERIFY(m_win->HoldsDisplayAwake());
        QCOMPARE(m_saver.Held().size(), 1);
        QCOMPARE(m_saver.LastReason(), QStringLiteral("Palying Video"));
        QVERIFY(Key(m_win.get(), Qt::Key_Space));
        QVERIFY(m_saver.Held().isEmpty());
        QVERIFY(Key(m_win.get(), Qt::Key_Space));
        QVERIFY(Key(m_win.get(), Qt::Key_MediaPlay));
        QVERIFY(Key(m_win.get(), Qt::Key_MediaPlay));
        QCOMPARE(m_saver.Held().size(), 1);
        m_win->Playing(-2, false); // the end of the stream
        QVERIFY(m_saver.Held().isEmpty());
        QVERIFY(!m_win->HoldsDisplayAwake());
    }

    void audioKeepsNoAssertion() {
        if (!m_bus)
            QSKIP("no dbus-daemon to run a private session bus");
        int const before = m_saver.Inhibits();
        Play("a20", false);
        if (!m_ready)
            return;
        QVERIFY(!m_win->HoldsDisplayAwake());
        QCOMPARE(m_saver.Inhibits(), before);
    }
};

KORVANE_TEST_MAIN(tst_Win)
#include "tst_Win.moc"
