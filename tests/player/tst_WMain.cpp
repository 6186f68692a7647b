// The player area: letterboxing, auto-hide of the bars, the loading overlay, the surface choice.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTranslator>

#include "common/TestSupport.h"
#include "core/Startup.h"
#include "playback/MImage.h"
#include "playback/MVideoC.h"
#include "playback/MVideoG.h"
#include "player/BButton.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLoad.h"
#include "player/WLogo.h"
#include "player/WMain.h"

// Each test drives the area through its public calls (Started, Controls, Loading, HideAll) and
// then checks its child widgets. Started and HideAll switch the state that decides whether the
// bottom bar may appear.
class tst_WMain : public QObject {
    Q_OBJECT

    // The ink of text drawn on a clear ground: the summed cover of its pixels.
    static double Ink(QImage const &image) {
        // A pixel adds its alpha divided by 255, so a half covered edge pixel counts about 0.5.
        // The sum does not depend on where the text lies, which lets wrapped text be compared with
        // the same text on one line.
        QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
        double sum = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                sum += qAlpha(argb.pixel(x, y)) / 255.0;
        return sum;
    }

    std::unique_ptr<WMain> m_main;

    // Asks anew each time, because BuildSurface can replace the widget and a kept pointer would
    // then dangle.
    QWidget *Surface() const { return m_main->SurfaceWidget(); }

private slots:
    void initTestCase() {
        // The interface font and the rules that reach the overlay, as the application has them.
        Startup::RegisterFonts();
        // Set on the application before any window exists, so each WMain made later takes on the
        // style. The text measurements in loadingStatusWraps depend on it.
        qApp->setStyleSheet(Startup::StyleSheet());
    }

    void init() {
        m_main = std::make_unique<WMain>();
        // Init has to follow the constructor, as it makes the screens that the tests look at.
        m_main->Init();
        m_main->resize(1000, 600);
        m_main->show();
        // The visibility and full screen checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }
    // Also runs after a failed test, so the old window is gone before init makes the next one.
    void cleanup() { m_main.reset(); }

    void initialState() {
        QCOMPARE(m_main->objectName(), QStringLiteral("main"));
        QCOMPARE(m_main->minimumSize(), QSize(250, 197));
        QVERIFY(m_main->testAttribute(Qt::WA_Hover));
        QVERIFY(!m_main->IsStarted());
        QVERIFY(m_main->Logo()->isVisible());
        QVERIFY(m_main->Head()->isVisible());
        QVERIFY(!m_main->Foot()->isVisible());
        QVERIFY(!m_main->Load()->isVisible());
        QVERIFY(!m_main->Side()->isVisible());
        // Asks for the button's own state within the top bar, whether or not the bar itself is on
        // screen.
        QVERIFY(!m_main->Head()->Norm()->isVisibleTo(m_main->Head()));
        // The logo and the top bar lie above the screens made by Init.
        QList<QObject *> const order = m_main->children();
        // Children are listed in stacking order, the last one on top. The logo therefore covers
        // the bottom bar, and the top bar stays reachable above the logo.
        QVERIFY(order.indexOf(m_main->Logo()) > order.indexOf(m_main->Foot()));
        QVERIFY(order.indexOf(m_main->Head()) > order.indexOf(m_main->Logo()));
    }

    // The bottom bar keeps its height of 125 and sits on the lower edge: 600 - 125 = 475. The side
    // button stands 48 px from the right and lower edges: 1000 - 48 = 952 and 600 - 48 = 552. The
    // second size checks that both follow a resize.
    void layout() {
        QCOMPARE(m_main->Logo()->size(), QSize(1000, 600));
        QCOMPARE(m_main->Head()->geometry(), QRect(0, 0, 1000, 70));
        QCOMPARE(m_main->Foot()->geometry(), QRect(0, 475, 1000, 125));
        QCOMPARE(m_main->Load()->size(), QSize(1000, 600));
        QCOMPARE(m_main->Image()->size(), QSize(1000, 600));
        QCOMPARE(m_main->Side()->pos(), QPoint(952, 552));
        m_main->resize(700, 400);
        QCOMPARE(m_main->Foot()->geometry(), QRect(0, 275, 700, 125));
        QCOMPARE(m_main->Side()->pos(), QPoint(652, 352));
        QCOMPARE(m_main->Head()->width(), 700);
    }

    // The video is scaled to fit inside the area with its proportions kept, then centred. For the
    // wide one (600 - 563) / 2 = 18.5 gives 18; for the tall one (1000 - 338) / 2 = 331.
    void letterbox_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QRect>("surface");
        // 1000 * 1080 / 1920 = 562.5 rounds away from zero to 563.
        QTest::newRow("wide video")
            << QSize(1000, 600) << QSize(1920, 1080) << QRect(0, 18, 1000, 563);
        // 600 * 1080 / 1920 = 337.5 rounds to 338.
        QTest::newRow("tall video")
            << QSize(1000, 600) << QSize(1080, 1920) << QRect(331, 0, 338, 600);
        QTest::newRow("exact fit")
            << QSize(1280, 720) << QSize(1920, 1080) << QRect(0, 0, 1280, 720);
        // The height is the limit: 400 by 400, with (800 - 400) / 2 = 200 px left free on each
        // side.
        QTest::newRow("square in wide")
            << QSize(800, 400) << QSize(500, 500) << QRect(200, 0, 400, 400);
    }
    void letterbox() {
        QFETCH(QSize, area);
        QFETCH(QSize, video);
        QFETCH(QRect, surface);
        QVERIFY(m_main->BuildSurface(false, false, 1));
        // The video size must be known before Layout, which derives the surface's rectangle from
        // it.
        m_main->Started(video.width(), video.height());
        m_main->resize(area);
        m_main->Layout(); // the main window lays out again when an item starts
        QCOMPARE(Surface()->geometry(), surface);
    }

