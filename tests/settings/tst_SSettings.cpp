// ctest: labels threads
// The settings page on its own queue: the values it shows, what each control stores, the night
// window it hands to the queue, the buffer slider, the language and reset dialogs and the help
// page; and, inside the main window, the buttons that show it.
#include <QApplication>
#include <QAudioDeviceInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QFontInfo>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTranslator>
#include <QWheelEvent>

#include "BuildSettings.h"
#include "app/WSide.h"
#include "app/Win.h"
#include "common/TestSupport.h"
#include "common/UrlCatcher.h"
#include "common/Wheel.h"
#include "core/Configs.h"
#include "core/CourseFolder.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "downloads/SDownloads.h"
#include "library/SCourses.h"
#include "playback/Decoder.h"
#include "playback/PlaybackSettings.h"
#include "player/BButton.h"
#include "player/WSlider.h"
#include "settings/SSettings.h"
#include "settings/WList.h"

namespace {

// A fixed day, so only the hour varies between tests. The text needs two-digit hours as in "05:30"
// to match "hh:mm".
QDateTime At(QString const &time) {
    return QDateTime(QDate(2026, 3, 4), QTime::fromString(time, "hh:mm"));
}

// The stored bytes of a key; a null array when there is no row.
QByteArray Stored(QString const &key) {
    // Runs on the default database connection and reads the table itself, so a test sees what was
    // really written and not what CONFS holds in memory.
    QSqlQuery q;
    q.prepare("SELECT val FROM configs WHERE key = ?");
    q.addBindValue(key);
    // A failed query gives the same null array as a missing row. QByteArray also compares null and
    // empty as equal, so a check against QByteArray() passes for a row with an empty value too.
    if (!q.exec() || !q.next())
        return QByteArray();
    return q.value(0).toByteArray();
}

// Writes straight to the table, past CONFS. A value put here reaches the page only if Build() runs
// afterwards and loads the settings again. QVERIFY returns from this helper alone, so after a
// failed write the calling test goes on, already marked as failed.
void Put(QString const &key, QByteArray const &value) {
    QSqlQuery q;
    q.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
    q.addBindValue(key);
    q.addBindValue(value);
    QVERIFY(q.exec());
}

// Snapshot of the whole table for comparing before and after. The map is sorted by key, so the
// order in which rows come back does not matter.
QMap<QString, QByteArray> AllStored() {
    QMap<QString, QByteArray> all;
    QSqlQuery q("SELECT key, val FROM configs");
    while (q.next())
        all.insert(q.value(0).toString(), q.value(1).toByteArray());
    return all;
}

// The texts in list order, so a comparison checks the order and any duplicates as well as the
// content.
QStringList Entries(QComboBox *box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Clicks the button with exactly this text, which is the translated one; the tests pass English
// texts because initTestCase() installs that catalogue. False means no such button, so callers
// wrap the call in QVERIFY.
bool Press(WDialog *dialog, QString const &text) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text) {
            // Returns right after the click: its handlers run before click() comes back and may
            // close the dialog, so the rest of the button list is not touched again.
            button->click();
            return true;
        }
    return false;
}

// Expects the dialog's body to be a plain label. Any other body gives an empty string, which makes
// the callers' contains() checks fail instead of crashing.
QString DialogText(WDialog *dialog) {
    auto *label = qobject_cast<QLabel *>(dialog->Body());
    return label ? label->text() : QString();
}

