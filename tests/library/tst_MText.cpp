// The text viewer: the line-break rewrite, picture paragraphs, pictures fitted to the width and
// measured once, pictures kept inside the picture folder, and no context menu.
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTimer>

#include "common/TestSupport.h"
#include "core/Startup.h"
#include "library/MText.h"
#include "library/WText.h"
#include "player/WHead.h"

namespace {

// The blocks of the document: their text (pictures as '#') and whether they are centred.
struct Block {
    QString text;
    bool centred;
    // Lets QCOMPARE compare whole lists of blocks.
    bool operator==(Block const &o) const { return text == o.text && centred == o.centred; }
};

QList<Block> Blocks(QTextDocument const *document) {
    QList<Block> blocks;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        // The document holds one object replacement character for a picture, so "##" stands for
        // two pictures side by side.
        text.replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
        blocks.append({text, bool(b.blockFormat().alignment() & Qt::AlignHCenter)});
    }
    return blocks;
}

// The image format of every picture character, in document order.
QList<QTextImageFormat> Pictures(QTextDocument const *document) {
    QList<QTextImageFormat> pictures;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    pictures << it.fragment().charFormat().toImageFormat();
    return pictures;
}

} // namespace

// Needed for QList<Block> to be a column of a test table and to be fetched back.
Q_DECLARE_METATYPE(QList<Block>)

namespace QTest {
// Shows a centred block in brackets when a comparison fails. The test library frees the result
// with delete[], hence qstrdup.
template <> char *toString(Block const &block) {
    return qstrdup(qPrintable(block.centred ? "[" + block.text + "]" : block.text));
}
} // namespace QTest

// The tests share one temporary course folder, filled once in initTestCase(), while init() and
// cleanup() give each test its own viewer. Bodies pass through Body() before Show(), so their
// "/img" addresses point into m_data; the helpers Blocks() and Pictures() then read the resulting
// document back.
class tst_MText : public QObject {
    Q_OBJECT

    QTemporaryDir m_course;
    // Refers to the current directory until initTestCase() points it at the course's data folder.
    QDir m_data;
    std::unique_ptr<MText> m_text;

    // Returns an empty string when the file could not be written, so callers can check the result.
    QString Picture(QString const &name, int width, int height = 20) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QString const path = m_data.filePath(name);
        return image.save(path, "PNG") ? path : QString();
    }
    // A body as the course pane hands it over: "/img" already points at the data folder.
    QString Body(QString const &body) const { return WText::Pictures(body, QDir(m_course.path())); }