    void audioLeavesSurfaceInPlace() {
        m_main->BuildSurface(false, false, 1);
        m_main->Started(1920, 1080);
        m_main->Layout();
        QRect const before = Surface()->geometry();
        // A size of 0 by 0 means there is no picture. It gives no proportions to scale by, so the
        // surface keeps its old rectangle even when the area is resized.
        m_main->Started(0, 0);
        m_main->resize(700, 500);
        QCOMPARE(Surface()->geometry(), before);
    }

    // BuildSurface returns true when it made a new surface and false when the settings match the
    // present one. Keeping the widget avoids building it again for each item.
    void surfaceRebuiltOnlyWhenSettingsChange() {
        QVERIFY(m_main->BuildSurface(false, false, 1));
        QWidget *first = Surface();
        QVERIFY(qobject_cast<MVideoC *>(first));
        QVERIFY(!first->isVisible());
        QVERIFY(!first->autoFillBackground());
        // A new child normally goes on top of its siblings, so the surface has to be lowered or it
        // would cover the bars and the overlay.
        QCOMPARE(m_main->children().first(), static_cast<QObject *>(first)); // lowest
        QVERIFY(!m_main->BuildSurface(false, false, 1));
        QCOMPARE(Surface(), first);
        QVERIFY(m_main->BuildSurface(false, false, 2)); // new scaler quality
        QVERIFY(m_main->BuildSurface(false, true, 2));  // decoder setting changed
        // The first argument chooses the kind of surface: false gives MVideoC, true gives MVideoG.
        QVERIFY(m_main->BuildSurface(true, true, 2));
        auto *gl = qobject_cast<MVideoG *>(Surface());
        QVERIFY(gl);
        // With this attribute Qt does not clear the widget before painting, so the surface has to
        // fill all of its area itself.
        QVERIFY(gl->testAttribute(Qt::WA_OpaquePaintEvent));
        // No event loop has run since the rebuild, so the old surfaces must have left the widget
        // tree at once.
        QCOMPARE(m_main->findChildren<MVideoC *>().size(), 0);
    }