// Sends the event directly to the target, without any search for the widget under the pointer. One
// step is 120, the angle Qt reports for one wheel notch; a negative count turns towards the user,
// which moves a list to its next entry.
void Wheel(QWidget *target, int steps) {
    QPoint const local(target->width() / 2, target->height() / 2);
    QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, steps * 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

// A typical test puts rows in the table, calls Build(), works the page's controls and then
// compares up to four places: the stored row, CONFS, the PlaybackSettings snapshot and the queue.
// Rows must be written before Build(), since that is when they are read.
class tst_SSettings : public QObject {
    Q_OBJECT

    QTranslator m_english;
    // Stands in for the browser: it is registered for https links and collects the addresses the
    // page opens.
    UrlCatcher m_catcher;
    // The queue reads this through the clock set in Build(). Changing it has no effect by itself;
    // the tests call Schedule() afterwards to make the queue look at the time again.
    QDateTime m_now;
    // Counts calls of the relaunch callback, so that choosing "Restart" does not restart the test
    // program.
    int m_relaunches = 0;
    int m_resets = 0;
    // Declared before the page because the page is built on a pointer to it: members are destroyed
    // in reverse order, so the page goes first.
    std::unique_ptr<SDownloads> m_queue;
    std::unique_ptr<SSettings> m_page;

    // A fresh settings record from the store, a queue on the test's clock and the page.
    void Build(bool show = true) {
        // The old page goes before the queue it was given, and both go before CONFS is replaced,
        // so neither outlives what it works with.
        m_page.reset();
        m_queue.reset();
        // CONFS is a raw global pointer that the tests replace by hand. Deleting it is harmless
        // when it is still null, and Load() then picks up the rows written with Put().
        delete CONFS;
        CONFS = Configs::Load();
        CONFS->ltr = true;
        // The callback belongs to the settings object just created, so it has to be set again
        // after every load.
        CONFS->SetRelaunch([this] { ++m_relaunches; });
        m_queue = std::make_unique<SDownloads>();
        // The clock must be in place before the page is built, because building the page already
        // hands the stored night window to the queue; startupRaisesTill() checks the result
        // without another Schedule().
        m_queue->SetClock([this] { return m_now; });
        m_page = std::make_unique<SSettings>(m_queue.get());
        m_page->SetReset([this] { ++m_resets; });
        m_page->resize(WSide::kWidthPx, 900);
        // Tests that need a certain size, direction or state before the first show pass false and
        // call show() themselves.
        if (show)
            m_page->show();
    }
    // The queue counts as off when its notice is not hidden and its timer is stopped. isHidden()
    // reads the notice's own flag; isVisible() would be false in any case here, because the queue
    // widget is not shown.
    bool QueueOff() const {
        return !m_queue->OffNotice()->isHidden() && !m_queue->Timer().isActive();
    }

private slots:
    // Runs once, and a failed QVERIFY here keeps all tests from running. The English catalogue is
    // needed because the tests compare translated texts and find dialog buttons by them.
    void initTestCase() {
        Startup::RegisterFonts();
        QVERIFY(Startup::LoadCatalogue(&m_english, "English"));
        QCoreApplication::installTranslator(&m_english);
        // The store has to be open before Prepare() and before any query of the helpers above.
        QVERIFY(Store::Open());
        Store::Prepare();
        // From here on https links go to the catcher's Open slot, so the help test opens no
        // browser.
        QDesktopServices::setUrlHandler("https", &m_catcher, "Open");
    }

    // Runs before each test. It empties the tables but leaves CONFS with the previous test's
    // values; those are dropped only when the test calls Build().
    void init() {
        // The 'ver' row stays; all other settings go, so a key that the test does not put has no
        // row and takes its default.
        QSqlQuery().exec("DELETE FROM configs WHERE key <> 'ver'");
        QSqlQuery().exec("DELETE FROM downloads");
        m_catcher.urls.clear();
        m_relaunches = 0;
        m_resets = 0;
        // Noon, so a test that depends on the night window must set its own time, before Build()
        // if the page's first scheduling is to see it.
        m_now = At("12:00");
    }

    // Runs after each test, also after a failed one, so no page or queue is left for the next.
    // CONFS is kept until the next Build() deletes it.
    void cleanup() {
        m_page.reset();
        m_queue.reset();
    }

    // The handler is a member of this object, so it is unregistered before the object is
    // destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("https"); }

    // Every control shows the stored value, and building the page stores nothing but the
    // night-download hours.
    void initialValues() {
        // The rows differ from the defaults where the other tests show one, for instance quality 2
        // against 1, or rate 22050 against Auto, so a control that ignored its row would be
        // noticed.
        Put("plang", "Farsi");
        Put("pcont", "0");
        Put("ppause", "1");
        Put("pcache", "37");
        Put("vlow", "1");
        Put("vgpu", "1");
        Put("vquality", "2");
        Put("asample", "Int32");
        Put("arate", "22050");
        Put("amono", "1");
        Put("aamp", "0");
        Put("adevice", "No Such Device");
        // Taken after the last Put() and before Build(). There is no "dlfrom" row, so the schedule
        // is off and not even the hours are written: both snapshots must be equal.
        auto const before = AllStored();
        Build();
        QCOMPARE(m_page->Title()->text(), QString("Settings"));
        QCOMPARE(m_page->Language()->currentText(), QString("Farsi"));
        QCOMPARE(Entries(m_page->Language()), Startup::Languages());
        QVERIFY(!m_page->Continue()->isChecked());
        QVERIFY(m_page->FocusPause()->isChecked());
        QCOMPARE(m_page->Buffer()->value(), 37);
        QCOMPARE(m_page->BufferLabel()->text(), QString("Buffer 37MB"));
        // The label holds the widest value without cutting it.
        QLabel *label = m_page->BufferLabel();
        // Three digits make the widest text the label has to show. The contents rectangle leaves
        // out frame and margins, so it is the room the text really gets.
        QVERIFY(label->contentsRect().width() >=
                label->fontMetrics().horizontalAdvance("Buffer 100MB"));
        QVERIFY(m_page->Low()->isChecked());
        QVERIFY(m_page->Gpu()->isChecked());
        QVERIFY(m_page->Quality(2)->isChecked());
        QVERIFY(!m_page->Quality(1)->isChecked());
        QCOMPARE(m_page->SampleType()->currentText(), QString("Int32"));
        QCOMPARE(m_page->SampleRate()->currentText(), QString("22050"));
        QVERIFY(m_page->Mono()->isChecked());
        QVERIFY(!m_page->Amplify()->isChecked());
        QCOMPARE(m_page->Device()->itemText(0), QString("Default Output Device"));
        // "No Such Device" is not among the listed devices, so the page falls back to the first
        // entry, while the comparison below shows that the stored name stays as it was.
        QCOMPARE(m_page->Device()->currentIndex(), 0);
        QCOMPARE(m_page->From()->currentText(), QString("Off"));
        QVERIFY(!m_page->Till()->isEnabled());
        QCOMPARE(m_page->Dialog(), nullptr);
        auto after = AllStored();
        QCOMPARE(after, before);
        QVERIFY(QueueOff());
    }

    // With no stored language the list shows its first entry, and merely showing it must not store
    // it as a choice.
    void emptyLanguageShowsFirst() {
        Build();
        QCOMPARE(m_page->Language()->currentIndex(), 0);
        QCOMPARE(Stored("plang"), QByteArray());
    }

    // "From" choices one after another, with the stored end hour before them.
    void from_data() {
        QTest::addColumn<QByteArray>("storedTill");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("tillEntries");
        QTest::addColumn<int>("till");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("outside");
        // The end hours offered start one hour after the chosen start and run to 24: from3 belongs
        // to start 2, from8 to start 7.
        QStringList from3, from8;
        for (int h = 3; h <= 24; ++h)
            from3 << QString::number(h);
        for (int h = 8; h <= 24; ++h)
            from8 << QString::number(h);
        // Start 23 leaves 24 as the only possible end, so the stored 0 is raised to 24 and the
        // window runs from 23:00 to midnight.
        QTest::newRow("23 offers only 24")
            << QByteArray("0") << QStringList{"23"} << QStringList{"24"} << 24 << "23:30"
            << "22:30";
        // 6 is later than 2 and so still among the entries, and it survives the rebuilding of the
        // list.
        QTest::newRow("till 6 kept at 2")
            << QByteArray("6") << QStringList{"2"} << from3 << 6 << "05:30"
            << "06:30";
        // Two choices in a row: with start 2 the end 6 is kept, then start 7 allows 8 at the
        // earliest, so 6 becomes 8 and the window is 7 to 8.
        QTest::newRow("till 6 moved to 8 at 7")
            << QByteArray("6") << QStringList{"2", "7"} << from8 << 8 << "07:30"
            << "08:30";
        // 30 lies beyond the last entry and is lowered to 24, which makes the window 7 to 24:
        // 23:30 is inside, 06:30 is not.
        QTest::newRow("stored till beyond midnight")
            << QByteArray("30") << QStringList{"7"} << from8 << 24 << "23:30"
            << "06:30";
    }
    void from() {
        QFETCH(QByteArray, storedTill);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, tillEntries);
        QFETCH(int, till);
        QFETCH(QString, inside);
        QFETCH(QString, outside);
        Put("dltill", storedTill);
        Build();
        // On a list that cannot be edited, setCurrentText() selects the entry with that text and
        // sends the change signals as a user's choice does. With no such entry it does nothing,
        // and the checks below would fail.
        for (QString const &choice : choices)
            m_page->From()->setCurrentText(choice);
        QVERIFY(m_page->Till()->isEnabled());
        QCOMPARE(Entries(m_page->Till()), tillEntries);
        QCOMPARE(m_page->Till()->currentText(), QString::number(till));
        QCOMPARE(Stored("dlfrom"), choices.last().toLatin1());
        QCOMPARE(Stored("dltill"), QByteArray::number(till));
        // The value has to agree in three places: the table, the running settings and, through the
        // times below, the queue.
        QCOMPARE(CONFS->dltill.load(), till);
        QCOMPARE(m_page->StartHour(), choices.last().toInt());
        // The queue runs the same window.
        m_now = At(inside);
        // The queue does not notice a changed m_now by itself, so each new time needs its own
        // Schedule().
        m_queue->Schedule();
        QVERIFY(m_queue->InWindow());
        QVERIFY(m_queue->OffNotice()->isHidden());
        m_now = At(outside);
        m_queue->Schedule();
        QVERIFY(!m_queue->InWindow());
    }

    // Changing only the end must reach the store, CONFS and the queue. With the window 1 to 4,
    // 03:30 is inside and 04:30 outside.
    void tillChoice() {
        Build();
        m_page->From()->setCurrentText("1");
        m_page->Till()->setCurrentText("4");
        QCOMPARE(Stored("dltill"), QByteArray("4"));
        QCOMPARE(CONFS->dltill.load(), 4);
        m_now = At("03:30");
        m_queue->Schedule();
        QVERIFY(m_queue->InWindow());
        m_now = At("04:30");
        m_queue->Schedule();
        QVERIFY(!m_queue->InWindow());
    }

    // Switching the schedule off must not lose the end hour, so that switching it on again can
    // offer the same one.
    void offKeepsTill() {
        Put("dltill", "6");
        m_now = At("03:00");
        Build();
        m_page->From()->setCurrentText("2");
        // There is no Schedule() call between the choice and this check: the page itself must pass
        // the window 2 to 6 to the queue, whose clock says 03:00.
        QVERIFY(m_queue->InWindow());
        QStringList const entries = Entries(m_page->Till());
        m_page->From()->setCurrentText("Off");
        QVERIFY(!m_page->Till()->isEnabled());
        QCOMPARE(Entries(m_page->Till()), entries);
        QCOMPARE(m_page->Till()->currentText(), QString("6"));
        QCOMPARE(Stored("dltill"), QByteArray("6"));
        QCOMPARE(CONFS->dltill.load(), 6);
        // "Off" is stored as -1, not by removing the row; StartHour() reports the same -1.
        QCOMPARE(Stored("dlfrom"), QByteArray("-1"));
        QCOMPARE(CONFS->dlfrom.load(), -1);
        QCOMPARE(m_page->StartHour(), -1);
        QVERIFY(QueueOff());
        QVERIFY(!m_queue->InWindow());
    }

    // An end that is not after the start is repaired while the page is built. Start 5 with end 3
    // becomes 5 to 6, the end being raised to start + 1 and written back, while the start stays as
    // stored.
    void startupRaisesTill() {
        Put("dlfrom", "5");
        Put("dltill", "3");
        m_now = At("05:30");
        Build();
        QCOMPARE(Stored("dltill"), QByteArray("6"));
        QCOMPARE(Stored("dlfrom"), QByteArray("5"));
        QCOMPARE(m_page->From()->currentText(), QString("5"));
        QCOMPARE(m_page->Till()->currentText(), QString("6"));
        QVERIFY(m_page->Till()->isEnabled());
        // The clock was set to 05:30 before Build(), so the queue is already in its window once
        // the page exists.
        QVERIFY(m_queue->InWindow());
        QVERIFY(m_queue->Timer().isActive());
        m_now = At("06:30");
        m_queue->Schedule();
        QVERIFY(!m_queue->InWindow());
    }

    // Without a stored start the schedule is off. Building the page then writes no start, and it
    // leaves the end alone, since there is no start to compare it with.
    void startupOff() {
        Put("dltill", "9");
        Build();
        QCOMPARE(Stored("dlfrom"), QByteArray());
        QCOMPARE(Stored("dltill"), QByteArray("9"));
        QCOMPARE(m_page->StartHour(), -1);
        QVERIFY(QueueOff());
    }

    // During a drag only the label follows; the store and CONFS get the value once, at release.
    // This keeps a long drag from writing a row for every position it passes.
    void bufferDragged() {
        Put("pcache", "2");
        Build();
        WSlider *slider = m_page->Buffer();
        slider->setSliderDown(true);
        // The positions go up and down again, so the release must store the last one, 17, and
        // neither the largest nor the first.
        for (int value : {5, 40, 17}) {
            slider->setSliderPosition(value);
            QCOMPARE(m_page->BufferLabel()->text(), QString("Buffer %1MB").arg(value));
            QCOMPARE(Stored("pcache"), QByteArray("2"));
            QCOMPARE(CONFS->pcache.load(), 2);
        }
        // Letting go of the handle is what stores the value; nothing between this line and the
        // next check writes it.
        slider->setSliderDown(false);
        QCOMPARE(Stored("pcache"), QByteArray("17"));
        QCOMPARE(CONFS->pcache.load(), 17);
        QCOMPARE(PlaybackSettings::From(*CONFS).pcache, 17);
    }

    // The wheel over a list or the slider that the learner has not focused scrolls the page
    // and changes nothing; the stored values are read back. Sliding a long page under a
    // resting pointer is what the learner does: every control passes under it.
    void wheelScrollsPastControls_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Language") << "Language";
        QTest::newRow("From") << "From";
        QTest::newRow("Buffer") << "Buffer";
        QTest::newRow("Sample Type") << "Sample Type";
        QTest::newRow("Sample Rate") << "Sample Rate";
        QTest::newRow("Device") << "Device";
    }
    void wheelScrollsPastControls() {
        QFETCH(QString, control);
        // Both values are stored explicitly, so the checks at the end compare with known values
        // and not with defaults.
        Put("plang", "English");
        Put("pcache", "10");
        Build(false);
        // Set before the first show and low enough that the content is taller than the view.
        // Without a scroll range the test would prove nothing, hence the check of the bar's
        // maximum below.
        m_page->resize(WSide::kWidthPx, 260);
        m_page->show();
        QMap<QString, QWidget *> const controls{
            {"Language", m_page->Language()},      {"From", m_page->From()},
            {"Buffer", m_page->Buffer()},          {"Sample Type", m_page->SampleType()},
            {"Sample Rate", m_page->SampleRate()}, {"Device", m_page->Device()}};
        QWidget *target = controls.value(control);
        QScrollBar *bar = m_page->Scroll()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        m_page->Scroll()->ensureWidgetVisible(target);
        QMap<QString, QByteArray> const before = AllStored();
        auto *list = qobject_cast<QComboBox *>(target);
        QString const shown = list ? list->currentText() : QString();
        // Picks the direction in which there is room to scroll: at the bottom the wheel turns up
        // (1), anywhere else down (-1). Otherwise the bar could stand still although the page
        // handled the wheel correctly.
        int const step = bar->value() == bar->maximum() ? 1 : -1;
        int const from = bar->value();
        // The point is fixed in the page's coordinates, like a resting pointer. The controls move
        // under it as the page scrolls.
        QPoint const at = target->mapTo(m_page.get(), target->rect().center());
        // Makes sure the target really lies under the point and is not covered or scrolled out of
        // view; otherwise the wheel would be tested over some other widget.
        QCOMPARE(TestWheel::Under(m_page.get(), at), target);
        TestWheel::Turn(m_page.get(), at, step);
        QVERIFY(bar->value() != from);
        // The page moves under the pointer, over whatever comes next.
        TestWheel::Notches(m_page.get(), at, 12 * step);
        QCOMPARE(AllStored(), before);
        if (list)
            QCOMPARE(list->currentText(), shown);
        QCOMPARE(m_page->Buffer()->value(), 10);
        // The table comparison does not cover the running settings, so these lines check that
        // CONFS did not change either. "arate" and "asample" have no rows and must still hold
        // their defaults, 0 and "Auto".
        QCOMPARE(CONFS->pcache.load(), 10);
        QCOMPARE(CONFS->arate.load(), 0);
        QCOMPARE(CONFS->asample, QString("Auto"));
        QCOMPARE(CONFS->plang, QString("English"));
    }

    // A check box toggles on its indicator and its text, not on the empty row beside them.
    void checkBoxActiveArea_data() {
        QTest::addColumn<bool>("ltr");
        QTest::newRow("left to right") << true;
        QTest::newRow("right to left") << false;
    }
    void checkBoxActiveArea() {
        QFETCH(bool, ltr);
        // The interface's style, whose check boxes span their whole row.
        qApp->setStyleSheet(Startup::StyleSheet());
        // The guard takes the style off again even when a failed check returns early, so that
        // later tests do not run with it.
        auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Build(false);
        m_page->setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
        m_page->resize(600, 900); // a sidebar below the player: rows far wider than their text
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QCheckBox *box = m_page->Continue();
        // Checks that there are more than 20 px of empty row, so the point 10 px from the far edge
        // cannot touch the text.
        QVERIFY(box->width() - 20 > box->sizeHint().width());
        // The far end of the row, away from the indicator and the text.
        QPoint const beside(ltr ? box->width() - 10 : 10, box->height() / 2);
        // The empty end still belongs to the check box's own rectangle. The click does reach the
        // box, and it is the box that must ignore it.
        QCOMPARE(m_page->childAt(box->mapTo(m_page.get(), beside)), box);
        bool const was = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, beside);
        QCOMPARE(box->isChecked(), was);
        QCOMPARE(Stored("pcont"), QByteArray());
        // On the text it toggles and stores.
        QPoint const text = QStyle::visualRect(box->layoutDirection(), box->rect(),
                                               QRect(QPoint(box->sizeHint().width() - 10, 0),
                                                     QSize(1, box->height())))
                                .center();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, text);
        QCOMPARE(box->isChecked(), !was);
        QCOMPARE(Stored("pcont"), QByteArray(was ? "0" : "1"));
    }

    // The lists' popups show their entries in the page's font.
    void listPopupsInPageFont() {
        qApp->setStyleSheet(Startup::StyleSheet());
        auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Build();
        QFont const page = m_page->BufferLabel()->font();
        // Confirms first that the registered font is in use. If both the page and the popups fell
        // back to some other font, the comparisons below would pass without proving anything.
        QCOMPARE(QFontInfo(page).family(), QStringLiteral("lmfont"));
        for (QComboBox *list : m_page->findChildren<QComboBox *>()) {
            // The popup has to be open when the font is read, because the style is applied to the
            // view by then. QFontInfo below reports the font actually used, not the one asked for.
            list->showPopup();
            QFont const shown = list->view()->font();
            list->hidePopup();
            QCOMPARE(QFontInfo(shown).family(), QFontInfo(page).family());
            QCOMPARE(QFontInfo(shown).pixelSize(), QFontInfo(page).pixelSize());
        }
    }

    // Every row fits the sidebar with the interface's style and fonts, in both directions, also
    // with an audio device whose name is far wider than the sidebar: the stored one shown before
    // the devices are listed, or one of those listed.
    void fitsSidebar_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("stored");
        QTest::newRow("English, stored device") << "English" << true;
        QTest::newRow("English, listed device") << "English" << false;
        QTest::newRow("Farsi, stored device") << "Farsi" << true;
        QTest::newRow("Farsi, listed device") << "Farsi" << false;
    }
    void fitsSidebar() {
        QFETCH(QString, language);
        QFETCH(bool, stored);
        QString const device = "alsa_output.usb-Generic_USB_Audio_Headset_With_A_Very_Long_"
                               "Product_Name_0123456789-00.analog-stereo";
        qApp->setStyleSheet(Startup::StyleSheet());
        QTranslator catalogue;
        QVERIFY(Startup::LoadCatalogue(&catalogue, language));
        // The translator installed last is asked first, so this catalogue wins over the English
        // one from initTestCase() until it is removed.
        QCoreApplication::installTranslator(&catalogue);
        // Declared after the catalogue and therefore run before its destruction: the translator is
        // removed while it still exists.
        auto restore = qScopeGuard([&catalogue] {
            QCoreApplication::removeTranslator(&catalogue);
            qApp->setStyleSheet(QString());
        });
        bool const ltr = language == "English";
        Put("plang", language.toUtf8());
        if (stored)
            Put("adevice", device.toUtf8());
        // Built hidden so that direction and width are set before the first layout, and so that
        // the stored device name is still the one shown at that time.
        Build(false);
        m_page->setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
        m_page->resize(WSide::kWidthPx, 600);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QComboBox *list = m_page->Device();
        // The devices are listed at the first show, so the long name can only be added after it;
        // an entry added earlier could be lost when the list is filled.
        if (!stored) {
            list->addItem(device);
            list->setCurrentIndex(list->count() - 1);
        }
        // The layout requests climb one parent per round.
        for (QWidget *up = list; up; up = up->parentWidget())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *viewport = m_page->Scroll()->viewport();
        QWidget *content = m_page->Scroll()->widget();
        // The content must be able to shrink to the view. If its minimum were wider, the scroll
        // area would give it that width and the rows would run past the edge.
        QVERIFY2(content->minimumSizeHint().width() <= viewport->width(),
                 qPrintable(QString("%1 px needed, %2 px given")
                                .arg(content->minimumSizeHint().width())
                                .arg(viewport->width())));
        QCOMPARE(content->width(), viewport->width());
        // Nor does any list ask for more, to be given as soon as the page is laid out again.
        for (QComboBox *one : content->findChildren<QComboBox *>())
            QVERIFY2(one->sizeHint().width() <= viewport->width() &&
                         one->minimumSizeHint().width() <= viewport->width(),
                     qPrintable(one->currentText()));
        for (QWidget *row : content->findChildren<QWidget *>()) {
            // Widgets hidden within the content take no room in the layout, and their old
            // positions mean nothing. Visibility is asked relative to the content, so the state of
            // the widgets above it does not count.
            if (!row->isVisibleTo(content))
                continue;
            QRect const at(row->mapTo(viewport, QPoint(0, 0)), row->size());
            // QRect::right() is left + width - 1, so a row that fills a view of 300 px ends at 299
            // and passes, while one pixel more fails.
            QVERIFY2(at.left() >= 0 && at.right() < viewport->width(),
                     qPrintable(row->metaObject()->className() +
                                QString(" at %1..%2").arg(at.left()).arg(at.right())));
        }
        // A listed name shows its start in the room the list has; its popup may be wider. (A
        // stored device that is not present has given way to the default entry.)
        if (stored)
            return;
        QCOMPARE(list->currentText(), device);
        QVERIFY(list->width() < list->fontMetrics().horizontalAdvance(device));
        auto *cut = qobject_cast<WList *>(list);
        QVERIFY(cut);
        QString const shown = cut->ShownText();
        // The text shown must end in an ellipsis, and without that last character it must be the
        // beginning of the full name. So the name is cut at its end, not in the middle.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && device.startsWith(shown.chopped(1)),
                 qPrintable(shown));
        QVERIFY(list->fontMetrics().horizontalAdvance(shown) < list->width());
    }

    // A list the learner has focused takes the wheel, and stores the choice like a click.
    void focusedListTakesWheel() {
        Build();
        // A widget gets the keyboard focus only in the active window, and activation can take a
        // while, so both steps are waited for.
        QApplication::setActiveWindow(m_page.get());
        QTRY_VERIFY(m_page->isActiveWindow());
        QComboBox *rate = m_page->SampleRate();
        rate->setFocus();
        QTRY_VERIFY(rate->hasFocus());
        // The list starts at "Auto", as no rate is stored; one notch towards the user selects the
        // entry after it, 48000.
        Wheel(rate, -1);
        QCOMPARE(rate->currentText(), QString("48000"));
        QCOMPARE(Stored("arate"), QByteArray("48000"));
    }

    // A wheel turn moves the slider without pressing or releasing its handle. The label follows
    // the new value, but the stored row and CONFS stay at 10, since storing is tied to the release
    // shown in bufferDragged().
    void bufferWheeled() {
        Put("pcache", "10");
        Build();
        // Only a focused slider takes the wheel.
        QApplication::setActiveWindow(m_page.get());
        QTRY_VERIFY(m_page->isActiveWindow());
        m_page->Buffer()->setFocus();
        QTRY_VERIFY(m_page->Buffer()->hasFocus());
        Wheel(m_page->Buffer(), 1);
        QVERIFY(m_page->Buffer()->value() != 10);
        QCOMPARE(m_page->BufferLabel()->text(),
                 QString("Buffer %1MB").arg(m_page->Buffer()->value()));
        QCOMPARE(Stored("pcache"), QByteArray("10"));
        QCOMPARE(CONFS->pcache.load(), 10);
    }

    // Each stored rate differs from the choice, so that choosing is a real change: selecting the
    // entry already shown would send no signal and store nothing. "Auto" is stored as 0.
    void sampleRate_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("rate");
        QTest::newRow("Auto") << QByteArray("44100") << "Auto" << 0;
        QTest::newRow("8000") << QByteArray("0") << "8000" << 8000;
        QTest::newRow("Auto from an unoffered rate") << QByteArray("12345") << "Auto" << 0;
    }
    void sampleRate() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, choice);
        QFETCH(int, rate);
        Put("arate", stored);
        Build();
        m_page->SampleRate()->setCurrentText(choice);
        QCOMPARE(Stored("arate"), QByteArray::number(rate));
        QCOMPARE(CONFS->arate.load(), rate);
        QCOMPARE(PlaybackSettings::From(*CONFS).arate, rate);
    }

    // A stored value the page does not offer is shown as playback uses it, and building the
    // page leaves it stored as it is.
    void unofferedValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("used");
        // Playback takes any such rate as it is, so the list must show 12345 and not the nearest
        // entry or "Auto".
        QTest::newRow("rate between entries") << "arate" << QByteArray("12345") << "12345" << 12345;
        QTest::newRow("rate above the list") << "arate" << QByteArray("96000") << "96000" << 96000;
        QTest::newRow("offered rate") << "arate" << QByteArray("8000") << "8000" << 8000;
        QTest::newRow("auto rate") << "arate" << QByteArray("0") << "Auto" << 0;
        QTest::newRow("buffer 100") << "pcache" << QByteArray("100") << "Buffer 100MB" << 100;
        // Playback limits the buffer to 100, so a stored 250 is used and shown as 100, while the
        // row itself keeps 250.
        QTest::newRow("buffer above 100") << "pcache" << QByteArray("250") << "Buffer 100MB" << 100;
        QTest::newRow("buffer 99") << "pcache" << QByteArray("99") << "Buffer 99MB" << 99;
    }
    void unofferedValues() {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QFETCH(int, used);
        Put(key, stored);
        Build();
        PlaybackSettings const playback = PlaybackSettings::From(*CONFS);
        if (key == "arate") {
            QCOMPARE(playback.arate, used);
            QCOMPARE(m_page->SampleRate()->currentText(), shown);
        } else {
            QCOMPARE(playback.pcache, used);
            QCOMPARE(m_page->Buffer()->value(), used);
            QCOMPARE(m_page->BufferLabel()->text(), shown);
            QCOMPARE(m_page->Buffer()->minimum(), 1);
            // The slider normally ends at 99 and is stretched only when the value in use needs it:
            // 99 gives a maximum of 99, and both 100 and 250 give 100.
            QCOMPARE(m_page->Buffer()->maximum(), std::max(99, used));
        }
        QCOMPARE(Stored(key), stored);
    }

    void texts_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("choice");
        QTest::newRow("sample type") << "type"
                                     << "asample"
                                     << "UInt8";
        QTest::newRow("default device") << "device"
                                        << "adevice"
                                        << "Default Output Device";
    }
    void texts() {
        QFETCH(QString, list);
        QFETCH(QString, key);
        QFETCH(QString, choice);
        Build();
        QComboBox *box = list == "type" ? m_page->SampleType() : m_page->Device();
        // Another entry first, so the choice is a change of text.
        if (box->currentText() == choice) {
            // A machine without audio devices lists only the default entry, so a second one is
            // added to have something to switch away to.
            if (box->count() < 2)
                box->addItem("Another Device");
            // Moves to another entry first, which stores that one. The next line then has to
            // overwrite it, so a choice that is not stored cannot pass.
            box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
        }
        box->setCurrentText(choice);
        QCOMPARE(QString::fromLocal8Bit(Stored(key)), choice);
        PlaybackSettings const snapshot = PlaybackSettings::From(*CONFS);
        QCOMPARE(key == "asample" ? snapshot.asample : snapshot.adevice, choice);
    }

    // The audio devices offered are those playback can pick by name.
    void devices() {
        Build();
        QStringList const entries = Entries(m_page->Device());
        QCOMPARE(entries.first(), QString("Default Output Device"));
        // Qt can list the same output once for each audio backend, called a realm. Only the
        // default device's realm counts here, and a repeated name is taken once, since two equal
        // names could not be told apart when picking by name.
        QString const realm = QAudioDeviceInfo::defaultOutputDevice().realm();
        QStringList expected{"Default Output Device"};
        for (QAudioDeviceInfo const &d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (d.realm() == realm && !expected.contains(d.deviceName()))
                expected << d.deviceName();
        QCOMPARE(entries, expected);
    }

    // The device list is filled when the page is first shown; before that it shows the stored
    // choice, and a device that is not present then gives way to the default entry, storing
    // nothing.
    void storedDevice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << "Default Output Device"
                                 << "Default Output Device";
        QTest::newRow("gone") << "Unplugged Headphones"
                              << "Default Output Device";
    }
    void storedDevice() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Put("adevice", stored.toUtf8());
        Build(false);
        QCOMPARE(m_page->Device()->currentText(), stored);
        m_page->show();
        QCOMPARE(m_page->Device()->currentText(), shown);
        // The default entry must be there exactly once even though it is also the stored choice;
        // the name of the missing device must be gone from the list.
        QCOMPARE(Entries(m_page->Device()).count(stored), stored == shown ? 1 : 0);
        QCOMPARE(QString::fromUtf8(Stored("adevice")), stored);
        QCOMPARE(CONFS->adevice, stored);
    }

    // Each check box stores its flag at every click and the playback snapshot follows.
    void flags_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("pcont") << "pcont";
        QTest::newRow("ppause") << "ppause";
        QTest::newRow("vlow") << "vlow";
        QTest::newRow("vgpu") << "vgpu";
        QTest::newRow("amono") << "amono";
        QTest::newRow("aamp") << "aamp";
    }
    void flags() {
        QFETCH(QString, key);
        Build();
        QMap<QString, QCheckBox *> const boxes{
            {"pcont", m_page->Continue()}, {"ppause", m_page->FocusPause()},
            {"vlow", m_page->Low()},       {"vgpu", m_page->Gpu()},
            {"amono", m_page->Mono()},     {"aamp", m_page->Amplify()}};
        // Builds a new snapshot at each call, so it always reflects the latest click. The "ppause"
        // flag is read from CONFS, while the other five come from the snapshot.
        auto value = [&key] {
            PlaybackSettings const s = PlaybackSettings::From(*CONFS);
            QMap<QString, int> const v{{"pcont", s.pcont}, {"ppause", CONFS->ppause},
                                       {"vlow", s.vlow},   {"vgpu", s.vgpu},
                                       {"amono", s.amono}, {"aamp", s.aamp}};
            return v.value(key);
        };
        QCheckBox *box = boxes.value(key);
        bool const initially = box->isChecked();
        // Starts from whatever the default is and checks a click in each direction, so the test
        // holds for flags that are on by default as well as for those that are off.
        QCOMPARE(value(), int(initially));
        box->click();
        QCOMPARE(Stored(key), QByteArray::number(!initially));
        QCOMPARE(value(), int(!initially));
        box->click();
        QCOMPARE(Stored(key), QByteArray::number(initially));
        QCOMPARE(value(), int(initially));
    }

    // The audio controls change the output format the audio graph asks for at the next start.
    void audioFormat() {
        Build();
        // Starts from the same device format each time, 48000 Hz, stereo, 32-bit float.
        // ChooseFormat() changes the format in place to suit the settings and returns the name of
        // the sample format.
        auto chosen = [](QString *sampleFormat = nullptr) {
            QAudioFormat format;
            format.setSampleRate(48000);
            format.setChannelCount(2);
            format.setSampleType(QAudioFormat::Float);
            format.setSampleSize(32);
            QString const name = Decoder::ChooseFormat(format, PlaybackSettings::From(*CONFS), 2);
            if (sampleFormat)
                *sampleFormat = name;
            return format;
        };
        QCOMPARE(chosen().channelCount(), 2);
        m_page->Mono()->click();
        QCOMPARE(chosen().channelCount(), 1);
        m_page->SampleRate()->setCurrentText("11025");
        QCOMPARE(chosen().sampleRate(), 11025);
        // "Auto" brings back the device's own 48000, so the rate chosen before leaves no trace.
        // Mono stays on for the rest of the test.
        m_page->SampleRate()->setCurrentText("Auto");
        QCOMPARE(chosen().sampleRate(), 48000);
        QString name;
        chosen(&name);
        QCOMPARE(name, QString("flt"));
        m_page->SampleType()->setCurrentText("Int16");
        // chosen() fills in the name while this check runs, so the next line already compares the
        // name for Int16.
        QCOMPARE(chosen(&name).sampleSize(), 16);
        QCOMPARE(name, QString("s16"));
    }

    // "Download Low Complexity File" picks the variant of the next queued or played file.
    void lowVariant() {
        // The three cases: flag off with 500 gives Normal, flag on with 500 gives Low, and flag on
        // with 0 gives Normal again. The flag alone is therefore not enough to get the low
        // variant.
        Build();
        QCOMPARE(CourseFolder::ChooseVariant(PlaybackSettings::From(*CONFS).vlow, 500),
                 CourseFolder::Variant::Normal);
        m_page->Low()->click();
        QCOMPARE(CourseFolder::ChooseVariant(PlaybackSettings::From(*CONFS).vlow, 500),
                 CourseFolder::Variant::Low);
        QCOMPARE(CourseFolder::ChooseVariant(PlaybackSettings::From(*CONFS).vlow, 0),
                 CourseFolder::Variant::Normal);
    }

    void quality() {
        Build();
        // Quality 1 is the default when no row exists. The buttons exclude one another, so
        // choosing 2 later must also clear 3.
        QVERIFY(m_page->Quality(1)->isChecked());
        m_page->Quality(3)->click();
        QCOMPARE(Stored("vquality"), QByteArray("3"));
        QCOMPARE(PlaybackSettings::From(*CONFS).vquality, 3);
        m_page->Quality(2)->click();
        QCOMPARE(Stored("vquality"), QByteArray("2"));
        QVERIFY(!m_page->Quality(3)->isChecked());
    }

    void language_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("relaunches");
        QTest::newRow("later") << "Later" << 0;
        QTest::newRow("restart") << "Restart" << 1;
    }
    void language() {
        QFETCH(QString, answer);
        QFETCH(int, relaunches);
        Put("plang", "English");
        Build();
        // Choosing the language already shown is no change, so no dialog may appear.
        m_page->Language()->setCurrentText("English");
        QCOMPARE(m_page->Dialog(), nullptr);
        m_page->Language()->setCurrentText("Farsi");
        // The language is stored as soon as it is chosen, before the dialog is answered. "Later"
        // therefore keeps the choice and only puts off the restart.
        QCOMPARE(Stored("plang"), QByteArray("Farsi"));
        QCOMPARE(CONFS->plang, QString("Farsi"));
        WDialog *dialog = m_page->Dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(DialogText(dialog).contains("The new language takes effect"));
        QVERIFY(Press(dialog, answer));
        // The callback runs within the click and can be checked at once, while the dialog may go
        // away only in a later turn of the event loop; hence the waiting check below.
        QCOMPARE(m_relaunches, relaunches);
        QTRY_COMPARE(m_page->Dialog(), nullptr);
        QCOMPARE(Stored("plang"), QByteArray("Farsi"));
    }

    void reset_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("resets");
        QTest::newRow("cancel") << "Cancel" << 0;
        QTest::newRow("reset") << "Reset DB" << 1;
    }
    void reset() {
        QFETCH(QString, answer);
        QFETCH(int, resets);
        Build();
        QCOMPARE(m_page->ResetButton()->text(), QString("Reset Application Database"));
        m_page->ResetButton()->click();
        WDialog *dialog = m_page->Dialog();
        QVERIFY(dialog);
        QVERIFY(DialogText(dialog).contains("Are you sure to reset the program?"));
        QVERIFY(Press(dialog, answer));
        // The page does not reset anything itself: on confirmation it calls the callback set in
        // Build(), and on cancel it does not. It asks for no relaunch either way.
        QCOMPARE(m_resets, resets);
        QCOMPARE(m_relaunches, 0);
    }

    void help() {
        Build();
        QCOMPARE(m_page->Help()->toolTip(), QString("Settings Help"));
        m_page->Help()->click();
        // Comparing the whole list also proves that one click opens exactly one address, made from
        // the configured service host.
        QCOMPARE(m_catcher.urls,
                 QList<QUrl>{QUrl(QStringLiteral("https://%1/player/help/setting")
                                      .arg(QLatin1String(BuildSettings::kServiceHost)))});
    }

    // In the window: the course list's buttons show the download list and the page, whose
    // back button returns to the course list; the page started the stored schedule.
    void inWindow() {
        Put("dlfrom", "1");
        Put("dltill", "2");
        // Build() is not used here, since the window creates its own queue and page. The settings
        // are therefore reloaded by hand, and that must happen before the window is made.
        delete CONFS;
        CONFS = Configs::Load();
        CONFS->ltr = true;
        Win win;
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        WSide *side = win.Side();
        auto *page = side->findChild<SSettings *>();
        QVERIFY(page);
        QCOMPARE(page->StartHour(), 1);
        // The window's queue is not given the test's clock, so whether it is inside 1 to 2 now
        // depends on the real time. The hidden notice only says that a schedule is set, which
        // holds at any hour.
        QVERIFY(side->Downloads()->OffNotice()->isHidden());
        QVERIFY(page->isHidden());
        side->Courses()->SettingsButton()->click();
        QVERIFY(page->isVisible());
        QVERIFY(side->Courses()->isHidden());
        page->Back()->click();
        QVERIFY(side->Courses()->isVisible());
        QVERIFY(page->isHidden());
        // Opened from the course list again, the download list must appear without bringing the
        // settings page back.
        side->Courses()->DownloadsButton()->click();
        QVERIFY(side->Downloads()->isVisible());
        QVERIFY(page->isHidden());
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
KORVANE_TEST_MAIN(tst_SSettings)
#include "tst_SSettings.moc"