private slots:
    void initTestCase() {
        // Fonts and style sheet are set for the whole application before init() builds the first
        // viewer, so every viewer here is laid out under the same style.
        Startup::RegisterFonts();
        qApp->setStyleSheet(Startup::StyleSheet());
        QVERIFY(m_course.isValid());
        QVERIFY(QDir(m_course.path()).mkpath("data"));
        m_data = QDir(m_course.filePath("data"));
        QVERIFY(!Picture("wide.png", 2000).isEmpty());
        QVERIFY(!Picture("small.png", 300).isEmpty());
        QVERIFY(!Picture("b.png", 40).isEmpty());
        // Outside the data folder: a course document must never reach it.
        QImage secret(55, 5, QImage::Format_RGB32);
        // Its 55 pixels differ from the 40 of b.png and from the 1 of a refused picture, so
        // pictureOutsideRefused() can tell by the width which one it got.
        secret.fill(Qt::red);
        QVERIFY(secret.save(m_course.filePath("secret.png"), "PNG"));
    }
    void init() {
        m_text = std::make_unique<MText>();
        // The starting width matters: fit() derives its 658 pixels from these 700.
        m_text->resize(700, 500);
    }
    void cleanup() {
        m_text.reset();
        // unreadableMeasuredOnce() creates this file and needs it absent at its start. For the
        // other tests there is nothing to remove, which does no harm.
        QFile::remove(m_data.filePath("late.png"));
    }

    void rewrite_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("br before a picture") << "a<br><img src='x.png'>"
                                             << "a<img src='x.png'>";
        // The white space between the break and the pre goes too, not just the tag.
        QTest::newRow("br/ and spaces before pre") << "a<br/> \n\t<pre>b</pre>"
                                                   << "a<pre>b</pre>";
        // One break is removed per picture: of the two in front of the second picture, the first
        // stays as a wanted empty line.
        QTest::newRow("every match") << "<br><img src=1><br><br/><img src=2>"
                                     << "<img src=1><br><img src=2>";
        QTest::newRow("br before text stays") << "a<br>b<br><p>c</p>"
                                              << "a<br>b<br><p>c</p>";
        QTest::newRow("text between stays") << "a<br>b<img src=x>"
                                            << "a<br>b<img src=x>";
    }
    void rewrite() {
        QFETCH(QString, body);
        // Rewrite() works on the string alone, so this table needs neither a document nor picture
        // files.
        QTEST(MText::Rewrite(body), "rewritten");
    }

    // The name heads the text as written and as plain text; every picture gets a centred
    // paragraph, shared by pictures side by side, and the text after it a normal one.
    void paragraphs_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<Block>>("blocks");
        // Both the break and the space after it must go, or the block "first" would carry a
        // trailing line. The heading keeps its "<B>" as plain characters.
        QTest::newRow("br before a picture: no empty line")
            << "<p>first<br> <img src='/img/b.png'>after</p>"
            << QList<Block>{{"Intro <B>", true}, {"first", false}, {"#", true}, {"after", false}};
        QTest::newRow("adjacent pictures share one")
            << "<p>x<img src='/img/b.png'><img src='/img/small.png'>y</p>"
            << QList<Block>{{"Intro <B>", true}, {"x", false}, {"##", true}, {"y", false}};
        // Equal formats merge into one fragment here, unlike in the row above, so code that
        // handles one picture per fragment is put to the test.
        QTest::newRow("the same picture twice")
            << "<p>x<img src='/img/b.png'><img src='/img/b.png'>y</p>"
            << QList<Block>{{"Intro <B>", true}, {"x", false}, {"##", true}, {"y", false}};
        QTest::newRow("text between: two paragraphs")
            << "<p>x<img src='/img/b.png'>mid<img src='/img/small.png'>y</p>"
            << QList<Block>{{"Intro <B>", true}, {"x", false}, {"#", true},
                            {"mid", false},      {"#", true},  {"y", false}};
        QTest::newRow("br before pre dropped")
            << "<p>a<br><pre>code</pre></p>"
            << QList<Block>{{"Intro <B>", true}, {"a", false}, {"code", false}};
    }
    void paragraphs() {
        QFETCH(QString, body);
        QFETCH(QList<Block>, blocks);
        m_text->Show(QStringLiteral("Intro <B>"), Body(body), m_data);
        QTextDocument *doc = m_text->document();
        QCOMPARE(Blocks(doc), blocks);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            QTextBlockFormat const f = b.blockFormat();
            // The heading is centred as well but is no picture paragraph, so it is excluded here
            // and checked for the text line height of 125 percent below.
            if (f.alignment() & Qt::AlignHCenter && b != doc->begin()) {
                QCOMPARE(f.topMargin(), 5.0);
                QCOMPARE(f.bottomMargin(), 10.0);
            } else {
                QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
                QCOMPARE(f.lineHeight(), 125.0);
            }
        }
        // init() does not show the viewer, so it is Show() that made it visible.
        QVERIFY(m_text->isVisible());
    }

    // The heading is the name as written, and it starts below the player area's top bar.
    void headingAsWrittenBelowTheBar() {
        m_text->resize(700, 500);
        m_text->Show(QStringLiteral("Reading: Materials"), QStringLiteral("<p>Text.</p>"), m_data);
        QTextBlock const heading = m_text->document()->begin();
        QCOMPARE(heading.text(), QStringLiteral("Reading: Materials"));
        QRectF const line = m_text->document()->documentLayout()->blockBoundingRect(heading);
        // The block's rectangle is in document coordinates, which match the viewport's while the
        // text is not scrolled. mapTo() then adds the viewport's own offset inside the viewer, so
        // the two together give the distance from the viewer's top edge.
        QPoint const top = m_text->viewport()->mapTo(m_text.get(), line.topLeft().toPoint());
        QVERIFY2(top.y() >= WHead::kHeightPx, qPrintable(QString::number(top.y())));
    }

    // A 2000-pixel picture in a 700-pixel viewer with a scroll bar fills the 658 pixels between
    // the margins; a 300-pixel one keeps its width. Resizing refits.
    void fit() {
        // Eighty paragraphs overflow the 500-pixel height, so the vertical scroll bar appears and
        // takes its share of the width.
        QString const text = QString("<p>Long text.</p>").repeated(80);
        m_text->Show("Fit", Body("<img src='/img/wide.png'>" + text + "<img src='/img/small.png'>"),
                     m_data);
        // The bar may appear after Show() returns, and the widths below hold only once it is
        // there, so wait for it first.
        QTRY_VERIFY(m_text->verticalScrollBar()->isVisible());
        QList<QTextImageFormat> pictures = Pictures(m_text->document());
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures[0].width(), 658.0);
        QCOMPARE(pictures[1].width(), 300.0);
        QVERIFY(!pictures[0].hasProperty(QTextFormat::ImageHeight)); // follows the aspect ratio
        QCOMPARE(pictures[0].quality(), 100);
        // The file's own width is kept beside the fitted one. Refitting has to start from it: a
        // picture remembered as 658 wide could not grow to 958 below.
        QCOMPARE(pictures[0].intProperty(MText::kNaturalWidth), 2000);
        // The intent behind the number: the picture fits between the document margins.
        int const room = m_text->viewport()->width() - 2 * MText::kDocumentMargin;
        // The viewport's width already excludes the scroll bar, so just the two margins are taken
        // off.
        QVERIFY2(658 <= room, qPrintable(QString::number(room)));

        m_text->resize(1000, 500);
        // The same 42 pixels come off at each size: 1000 gives 958, and 200 gives 158. The small
        // picture keeps its 300 until the room falls below that. The refit may come through the
        // event loop, hence the waiting.
        QTRY_COMPARE(Pictures(m_text->document())[0].width(), 958.0);
        QCOMPARE(Pictures(m_text->document())[1].width(), 300.0);
        m_text->resize(200, 500);
        QTRY_COMPARE(Pictures(m_text->document())[1].width(), 158.0);
    }

    // A picture that cannot be read is measured once: appearing later does not change it.
    void unreadableMeasuredOnce() {
        m_text->Show("Late", Body("<img src='/img/late.png'>text"), m_data);
        // value(0) gives an empty format if there is no picture, so the test fails on the next
        // line instead of reading past the list.
        QTextImageFormat picture = Pictures(m_text->document()).value(0);
        // -1 records that measuring was tried and failed; a picture never measured would read as
        // 0, the result for an absent property.
        QCOMPARE(picture.intProperty(MText::kNaturalWidth), -1);
        QVERIFY(!picture.hasProperty(QTextFormat::ImageWidth));
        QVERIFY(!Picture("late.png", 120).isEmpty());
        // Resizing refits the pictures, which is where the file that now exists could be measured
        // by mistake.
        m_text->resize(650, 500);
        QTRY_COMPARE(m_text->width(), 650);
        picture = Pictures(m_text->document()).value(0);
        QCOMPARE(picture.intProperty(MText::kNaturalWidth), -1);
        QVERIFY(!picture.hasProperty(QTextFormat::ImageWidth));
    }

    // A course folder whose name has characters of web addresses or of HTML in it: the
    // pictures of its texts still show.
    void oddFolder_data() {
        QTest::addColumn<QString>("folder");
        // Unescaped, "#" would begin a fragment and "?" a query, "%41" would decode to "A", and
        // "&amp;" would turn into "&" while a quote could end the src attribute. In each case the
        // address would name another file.
        QTest::newRow("hash") << "course #1";
        QTest::newRow("question mark") << "what?now";
        QTest::newRow("percent") << "100%41";
        QTest::newRow("quote and ampersand") << "a'b&amp;c\"d";
        QTest::newRow("Farsi") << QString::fromUtf8("دوره");
    }
    void oddFolder() {
        QFETCH(QString, folder);
        // The shared course folder has an ordinary name, so each row builds its own course under a
        // separate root.
        QTemporaryDir root;
        QDir const course(root.filePath(folder));
        QVERIFY(course.mkpath("data"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(course.filePath("data/b.png"), "PNG"));
        // Pictures() takes the course folder, while Show() takes the data folder inside it.
        m_text->Show("Odd", WText::Pictures("<p>x<img src='/img/b.png'>y</p>", course),
                     QDir(course.filePath("data")));
        QList<QTextImageFormat> const pictures = Pictures(m_text->document());
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0].intProperty(MText::kNaturalWidth), 40);
        QCOMPARE(pictures[0].width(), 40.0);
        // Block 0 is the heading and block 1 the "x", so the picture is block 2.
        QCOMPARE(Blocks(m_text->document()).value(2).text, QStringLiteral("#"));
        // Measuring and loading are checked apart: the width above comes from the format, this
        // image from the document's resource under the same name. A resource may be held as
        // encoded bytes or as an image, so both are handled.
        QVariant const data =
            m_text->document()->resource(QTextDocument::ImageResource, QUrl(pictures[0].name()));
        QImage const shown = data.type() == QVariant::ByteArray
                                 ? QImage::fromData(data.toByteArray())
                                 : qvariant_cast<QImage>(data);
        QCOMPARE(shown.width(), 40);
    }

    void picturePath_data() {
        // Data functions run after initTestCase(), so m_data already names the course's data
        // folder.
        QString const base = m_data.absolutePath();
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        // No a.png is ever written there, so an accepted path says nothing about whether the file
        // exists; the name alone decides.
        QTest::newRow("plain name") << "a.png" << base + "/a.png";
        QTest::newRow("inside the folder") << base + "/a.png" << base + "/a.png";
        QTest::newRow("file url inside") << "file://" + base + "/a.png" << base + "/a.png";
        // An empty path means refused. The rows below leave the folder by a parent step or an
        // absolute path, or name something other than a file directly inside it; even a subfolder
        // is refused.
        QTest::newRow("parent") << "../secret.png" << QString();
        QTest::newRow("folder then parent") << base + "/../secret.png" << QString();
        QTest::newRow("absolute elsewhere") << "/etc/passwd" << QString();
        QTest::newRow("subfolder") << "sub/a.png" << QString();
        QTest::newRow("backslash") << "..\\secret.png" << QString();
        QTest::newRow("dot dot") << ".." << QString();
        QTest::newRow("the folder") << base + "/" << QString();
        QTest::newRow("empty") << "" << QString();
        // Addresses that are not local files are refused too, whatever file name they end in.
        QTest::newRow("web") << "http://example.org/a.png" << QString();
        QTest::newRow("resource") << "qrc:/img/error.svg" << QString();
        QTest::newRow("data address") << "data:image/png;base64,iVBORw0KGgo=" << QString();
    }
    void picturePath() {
        QFETCH(QString, name);
        QTEST(MText::PicturePath(m_data, QUrl(name)), "path");
    }

    // A document naming a file outside the data folder neither shows nor measures it.
    void pictureOutsideRefused() {
        m_text->Show("Escape", Body("<img src='/img/../secret.png'><img src='/img/b.png'>"),
                     m_data);
        m_text->grab(); // lays out and draws the pictures
        QString const outside = m_data.absolutePath() + "/../secret.png";
        // Asks the document for the picture by address and turns either form of resource into an
        // image whose width can be compared.
        auto const picture = [this](QString const &name) {
            QVariant const data =
                m_text->document()->resource(QTextDocument::ImageResource, QUrl(name));
            return data.type() == QVariant::ByteArray ? QImage::fromData(data.toByteArray())
                                                      : qvariant_cast<QImage>(data);
        };
        QCOMPARE(picture(outside).width(), 1); // an empty picture, not the file
        // The refused picture does not keep its permitted neighbour from loading.
        QCOMPARE(picture(m_data.absoluteFilePath("b.png")).width(), 40);
        QList<QTextImageFormat> const pictures = Pictures(m_text->document());
        // The refused file gets the same mark as an unreadable one, so its real width of 55 does
        // not reach the document.
        QCOMPARE(pictures[0].intProperty(MText::kNaturalWidth), -1);
        QCOMPARE(pictures[1].intProperty(MText::kNaturalWidth), 40);
    }

    // Right-clicking opens no menu; links leave for the browser.
    void noContextMenu() {
        m_text->Show("Menu", "<p>Some text to click on.</p>", m_data);
        QVERIFY(QTest::qWaitForWindowExposed(m_text.get()));
        bool menu = false;
        // A menu could run its own event loop and hold up sendEvent() below. The timer is set
        // beforehand so that it fires inside that loop, notes the popup and closes it, and the
        // test fails rather than hangs.
        QTimer::singleShot(200, [&menu] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                menu = true;
                popup->close();
            }
        });
        QPoint const at(50, 40);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_text->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(m_text->viewport(), &event);
        // Waits longer than the timer's 200 milliseconds, so the popup check has run before its
        // result is read and before the captured variable goes out of scope.
        QTest::qWait(300);
        QVERIFY(!menu);
        QVERIFY(m_text->openExternalLinks());
    }
};

KORVANE_TEST_MAIN(tst_MText)
#include "tst_MText.moc"