    // Controls(true) reports activity, Controls(false) an idle tick. Two idle ticks leave the bars
    // up and the third in a row hides them.
    void autoHide() {
        m_main->BuildSurface(false, false, 1);
        m_main->Started(1920, 1080);
        m_main->Controls(true);
        QVERIFY(m_main->Head()->isVisible());
        QVERIFY(m_main->Foot()->isVisible());
        m_main->Controls(false);
        m_main->Controls(false);
        QVERIFY(m_main->Head()->isVisible());
        QVERIFY(m_main->Foot()->isVisible());
        m_main->Controls(false);
        QVERIFY(!m_main->Head()->isVisible());
        QVERIFY(!m_main->Foot()->isVisible());
        // Outside full screen the pointer stays.
        QCOMPARE(m_main->cursor().shape(), Qt::ArrowCursor);
        // Later idle ticks change nothing; activity brings the bars back at once.
        m_main->Controls(false);
        QVERIFY(!m_main->Head()->isVisible());
        m_main->Controls(true);
        QVERIFY(m_main->Head()->isVisible());
        QVERIFY(m_main->Foot()->isVisible());
        // Activity restarts the count.
        m_main->Controls(false);
        m_main->Controls(false);
        m_main->Controls(true);
        m_main->Controls(false);
        m_main->Controls(false);
        // Four idle ticks have passed since the bars came up, but never three in a row.
        QVERIFY(m_main->Head()->isVisible());
    }

    void fullScreenHidesPointer() {
        m_main->Started(1920, 1080);
        m_main->showFullScreen();
        // The window system may switch to full screen with a delay, so the state is polled.
        QTRY_VERIFY(m_main->isFullScreen());
        m_main->Controls(true);
        for (int i = 0; i < 3; ++i)
            m_main->Controls(false);
        QVERIFY(!m_main->Head()->isVisible());
        // Here the third idle tick blanks the pointer as well as hiding the bars, and one activity
        // report brings it back.
        QCOMPARE(m_main->cursor().shape(), Qt::BlankCursor);
        m_main->Controls(true);
        QCOMPARE(m_main->cursor().shape(), Qt::ArrowCursor);
    }

    // Activity alone shows the top bar. The bottom bar also needs a started item, and HideAll ends
    // that state, so activity after it leaves the bar hidden.
    void bottomBarOnlyWhileStarted() {
        m_main->Controls(true);
        QVERIFY(m_main->Head()->isVisible());
        QVERIFY(!m_main->Foot()->isVisible());
        m_main->Started(1280, 720);
        m_main->Controls(true);
        QVERIFY(m_main->Foot()->isVisible());
        m_main->HideAll();
        QVERIFY(!m_main->IsStarted());
        QVERIFY(!m_main->Foot()->isVisible());
        m_main->Controls(true);
        QVERIFY(!m_main->Foot()->isVisible());
    }

