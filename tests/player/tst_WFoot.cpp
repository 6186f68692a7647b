// The bottom bar's position display: seek slider, time label and chapter label.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTextLayout>

#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Store.h"
#include "player/LTime.h"
#include "player/WFoot.h"
#include "player/WSlider.h"

// Each test loads an item with Load, feeds positions with Playing, and reads the result back from
// the bar's own widgets. No state passes from one data row to the next, because init builds a new
// bar for each.
class tst_WFoot : public QObject {
    Q_OBJECT

    // A name after the right-to-left mark, cut at the right to what the label may show.
    static QString Cut(QLabel *label, QString const &name) {
        // A label 180 px wide gives 180, one 500 px wide gives 300.
        int const room = std::min(300, label->contentsRect().width());
        // The mark is joined on before the cut, so it is part of the measured text and stays first
        // whatever is dropped at the end.
        return label->fontMetrics().elidedText(QChar(0x200F) + name, Qt::ElideRight, room);
    }

    std::unique_ptr<WFoot> m_foot;
    // The bar is handed the address of this list, and loadPreparesTheBar compares that very
    // pointer. Entries are a name and a start in seconds, in rising order.
    Chapters m_chapters;

    // Sends a release with no press before it, so the time label has to switch on the release
    // alone. The held buttons are NoButton because the left one is already up by then.
    void Release(QWidget *w) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so callers can check the new text on the next
        // line.
        QApplication::sendEvent(w, &release);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row.
    void init() {
        // Nothing covers seconds 0 to 9, which the "before the first" row needs.
        m_chapters = {{QStringLiteral("Intro"), 10},
                      {QStringLiteral("Basics"), 60},
                      {QStringLiteral("Practice"), 120}};
        m_foot = std::make_unique<WFoot>();
        m_foot->resize(800, 125);
        // isVisible is true only when the parents are shown too, so without this the chapter label
        // checks could not pass.
        m_foot->show();
    }

    // The duration picks the format: ss below 60, m:ss below 600, mm:ss below 3600, h:mm:ss from
    // there on. Rows sit on both sides of each limit. The remaining text is duration minus
    // position in the same format, for example 330 - 65 = 265 s, which reads 4:25.
    void timeFormats_data() {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("ss") << 45 << 7 << "07/45"
                            << "-38/45";
        QTest::newRow("59 s") << 59 << 0 << "00/59"
                              << "-59/59";
        QTest::newRow("m:ss") << 330 << 65 << "1:05/5:30"
                              << "-4:25/5:30";
        QTest::newRow("60 s") << 60 << 5 << "0:05/1:00"
                              << "-0:55/1:00";
        QTest::newRow("599 s") << 599 << 598 << "9:58/9:59"
                               << "-0:01/9:59";
        // From 600 on the minutes take two digits, so position 65 reads 01:05 here but 1:05 in the
        // 330 s row. 600 - 65 = 535 s gives 08:55.
        QTest::newRow("mm:ss") << 600 << 65 << "01:05/10:00"
                               << "-08:55/10:00";
        QTest::newRow("3599 s") << 3599 << 3599 << "59:59/59:59"
                                << "-00:00/59:59";
        // 3600 - 61 = 3539 s, which is 58:59 with the hour kept as 0.
        QTest::newRow("h:mm:ss") << 3600 << 61 << "0:01:01/1:00:00"
                                 << "-0:58:59/1:00:00";
        // 5025 = 3600 + 23 * 60 + 45, and 5025 - 4000 = 1025 s leaves 17:05.
        QTest::newRow("long") << 5025 << 4000 << "1:06:40/1:23:45"
                              << "-0:17:05/1:23:45";
        // The last reports of an item may pass the duration its document gives: the remaining
        // time stops at zero instead of wrapping round to the day before.
        QTest::newRow("past the end, m:ss") << 100 << 110 << "1:50/1:40"
                                            << "-0:00/1:40";
        QTest::newRow("past the end, ss") << 45 << 46 << "46/45"
                                          << "-00/45";
        QTest::newRow("past the end, h:mm:ss") << 3600 << 3605 << "1:00:05/1:00:00"
                                               << "-0:00:00/1:00:00";
        // Past the end across a format boundary: the position keeps its hours or minutes.
        QTest::newRow("past the end, mm:ss to h:mm:ss") << 3599 << 3605 << "1:00:05/59:59"
                                                        << "-00:00/59:59";
        // Only the position grows: 605 s needs 10:05, while the duration and the remaining time
        // keep the m:ss of 599 s.
        QTest::newRow("past the end, m:ss to mm:ss") << 599 << 605 << "10:05/9:59"
                                                     << "-0:00/9:59";
        QTest::newRow("past the end, ss to m:ss") << 59 << 65 << "1:05/59"
                                                  << "-00/59";
    }
    void timeFormats() {
        QFETCH(int, duration);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(QString, remaining);
        m_foot->Load(QStringLiteral("Item"), duration, nullptr);
        LTime *time = m_foot->Time();
        // Load comes first because it settles the format from the duration; Playing then only
        // fills in the numbers.
        m_foot->Playing(position);
        QCOMPARE(time->text(), text);
        // Measures the expected text in the label's own font, so a label sized too small for its
        // format fails even when its text is right.
        QVERIFY2(time->fontMetrics().horizontalAdvance(text) <= time->contentsRect().width(),
                 "the text is cut");
        // A click switches to the remaining time and back, redrawing with the last position.
        Release(time);
        QCOMPARE(time->text(), remaining);
        Release(time);
        QCOMPARE(time->text(), text);
    }

