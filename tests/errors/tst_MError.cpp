// The error overlay: every row of the message catalogue as the learner sees it in English
// (message, footer, buttons, link, help anchor, icon), the buttons' requests and the layout.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>

#include "common/TestSupport.h"
#include "core/Startup.h"
#include "errors/MError.h"

namespace {

// Plain int copies of the button flags, so that a row can hold a sum such as kRedownload | kRetry
// in an int column and compare it with the bits that VisibleButtons() gathers.
enum : int {
    kSupport = MError::kSupport,
    kRetry = MError::kRetry,
    kRedownload = MError::kRedownload,
    kExam = MError::kExam,
};

// A row that expects this anchor says that its entry has none of its own: catalogue() sets it
// first, and the entry under test must leave it in place.
QString const kBefore = QStringLiteral("before");          // the anchor of the entry shown first
QString const kBeforeLink = QStringLiteral("Before link"); // and its link label
QString const kHidden = QStringLiteral("(hidden)");

// One learner-visible outcome of Show(code, sub, text), written out by hand.
struct Case {
    // Also the last part of the row names in fitsSmallestArea_data(), as in "English, narrow: 4
    // audio".
    char const *name;
    int code;
    // Its sign shows in the message: 600 with -1 reads "600-1", where the dash is the minus sign,
    // while 42 with 7 reads "42-7", where the dash belongs to the text. For code 14 it is the
    // number of megabytes.
    int sub;
    // What it does depends on the code: the drive for 14, the whole message for a code without a
    // row of its own, and nothing for 629.
    QString text;
    // False only for code 0. Such a row is left out of fitsSmallestArea(), as there is nothing to
    // measure.
    bool shown;
    QString message;
    // False where the entry offers neither a button nor a link, as with 580 and 582; either one
    // alone is enough to keep the footer, as with 5 (button) and 1 (link).
    bool footer;
    // The k flags of the visible buttons or-ed together, 0 for none. The link button is not
    // counted here but has its own column.
    int buttons;
    QString link; // kHidden when the link button is hidden
    QString anchor;
    bool yellow;
};

QString const kDlLimited = QStringLiteral(
    "It is not possible to access this article due to one of the reasons of not passing the "
    "prerequisite exam, not paying the installments or... Contact support for more information.");

// Feeds catalogue(), everyRowTested() and fitsSmallestArea(), so a new row is checked for content
// and for fit in every language tested. A new catalogue entry needs a row here or everyRowTested()
// fails. The drive named "/media/%2" must come out unchanged: inserting it first and then filling
// in the next placeholder would replace its %2 as well. The rows 599 and 600 hold the border
// between the generic message and the one for playing.
QList<Case> Cases() {
    QString const errHelp = QStringLiteral("Error Help");
    QString const download = QStringLiteral("Download New Version");
    return {
        // Code 0 only hides: message, buttons, link, anchor and the yellow icon stay as they were.
        {"0 hides", 0, 9, "x", false, "Before.", true, kRetry, kBeforeLink, kBefore, true},
        {"1 new version", 1, 0, "", true, "A new version of the app is available.", true, 0,
         download, "../#p2", true},
        {"3 network 5", 3, 5, "", true, "Network error 5 occurred while connecting to the server.",
         true, kRetry, "Network Error Help", "errors#net5", false},
        {"4 audio", 4, 2, "", true, "Error2 in playing audio.", true, kRetry, errHelp,
         "settings#aud-err", false},
        {"5 exam", 5, 0, "", true, "You have not passed the prerequisite test for this part.", true,
         kExam, kHidden, kBefore, false},
        {"11 open", 11, 2, "", true, "Error 2 occurred while opening the file.", true, kRetry,
         errHelp, "errors#fopen", false},
        {"12 read", 12, 5, "", true, "Error 5 occurred while reading the file.", true, kRetry,
         errHelp, "errors#fread", false},
        {"13 write", 13, 28, "", true, "Error 28 occurred while writing the file.", true, kRetry,
         errHelp, "errors#fwrite", false},
        {"14 space 120", 14, 120, "/Volumes/Disk", true,
         "Free up at least 120 MB of space on drive /Volumes/Disk.", true, kRetry, errHelp,
         "errors#fspace", false},
        {"14 drive named %2", 14, 120, "/media/%2", true,
         "Free up at least 120 MB of space on drive /media/%2.", true, kRetry, errHelp,
         "errors#fspace", false},
        {"550 required version", 550, 0, "", true,
         "This version of the app is no longer supported, please download and instal the new "
         "version.",
         true, 0, download, "../#p2", false},
        {"580 unknown file", 580, 0, "", true,
         "This file is not uploaded or removed from the server by the publisher.", false, 0,
         kHidden, kBefore, false},
        {"582 incomplete", 582, 0, "", true, "This file is not completely uploaded yet.", false, 0,
         kHidden, kBefore, false},
        {"583 expired", 583, 0, "", true,
         "Downloads are limited for this account. Contact support for more information.", true,
         kSupport, kHidden, kBefore, false},
        {"584 limited", 584, 0, "", true, kDlLimited, true, kSupport, kHidden, kBefore, false},
        // Failures without a row of their own may pass: Retry and the help on errors.
        {"42-7 no text", 42, 7, "", true, "Unknown error 42-7 occurred.", true, kRetry, errHelp,
         "errors", false},
        {"503-0 unavailable", 503, 0, "", true, "Unknown error 503-0 occurred.", true, kRetry,
         errHelp, "errors", false},
        {"42-7 with text", 42, 7, "The service is resting.", true, "The service is resting.", true,
         kRetry, errHelp, "errors", false},
        {"negative code", -3, 1, "", true, "Unknown error -3-1 occurred.", true, kRetry, errHelp,
         "errors", false},
        {"599 last below play", 599, 4, "", true, "Unknown error 599-4 occurred.", true, kRetry,
         errHelp, "errors", false},
        {"600 first play", 600, -1, "", true, "Error 600-1 occurred while playing the file.", true,
         kRedownload | kRetry, kHidden, kBefore, false},
        {"629-22", 629, -22, "", true, "Error 629-22 occurred while playing the file.", true,
         kRedownload | kRetry, kHidden, kBefore, false},
        {"629 text ignored", 629, -22, "decoder text", true,
         "Error 629-22 occurred while playing the file.", true, kRedownload | kRetry, kHidden,
         kBefore, false},
    };
}

// Asks isVisibleTo() rather than isVisible(), because the row for code 0 leaves the overlay hidden
// and still expects kRetry: inside a hidden window isVisible() is false for every child, whatever
// its own state. For code 629 the result is kRedownload | kRetry.
int VisibleButtons(MError const &overlay) {
    int bits = 0;
    QPair<QPushButton *, int> const buttons[] = {{overlay.SupportButton(), kSupport},
                                                 {overlay.RetryButton(), kRetry},
                                                 {overlay.RedownloadButton(), kRedownload},
                                                 {overlay.ExamButton(), kExam}};
    for (auto const &b : buttons)
        if (b.first->isVisibleTo(&overlay))
            bits |= b.second;
    return bits;
}

// Draws the expected picture at the size the overlay uses, so that catalogue() can compare the two
// images pixel by pixel.
QImage Icon(QString const &file) {
    return QIcon(file).pixmap(MError::kIconPx, MError::kIconPx).toImage();
}

} // namespace