    void loading_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("no status") << QString();
        QTest::newRow("status") << QStringLiteral("Waiting for the network");
    }
    // The help goes with the status text: with an empty text both stay hidden and only the spinner
    // shows.
    void loading() {
        QFETCH(QString, text);
        MLoad *load = m_main->Load();
        m_main->Loading(0.3, text);
        QVERIFY(!m_main->Logo()->isVisible());
        QVERIFY(load->isVisible());
        QVERIFY(load->Shown());
        QVERIFY(load->Spinner()->isVisible());
        QCOMPARE(load->Spinner()->Progress(), 0.3);
        QCOMPARE(load->Status()->isVisible(), !text.isEmpty());
        QCOMPARE(load->Help()->isVisible(), !text.isEmpty());
        if (!text.isEmpty()) {
            QCOMPARE(load->Status()->text(), text);
            // Status and help sit under the spinner.
            QVERIFY(load->Status()->mapTo(load, QPoint(0, 0)).y() >
                    load->Spinner()->mapTo(load, QPoint(0, 0)).y());
            QVERIFY(load->Help()->mapTo(load, QPoint(0, 0)).y() >
                    load->Status()->mapTo(load, QPoint(0, 0)).y());
        }
        // Full progress closes the overlay and must also stop the spinner, which would otherwise
        // go on animating unseen.
        m_main->Loading(1.0);
        QVERIFY(!load->isVisible());
        QVERIFY(!load->Shown());
        QVERIFY(!load->Spinner()->Animating());
    }

    // The downloader's status line wraps inside the overlay's column: the error code and the
    // whole server address are drawn, in every catalogue and at every player size.
    void loadingStatusWraps_data() {
        // 4 languages by 6 pairs of host and size make 24 rows. The long host is paired with a
        // narrow area 300 high, not with the smallest one.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QSize>("area");
        QString const shortHost = QStringLiteral("http://127.0.0.10:18081");
        QString const longHost =
            QStringLiteral("http://dl15.media-delivery.example-provider.com:18081");
        // The smallest player area has room for two lines under the spinner.
        QList<QPair<QString, QSize>> const cases = {
            {shortHost, QSize(250, 197)},  {shortHost, QSize(600, 400)},
            {shortHost, QSize(1000, 600)}, {longHost, QSize(250, 300)},
            {longHost, QSize(600, 400)},   {longHost, QSize(1000, 600)}};
        // The row name carries the length of the host, 23 or 53 characters, which keeps rows of
        // the same size apart.
        for (char const *language : {"English", "Farsi", "Kurdi", "Arabic"})
            for (auto const &c : cases)
                QTest::newRow(qPrintable(QString("%1 %2 %3x%4")
                                             .arg(language)
                                             .arg(c.first.size())
                                             .arg(c.second.width())
                                             .arg(c.second.height())))
                    << language << c.first << c.second;
    }
    void loadingStatusWraps() {
        QFETCH(QString, language);
        QFETCH(QString, host);
        QFETCH(QSize, area);
        QTranslator catalogue;
        QVERIFY(catalogue.load(":/qm/" + language));
        // Installed for this one translation only and removed before the checks, so the rest of
        // the test runs without it.
        QCoreApplication::installTranslator(&catalogue);
        // Context and source text together are the key in the catalogue. If they do not match an
        // entry, translate returns the English source.
        QString const text =
            QCoreApplication::translate("Downloader", "Error %1 while downloading from %2")
                .arg(203)
                .arg(host);
        QCoreApplication::removeTranslator(&catalogue);
        // Makes sure the translation kept both placeholders; a catalogue that dropped one would
        // make the measurements below meaningless.
        QVERIFY(text.contains(host) && text.contains("203"));

        m_main->resize(area);
        m_main->Loading(0.3, text);
        MLoad *load = m_main->Load();
        QLabel *status = load->Status();
        QTRY_VERIFY(status->isVisible());
        // Changing the text only queues a layout request. It is handled here so that the
        // rectangles below are final.
        QApplication::sendPostedEvents(); // layout requests
        QRect const inLoad(status->mapTo(load, QPoint()), status->size());
        QVERIFY(load->rect().contains(inLoad));
        // A widget is clipped by its parent, so the label has to fit there too and not only inside
        // the overlay.
        QVERIFY(QRect(QPoint(), status->parentWidget()->size()).contains(status->geometry()));
        QRect const spinner(load->Spinner()->mapTo(load, QPoint()), load->Spinner()->size());
        QVERIFY(inLoad.top() > spinner.bottom());
        QRect const help(load->Help()->mapTo(load, QPoint()), load->Help()->size());
        QVERIFY(help.top() > inLoad.bottom());
        QVERIFY(load->rect().contains(help));

        // What the label draws holds as much ink as the text drawn whole on one line.
        QImage shown(status->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        // Empty flags leave out the window background and the children, so the alpha in the image
        // comes from the label's own drawing.
        status->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags()); // the text alone
        double const drawn = Ink(shown);
        // The margins of 20 and 10 px keep glyphs that reach past their measured box from being
        // cut off.
        QImage whole(status->fontMetrics().horizontalAdvance(text) + 20,
                     status->fontMetrics().height() + 10, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&whole);
            // The label's own font, as ink can only be compared between glyphs of the same size
            // and weight.
            painter.setFont(status->font());
            painter.setPen(Qt::white);
            painter.drawText(whole.rect(), Qt::AlignCenter, text);
        }
        double const all = Ink(whole);
        // Breaking a line loses no ink, since spaces have none. If the whole text has 1000, more
        // than 970 must be drawn; the rest allows for small differences in glyph placement.
        QVERIFY2(drawn > all * 0.97, qPrintable(QString("%1 of %2 drawn, %3 px wide, %4 high")
                                                    .arg(drawn)
                                                    .arg(all)
                                                    .arg(status->width())
                                                    .arg(status->height())));
    }

    // The overlay can also close before progress reaches 1: here it stands at 0.5 when a picture
    // arrives or everything is hidden.
    void loadingEndsWith_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("first picture") << 0;
        QTest::newRow("hide all") << 1;
    }
    void loadingEndsWith() {
        QFETCH(int, how);
        m_main->BuildSurface(false, false, 1);
        m_main->Loading(0.5, QStringLiteral("x"));
        QVERIFY(m_main->Load()->isVisible());
        if (how == 0)
            m_main->Paint(nullptr);
        else
            m_main->HideAll();
        QVERIFY(!m_main->Load()->isVisible());
        // Checked apart from the overlay's visibility, because a hidden spinner could still be
        // animating.
        QVERIFY(!m_main->Load()->Spinner()->Animating());
    }

    void hideAllKeepsSurfaceFrame() {
        m_main->BuildSurface(false, false, 1);
        m_main->Started(1280, 720);
        // Shows the surface first, so that the check after HideAll proves it was hidden by that
        // call.
        m_main->Surface()->Show(1280, 720);
        QVERIFY(Surface()->isVisible());
        m_main->HideAll();
        QVERIFY(!Surface()->isVisible());
        QVERIFY(!m_main->Image()->isVisible());
    }

    void sidebarIcons() {
        // Without the icon files the three icons are all null; compare by what was set.
        m_main->SetSidebar(false);
        // Copies of an icon share its cache key, so equal keys mean the same icon was set.
        QCOMPARE(m_main->SideIcon().cacheKey(), m_main->Side()->icon().cacheKey());
        // The bottom bar has a side button of its own, which has to change together with the one
        // in the area.
        QCOMPARE(m_main->Foot()->Side()->icon().cacheKey(), m_main->SideIcon().cacheKey());
        qint64 const closed = m_main->SideIcon().cacheKey();
        m_main->SetSidebar(true);
        qint64 const open = m_main->SideIcon().cacheKey();
        // Set while the sidebar is open, so the narrow icon has to win over the open one.
        m_main->SetNarrow(true);
        qint64 const narrow = m_main->SideIcon().cacheKey();
        QCOMPARE(m_main->Side()->icon().cacheKey(), narrow);
        QVERIFY(closed != open && open != narrow && closed != narrow);
    }

    // The domain includes a path. The home address is that domain with https in front; the help
    // address adds the player page to it.
    void helpAddresses() {
        m_main->SetDomain(QStringLiteral("example.test/en"));
        QCOMPARE(m_main->Load()->HelpUrl(),
                 QUrl(QStringLiteral("https://example.test/en/player/")));
        QCOMPARE(m_main->Head()->HomeUrl(), QUrl(QStringLiteral("https://example.test/en")));
    }
};

KORVANE_TEST_MAIN(tst_WMain)
#include "tst_WMain.moc"