    // The mode is switched before any position arrives, and a later report must keep it: 330 - 100
    // = 230 s, so -3:50.
    void remainingModeFollowsPosition() {
        m_foot->Load(QStringLiteral("Item"), 330, nullptr);
        Release(m_foot->Time());
        m_foot->Playing(100);
        QCOMPARE(m_foot->Time()->text(), QStringLiteral("-3:50/5:30"));
    }

    // A chapter includes its first second and ends just before the next one starts: 10 is already
    // Intro, 119 is still Basics because Practice starts at 120. The last one has no end of its
    // own, so 200 still belongs to it.
    void chapterLabel_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("chapter"); // empty: label hidden
        QTest::newRow("before the first") << 9 << "";
        QTest::newRow("first starts") << 10 << "Intro";
        QTest::newRow("second") << 119 << "Basics";
        QTest::newRow("inside the third") << 200 << "Practice";
    }
    void chapterLabel() {
        QFETCH(int, position);
        QFETCH(QString, chapter);
        m_foot->Load(QStringLiteral("Item"), 300, &m_chapters);
        // From another chapter, so the label has to change.
        m_foot->Playing(position < 60 ? 150 : 20);
        // Position 9 follows 20, so the label shown for Intro has to go away; 119 follows 150, so
        // it has to step back from Practice to Basics.
        m_foot->Playing(position);
        QLabel *label = m_foot->ChapterLabel();
        // With no chapter at the position the label is hidden, not merely blank.
        QCOMPARE(label->isVisible(), !chapter.isEmpty());
        if (!chapter.isEmpty())
            QCOMPARE(label->text(), QChar(0x200F) + chapter);
    }

    void withoutChaptersLabelHides() {
        m_foot->Load(QStringLiteral("Item"), 300, &m_chapters);
        // Second 100 lies in Basics, so the label is up before the second Load.
        m_foot->Playing(100);
        QVERIFY(m_foot->ChapterLabel()->isVisible());
        m_foot->Load(QStringLiteral("Other"), 300, nullptr);
        // Load itself must hide the label, without waiting for a position.
        QVERIFY(!m_foot->ChapterLabel()->isVisible());
        // The same second found a chapter in the old list; if that list were still in use, the
        // label would come back here.
        m_foot->Playing(100);
        QVERIFY(!m_foot->ChapterLabel()->isVisible());
    }

    void loadPreparesTheBar() {
        WSlider *seek = m_foot->Seek();
        // A value other than zero, so that the check for 0.0 below proves Load resets it.
        seek->SetBuffered(0.7);
        // Attached before Load, so a valueChanged sent while the range and value are set up would
        // be counted.
        QSignalSpy seeks(seek, &QSlider::valueChanged);
        m_foot->Load(QString(200, QChar('x')), 1800, &m_chapters);
        QCOMPARE(seek->maximum(), 1800);
        QCOMPARE(seek->value(), 0);
        QCOMPARE(seek->Buffered(), 0.0);
        // Compares addresses: the slider refers to the caller's list, which therefore has to
        // outlive its use by the bar.
        QCOMPARE(seek->ChapterList(), &m_chapters);
        QCOMPARE(seeks.count(), 0);
        // 1800 s lies between 600 and 3600, and no position has been reported yet.
        QCOMPARE(m_foot->Time()->Format(), QStringLiteral("mm:ss"));
        // Long names are cut to 300 pixels, after the right-to-left mark.
        QString const title = m_foot->Title()->text();
        QVERIFY(title.startsWith(QChar(0x200F)));
        QVERIFY(title.endsWith(QChar(0x2026)));
        QVERIFY(m_foot->Title()->fontMetrics().horizontalAdvance(title) <= 300);
    }

    // The title's ellipsis stands at the end of the interface's reading direction: on the right
    // in English, on the left in Farsi, whatever the script of the name.
    void titleMarkFollowsInterface_data() {
        QTest::addColumn<bool>("ltr");
        QTest::newRow("English interface") << true;
        QTest::newRow("Farsi interface") << false;
    }
    void titleMarkFollowsInterface() {
        QFETCH(bool, ltr);
        // The settings are opened once and then kept for later rows. The store has to be open and
        // prepared before Configs::Load is called.
        if (!CONFS) {
            QVERIFY(Store::Open());
            Store::Prepare();
            CONFS = Configs::Load();
        }
        // CONFS is shared by the whole program, so the old value is put back straight after Load.
        // A failing check returns from the function at once, and a restore placed after the checks
        // would be skipped.
        bool const saved = CONFS->ltr;
        CONFS->ltr = ltr;
        m_foot->Load(QString("A long name of an item ").repeated(8), 1800, &m_chapters);
        CONFS->ltr = saved;
        QString const title = m_foot->Title()->text();
        // 0x200E is the left-to-right mark, 0x200F the right-to-left one.
        QCOMPARE(title.at(0), QChar(ltr ? 0x200E : 0x200F));
        QVERIFY(title.endsWith(QChar(0x2026)));
        // The ellipsis is the last character in both rows, so the string alone cannot tell on
        // which side it is drawn. Laying the line out again gives the positions on screen.
        QTextLayout line(title, m_foot->Title()->font());
        line.beginLayout();
        QTextLine const first = line.createLine();
        line.endLayout();
        qreal const ellipsis = first.cursorToX(title.size());
        // Index 1 is just after the mark, where the name begins. The ellipsis must lie to the
        // right of it in English and to the left in Farsi.
        qreal const start = first.cursorToX(1);
        QVERIFY2(ltr ? ellipsis > start : ellipsis < start,
                 qPrintable(QStringLiteral("ellipsis at %1, start at %2").arg(ellipsis).arg(start)));
    }

    // Title and chapter are cut to the smaller of 300 px and the room the bar leaves them, in
    // a narrow player or at 2x as in a wide one, and cut again when the bar is resized.
    void namesFitTheirRoom_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("width");
        struct Language {
            char const *tag;
            QString longName;
            QString shortName;
        };
        QList<Language> const languages = {
            {"English",
             QStringLiteral("Lesson 12: Painting a landscape at dusk with oils and a knife"),
             QStringLiteral("Intro")},
            {"Farsi",
             QStringLiteral(
                 "درس دوازدهم: نقاشی منظره در غروب با رنگ روغن و کاردک، از طرح تا پایان"),
             QStringLiteral("مقدمه")}};
        // The durations give ss, m:ss and h:mm:ss time texts, which differ in length and so in the
        // room left for the names. There are 2 * 3 * 4 = 24 long rows and 2 * 4 = 8 short ones.
        for (Language const &language : languages)
            for (int duration : {45, 330, 5400})
                for (int width : {250, 330, 420, 800}) {
                    // Only two of the three places are filled here; %3 stays in the text until
                    // arg(width) fills it for each row.
                    QString const tag = QString("%1 %2 s %3 px").arg(language.tag).arg(duration);
                    QTest::newRow(qPrintable(tag.arg(width) + " long"))
                        << language.longName << duration << width;
                    if (duration == 330)
                        QTest::newRow(qPrintable(tag.arg(width) + " short"))
                            << language.shortName << duration << width;
                }
    }
    void namesFitTheirRoom() {
        QFETCH(QString, name);
        QFETCH(int, duration);
        QFETCH(int, width);
        // The chapter starts at 0, so Playing(1) falls inside it and both labels show the same
        // name.
        Chapters const chapters = {{name, 0}};
        m_foot->setFixedWidth(width); // as the player area sets it
        m_foot->Load(name, duration, &chapters);
        m_foot->Playing(1);
        QLabel *title = m_foot->Title();
        QLabel *chapter = m_foot->ChapterLabel();
        for (QLabel *label : {title, chapter}) {
            QTRY_VERIFY(label->isVisible());
            // Both sides are evaluated on each try, so the expected cut follows the label's width
            // while the layout settles.
            QTRY_COMPARE(label->text(), Cut(label, name));
            // Inside the bar, right of the time label.
            QRect const at(label->mapTo(m_foot.get(), QPoint()), label->size());
            QVERIFY2(m_foot->contentsRect().contains(at),
                     qPrintable(QString("%1..%2").arg(at.left()).arg(at.right())));
            QVERIFY(at.left() > m_foot->Time()->geometry().right());
        }
        // Wider and narrower again: cut to the new room each time.
        for (int w : {width + 300, width}) {
            // The 250 px row goes to 550 and back to 250. A cut made from the shortened text
            // instead of the full name would fail at the wider step.
            m_foot->setFixedWidth(w);
            for (QLabel *label : {title, chapter})
                QTRY_COMPARE(label->text(), Cut(label, name));
        }
    }

    // valueChanged counts as a request to seek here. The slider must move to the reported second
    // without sending it, or playback would keep seeking to its own position.
    void positionNeverSeeks() {
        m_foot->Load(QStringLiteral("Item"), 300, nullptr);
        QSignalSpy seeks(m_foot->Seek(), &QSlider::valueChanged);
        m_foot->Playing(42);
        QCOMPARE(m_foot->Seek()->value(), 42);
        QCOMPARE(seeks.count(), 0);
    }

    void draggingKeepsTheSlider() {
        m_foot->Load(QStringLiteral("Item"), 300, nullptr);
        m_foot->Playing(30);
        WSlider *seek = m_foot->Seek();
        seek->SetBuffered(1);
        // The signals are emitted directly, so Dragging has to follow from them and not from mouse
        // events.
        emit seek->sliderPressed();
        QVERIFY(m_foot->Dragging());
        m_foot->Playing(31);
        // The slider stays under the user's hand at 30 while the time label goes on to 31. The
        // first report after the release moves the slider again.
        QCOMPARE(seek->value(), 30);
        QCOMPARE(m_foot->Time()->text(), QStringLiteral("0:31/5:00"));
        emit seek->sliderReleased();
        QVERIFY(!m_foot->Dragging());
        m_foot->Playing(32);
        QCOMPARE(seek->value(), 32);
    }

    void dragReportsOnRelease() {
        // Tracking is off: moves report nothing; the value comes when the user lets go. (The
        // press itself jumps to the clicked point, which Qt reports at once.)
        m_foot->Load(QStringLiteral("Item"), 100, nullptr);
        WSlider *seek = m_foot->Seek();
        seek->SetBuffered(1);
        QSignalSpy seeks(seek, &QSlider::valueChanged);
        int const y = seek->height() / 2;
        // A move is caused by no button, so it carries NoButton as its cause and the held buttons
        // separately; press and release name the left button.
        auto send = [seek, y](QEvent::Type type, int x, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(x, y), seek->mapToGlobal(QPoint(x, y)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(seek, &e);
        };
        send(QEvent::MouseButtonPress, seek->width() / 4, Qt::LeftButton);
        // The press may or may not have reported a value, so later counts are taken relative to
        // this one.
        int const afterPress = seeks.count();
        QVERIFY(afterPress <= 1);
        send(QEvent::MouseMove, seek->width() / 3, Qt::LeftButton);
        send(QEvent::MouseMove, seek->width() / 2, Qt::LeftButton);
        QCOMPARE(seeks.count(), afterPress);
        send(QEvent::MouseButtonRelease, seek->width() / 2, Qt::NoButton);
        // The two moves and the release add exactly one report.
        QCOMPARE(seeks.count(), afterPress + 1);
        // The release is at half the width of a 0 to 100 range, so about 50, with 2 steps allowed
        // either way.
        QVERIFY(qAbs(seeks.last().at(0).toInt() - 50) <= 2);
    }
};

KORVANE_TEST_MAIN(tst_WFoot)
#include "tst_WFoot.moc"