// Qt Test calls a _data() function before init() has run for its rows, so those functions must not
// touch m_overlay.
class tst_MError : public QObject {
    Q_OBJECT

    QTranslator m_english;
    // A new one for each row, so no message, icon or anchor leaks from one test into the next.
    std::unique_ptr<MError> m_overlay;

private slots:
    // English has to be installed before init() builds an overlay, since the tests compare literal
    // English text and buttons() even finds its button by label. If the catalogue can't be loaded,
    // Qt Test runs none of the tests.
    void initTestCase() {
        Startup::RegisterFonts();
        QVERIFY(Startup::LoadCatalogue(&m_english, QStringLiteral("English")));
        QCoreApplication::installTranslator(&m_english);
    }
    // Other tests rely on these values: link() and showUp() on the domain in the address, layout()
    // on 800 x 500 for the position of the centred box.
    void init() {
        m_overlay = std::make_unique<MError>();
        m_overlay->SetDomain(QStringLiteral("example.org/en"));
        m_overlay->resize(800, 500);
    }
    void cleanup() { m_overlay.reset(); }

    // QFETCH and QTEST look columns up by name, but the values are streamed by position, so the
    // order of the columns must match the order of the << chain below, and the types must match
    // too.
    void catalogue_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<bool>("yellow");
        for (Case const &c : Cases())
            QTest::newRow(c.name) << c.code << c.sub << c.text << c.shown << c.message << c.footer
                                  << c.buttons << c.link << c.anchor << c.yellow;
    }
    // Each entry is shown after a generic one with a link, a Retry button and its own anchor,
    // so a direct entry shows that it hides the link and keeps the anchor.
    void catalogue() {
        QFETCH(int, code);
        QFETCH(int, sub);
        QFETCH(QString, text);
        QFETCH(QString, link);
        MError &o = *m_overlay;
        o.Show(1, 0, QString()); // the yellow icon, so a red one below is the entry's own
        // This form of Show() has to leave the icon alone: the row for code 0 expects yellow after
        // it. It comes second because the call above sets a message and a link that would
        // otherwise replace these.
        o.Show(QStringLiteral("Before."), kBefore, kRetry, kBeforeLink);
        o.Show(code, sub, text);

        QTEST(!o.isHidden(), "shown");
        QTEST(o.Message()->text(), "message");
        QTEST(o.Footer()->isVisibleTo(&o), "footer");
        QTEST(VisibleButtons(o), "buttons");
        // QTEST can't be used here, as the expected value stands for either a label or a hidden
        // button. A label left over on a hidden button doesn't count.
        QCOMPARE(o.LinkButton()->isVisibleTo(&o) ? o.LinkButton()->text() : kHidden, link);
        QTEST(o.Anchor(), "anchor");
        QFETCH(bool, yellow);
        QImage const icon = o.Icon()->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(icon, Icon(yellow ? ":/img/errory.svg" : ":/img/error.svg"));
        // Two null images compare equal, so the size also rules out that neither icon could be
        // loaded.
        QCOMPARE(icon.size(), QSize(MError::kIconPx, MError::kIconPx));
    }

    // The catalogue in the code has no row that the table above leaves out.
    void everyRowTested() {
        // Compares addresses, not contents, so Find() must return a reference into the very list
        // that Catalogue() gives. The text is passed along because Find() takes it into account
        // beside the code.
        QList<Case> const cases = Cases();
        for (MError::Entry const &entry : MError::Catalogue()) {
            bool found = false;
            for (Case const &c : cases)
                found = found || &MError::Find(c.code, c.text) == &entry;
            QVERIFY2(found, qPrintable(QStringLiteral("no case for the row of code %1 (%2)")
                                           .arg(entry.code)
                                           .arg(QLatin1String(entry.key))));
        }
    }

    // ShowUp() takes any message but must give the same link and no buttons, like code 1. The ".."
    // is expected as it stands, since comparing two QUrl objects doesn't resolve it; a browser
    // goes from player/help/ up to player/#p2.
    void showUp() {
        m_overlay->ShowUp(QStringLiteral("Get the new one."));
        QCOMPARE(m_overlay->Message()->text(), QStringLiteral("Get the new one."));
        QCOMPARE(m_overlay->LinkButton()->text(), QStringLiteral("Download New Version"));
        QCOMPARE(VisibleButtons(*m_overlay), 0);
        QCOMPARE(m_overlay->HelpUrl(),
                 QUrl(QStringLiteral("https://example.org/en/player/help/../#p2")));
    }

    // Each button asks for its action; the overlay stays until the action's start hides it.
    void buttons_data() {
        // Code 11 comes twice to show that the Retrying argument alone decides between
        // RetryContent and RetryCourse; 629 comes twice because it offers two buttons.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("course");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("content retry")
            << 11 << false << "Retry" << QByteArray(SIGNAL(RetryContent()));
        QTest::newRow("course retry") << 11 << true << "Retry" << QByteArray(SIGNAL(RetryCourse()));
        QTest::newRow("play retry")
            << 629 << false << "Retry" << QByteArray(SIGNAL(RetryContent()));
        QTest::newRow("redownload")
            << 629 << false << "Redownload" << QByteArray(SIGNAL(Redownload()));
        QTest::newRow("exam") << 5 << false << "Go to Exam" << QByteArray(SIGNAL(Exam()));
        QTest::newRow("support") << 583 << false << "Package Support"
                                 << QByteArray(SIGNAL(Support()));
    }
    void buttons() {
        QFETCH(int, code);
        QFETCH(bool, course);
        QFETCH(QString, button);
        QFETCH(QByteArray, signal);
        QList<QSignalSpy *> spies;
        // Every request is watched, not just the expected one, so a button that sends a second
        // request fails too.
        for (char const *s : {SIGNAL(RetryContent()), SIGNAL(RetryCourse()), SIGNAL(Redownload()),
                              SIGNAL(Exam()), SIGNAL(Support())})
            spies << new QSignalSpy(m_overlay.get(), s);
        m_overlay->Show(code, 0, QString(),
                        course ? MError::Retrying::Course : MError::Retrying::Content);
        // Show() alone must bring the window up, as nothing here calls show(). The search below
        // needs it visible.
        QVERIFY(QTest::qWaitForWindowExposed(m_overlay.get()));
        QPushButton *pressed = nullptr;
        // Searches by the label the learner reads instead of the accessors, so a button wired to
        // the wrong label is caught.
        for (QPushButton *b : m_overlay->findChildren<QPushButton *>())
            if (b->text() == button && b->isVisible())
                pressed = b;
        QVERIFY(pressed);
        QTest::mouseClick(pressed, Qt::LeftButton);
        // SIGNAL() puts a digit in front of the signature, while spy->signal() returns it without
        // one; mid(1) drops the digit so that the two can match.
        for (QSignalSpy *spy : spies)
            QCOMPARE(spy->count(), spy->signal() == signal.mid(1) ? 1 : 0);
        QVERIFY(m_overlay->isVisible());
        qDeleteAll(spies);
    }

    void link() {
        QSignalSpy open(m_overlay.get(), &MError::Open);
        // The sub-code 5 becomes part of the anchor, "errors#net5".
        m_overlay->Show(3, 5, QString());
        m_overlay->show();
        QTest::mouseClick(m_overlay->LinkButton(), Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.at(0).at(0).toUrl(),
                 QUrl(QStringLiteral("https://example.org/en/player/help/errors#net5")));
    }

    // At the smallest player areas the window gives, with the interface's style, every entry of
    // the catalogue in every language shows its whole message and its whole icon inside the
    // box, and the box inside the overlay. The window is at least 352 x 198: from 651 px wide
    // the sidebar (350 px and a 1 px gap) stands beside the player area, below that under it.
    void fitsSmallestArea_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QString>("text");
        // These come to 300 x 198 and 352 x 197. Neither fits inside the other, so passing one
        // says nothing about the other.
        QMap<QString, QSize> const areas{{"wide", QSize(651 - 350 - 1, 198)},
                                         {"narrow", QSize(352, 198 - 1)}};
        for (QString const language : {"English", "Farsi", "Kurdi", "Arabic"})
            for (QString const &layout : areas.keys())
                for (Case const &c : Cases())
                    if (c.shown)
                        QTest::newRow(qPrintable(language + ", " + layout + ": " + c.name))
                            << language << areas.value(layout) << c.code << c.sub << c.text;
    }
    void fitsSmallestArea() {
        QFETCH(QString, language);
        QFETCH(QSize, smallest);
        QFETCH(int, code);
        QFETCH(int, sub);
        QFETCH(QString, text);
        // Declared before the guard and the overlay, so it is destroyed last: the overlay goes
        // first, then the guard brings English back, and then this translator leaves the
        // application by itself.
        QTranslator catalogue;
        QVERIFY(Startup::LoadCatalogue(&catalogue, language));
        // With English still installed, a text missing from the tested catalogue would fall back
        // to it and be measured in the wrong language.
        QCoreApplication::removeTranslator(&m_english);
        QCoreApplication::installTranslator(&catalogue);
        qApp->setStyleSheet(Startup::StyleSheet());
        // QVERIFY and QCOMPARE return from the function on failure, so the reset sits in a guard;
        // otherwise one failing row would leave its style and language to the tests after it.
        auto restore = qScopeGuard([this] {
            qApp->setStyleSheet(QString());
            QCoreApplication::installTranslator(&m_english);
        });
        // m_overlay was built by init() in English and without the style, so a new overlay is made
        // once both are in place.
        MError o;
        o.setLayoutDirection(language == "English" ? Qt::LeftToRight : Qt::RightToLeft);
        o.resize(smallest);
        o.Show(code, sub, text);
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        // Delivers the layout requests still in the queue, so the geometry read below is the final
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A window can be held at a larger minimum size, and then the checks below would pass for
        // an area that is too generous.
        QCOMPARE(o.size(), smallest);

        // geometry() is in the parent's coordinates, so this check needs the box to be a direct
        // child of the overlay, and those below need the icon, message and footer to be direct
        // children of the box.
        QRect const box = o.Box()->geometry();
        QVERIFY2(o.rect().contains(box), qPrintable(QStringLiteral("box %1,%2 %3x%4")
                                                        .arg(box.x()).arg(box.y())
                                                        .arg(box.width()).arg(box.height())));
        QLabel *icon = o.Icon();
        // A pixmap counts device pixels and the label logical ones: 96 px at a ratio of 2 take up
        // 48 px.
        QSize const picture = icon->pixmap(Qt::ReturnByValue).size() /
                              icon->pixmap(Qt::ReturnByValue).devicePixelRatio();
        // The icon may shrink to make room for a long message, but not below this limit.
        QVERIFY(picture.width() >= MError::kSmallestIconPx);
        QVERIFY(icon->contentsRect().width() >= picture.width());
        QVERIFY2(icon->contentsRect().height() >= picture.height(),
                 qPrintable(QStringLiteral("icon %1 px in %2 px").arg(picture.height())
                                .arg(icon->contentsRect().height())));
        QVERIFY(o.Box()->rect().contains(icon->geometry()));
        QLabel *message = o.Message();
        // A label can lie wholly inside the box and still cut off its last lines, so its height is
        // compared with what the wrapped text needs at this width.
        QVERIFY2(message->height() >= message->heightForWidth(message->width()),
                 qPrintable(QStringLiteral("message needs %1 px, has %2 px")
                                .arg(message->heightForWidth(message->width()))
                                .arg(message->height())));
        QVERIFY(o.Box()->rect().contains(message->geometry()));
        // A hidden footer, as with 580, takes no part in the layout and its geometry means
        // nothing.
        if (o.Footer()->isVisible())
            QVERIFY(o.Box()->rect().contains(o.Footer()->geometry()));
    }

    void layout() {
        MError &o = *m_overlay;
        QCOMPARE(o.Footer()->objectName(), QStringLiteral("Foot"));
        QWidget *bar = o.findChild<QWidget *>(QStringLiteral("Btns"));
        QVERIFY(bar);
        QCOMPARE(bar->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(bar->layout()->spacing(), 1);
        QCOMPARE(o.Footer()->layout()->contentsMargins(), QMargins(5, 0, 5, 0));
        QList<QPushButton *> order;
        // An item that isn't a push button, such as a spacer, gives a null pointer and makes the
        // comparison fail, so the bar must hold exactly these five.
        for (int i = 0; i < bar->layout()->count(); ++i)
            order << qobject_cast<QPushButton *>(bar->layout()->itemAt(i)->widget());
        QCOMPARE(order, (QList<QPushButton *>{o.RedownloadButton(), o.RetryButton(), o.ExamButton(),
                                              o.SupportButton(), o.LinkButton()}));
        // The box: at most 350 x 210, centred in the overlay.
        o.Show(629, -22, QString());
        o.show();
        QWidget *box = o.Message()->parentWidget();
        // In the 800 x 500 overlay from init(): (800 - 350) / 2 = 225 and (500 - 210) / 2 = 145.
        QCOMPARE(box->geometry(), QRect(225, 145, 350, 210));
        QVERIFY(o.Message()->wordWrap());
        QCOMPARE(o.Message()->alignment(), Qt::AlignCenter);
    }
};

KORVANE_TEST_MAIN(tst_MError)
#include "tst_MError.moc"
