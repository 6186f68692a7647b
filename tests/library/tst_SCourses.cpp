// ctest: labels threads
// ctest: timeout 240
// The course list inside the main window, on a library written straight into the database:
// order, rows, search, clicks, the menu and its dialogs, the empty library and a failed query.
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QDesktopServices>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>

#include "app/WSide.h"
#include "app/Win.h"
#include "common/WindowTest.h"
#include "common/Dialogs.h"
#include "common/TestSupport.h"
#include "common/UrlCatcher.h"
#include "core/Configs.h"
#include "core/Progress.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WSearch.h"
#include "player/BButton.h"
#include "player/WPane.h"

namespace {

// The id of the single item in every course that AddCourse() writes: 24 hex digits, in lower case
// because the media file on disk takes its name from it.
QString const kItem = QStringLiteral("5f01ab0000000000000000aa");
QString const kMedia = kItem + ".lumo";

// The window with the open request recorded instead of carried out.
class TestWin : public Win {
public:
    // Every open request in order, as the raw lid bytes, a slash and the raw cid bytes, so a test
    // can compare both keys in one value.
    QList<QByteArray> opened;
    void Course(QByteArray const &lid, QByteArray const &cid) override {
        opened << lid + '/' + cid;
    }
};

// Runs one statement with its values bound in order to the "?" marks. A failed statement marks the
// test as failed, but QVERIFY2 returns from this helper alone, so the calling test goes on to its
// next line.
void Exec(QString const &sql, QVariantList const &binds = {}) {
    QSqlQuery q;
    q.prepare(sql);
    for (QVariant const &bind : binds)
        q.addBindValue(bind);
    QVERIFY2(q.exec(), qPrintable(sql));
}

// Delivers a lone button release, without a press before it, straight to the widget at (5, 5).
// sendEvent() is synchronous: the click has been handled when this returns, and the result tells
// the tests whether it was taken.
bool Release(QWidget *target, Qt::MouseButton button) {
    QPointF const local(5, 5);
    QMouseEvent e(QEvent::MouseButtonRelease, local, local, target->mapToGlobal(QPoint(5, 5)),
                  button, Qt::NoButton, Qt::NoModifier);
    return QCoreApplication::sendEvent(target, &e);
}

// Gives null when no dialog is open. The menu actions return while their dialog is still up, so a
// test triggers the action first and asks for the dialog afterwards.
WDialog *OpenDialog() {
    return TestDialogs::Shown();
}

// A body that is not a label gives an empty string, so a check for expected words fails instead of
// dereferencing null.
QString DialogText(WDialog *dialog) {
    auto *label = qobject_cast<QLabel *>(dialog->Body());
    return label ? label->text() : QString();
}

// Clicks the first button whose text matches exactly, in the language of the installed catalogue.
// click() runs the connected slots before it returns. The dialog must not be null, and a text that
// no button carries fails the test.
void Press(WDialog *dialog, QString const &text) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text)
            return button->click();
    QFAIL(qPrintable("no button " + text));
}

} // namespace

// Each test starts from three courses in the database, a fresh temporary folder and a new window.
// Most tests then change the database directly and call Home() on the side pane, which queries the
// courses again; rows are looked up anew after that instead of being kept across it.
class tst_SCourses : public WindowTest<TestWin> {
    Q_OBJECT

    QTranslator m_english;
    // A pointer because each test gets a folder of its own: init() creates it and cleanup()
    // deletes it, which also removes the directory and everything in it.
    QTemporaryDir *m_folders = nullptr;
    // Collects the https addresses the program asks the desktop to open. It is registered once in
    // initTestCase(), and init() empties its list so that no test sees another's addresses.
    UrlCatcher m_catcher;

    SCourses *List() const { return m_win->Side()->Courses(); }
    QList<WCourse *> Rows() const { return List()->Courses(); }
    // The lower-cased names in the order the list holds its rows, which is what the order checks
    // compare. Rows hidden by a search are included.
    QStringList Names() const {
        QStringList names;
        for (WCourse *row : Rows())
            names << row->NameKey();
        return names;
    }
    // Looks a row up by its lower-cased name, so "Advanced GO" is found as "advanced go". Null
    // when no row matches.
    WCourse *Row(QString const &nameKey) const {
        for (WCourse *row : Rows())
            if (row->NameKey() == nameKey)
                return row;
        return nullptr;
    }
    QString Folder(QString const &name) const { return m_folders->filePath(name); }

    // A course with its folder holding the media file of its one item.
    void AddCourse(QByteArray const &lid, QByteArray const &cid, QString const &name,
                   QString const &desc, QVariant const &last, QString folder = QString()) {
        // Without a folder argument the folder is named after the course. Tests with very long
        // names pass a short one, since a file system limits the length of a name.
        folder = Folder(folder.isEmpty() ? name : folder);
        QDir().mkpath(folder);
        QFile file(folder + '/' + kMedia);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("media");
        QJsonObject const info{{"name", name}, {"desc", desc}, {"_id", "c1"}};
        QJsonArray const data{QJsonObject{{"type", "vid"}, {"_id", kItem}}};
        // An invalid QVariant for last is stored as NULL, which is how a course that was never
        // opened looks. The "_id" inside info is the same for all these courses; they are told
        // apart by lid and cid.
        Exec("INSERT INTO courses (lid, cid, data, info, path, last) VALUES (?, ?, ?, ?, ?, ?)",
             {lid, cid, QJsonDocument(data).toJson(QJsonDocument::Compact),
              QString(QJsonDocument(info).toJson(QJsonDocument::Compact)), folder, last});
    }
    // Creates a file of one byte. The parent folders come first because opening a QFile for
    // writing does not create them.
    static void Touch(QString const &path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Every file and folder under a folder, relative to it, sorted.
    static QStringList Tree(QString const &folder) {
        // The Hidden flag is needed for names such as ".profile". Folders are entries of their
        // own, so a file "data/x.png" gives both "data" and "data/x.png". The iterator promises no
        // order, hence the sort; a missing folder gives an empty list.
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(folder).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }

    // Builds the menu without showing it, so nothing blocks and the actions can be triggered
    // directly. Each call builds the menu from the present state, which is why tests ask again
    // after changing something.
    QMenu *Menu(WCourse *row) {
        QMenu *menu = row->BuildMenu();
        return menu;
    }
    // Finds an action by its exact text. Null means the menu has no such entry, and some tests
    // assert just that.
    QAction *Entry(QMenu *menu, QString const &text) {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

private slots:
    void initTestCase() {
        // Button, menu and dialog texts are compared with their English wording, so the catalogue
        // is installed before the first window is built.
        QVERIFY(Startup::LoadCatalogue(&m_english, "English"));
        QCoreApplication::installTranslator(&m_english);
        QVERIFY(Ground());
        // With this setting the direction mark is U+200E, the character the expected texts below
        // put in front of names.
        CONFS->ltr = true;
        domain = "site.test/en";
        // Hands https addresses to the catcher's "Open" slot, so no browser starts during the
        // tests. QDesktopServices does not own the handler; it is a member and so outlives every
        // test function.
        QDesktopServices::setUrlHandler("https", &m_catcher, "Open");
    }

    // Runs before every test function and before every data row. The database outlives a single
    // test, so the tables are emptied first. The courses are then written before the window is
    // made, because its first list must already show them.
    void init() {
        Exec("DELETE FROM courses");
        Exec("DELETE FROM pages");
        Exec("DELETE FROM progress");
        Exec("DELETE FROM learners");
        m_catcher.urls.clear();
        m_folders = new QTemporaryDir;
        AddCourse("\x01", "\x0a", "Intro to Rust", "<p>Ownership <b>and</b> borrowing</p>", 100);
        AddCourse("\x01", "\x0b", "Advanced GO", "<table><tr><td>Channels</td></tr></table>", 300);
        // This course shares its cid with "Intro to Rust" and differs from it in lid alone, so a
        // statement meant for one course has to name both columns. Its opening time is NULL.
        AddCourse("\x02", "\x0a", "Fresh Course", "Never opened", QVariant());
        NewWindow();
        QVERIFY(Exposed());
    }

    // The window is closed before its folders are removed, so no row is left pointing into a
    // deleted directory.
    void cleanup() {
        CloseAll();
        delete m_folders;
        m_folders = nullptr;
        // The hook is static and may hold a lambda that captured a local variable of the finished
        // test by reference. Clearing it keeps a later test from calling into that dead variable.
        WCourse::chooseFolder = nullptr;
    }

    // The header: no back button, the title, then search, downloads and settings.
    void header() {
        SCourses *list = List();
        QVERIFY(list->isVisible());
        QVERIFY(!list->Back()->isVisibleTo(list));
        QCOMPARE(list->Title()->text(), QStringLiteral("Courses List"));
        QCOMPARE(list->DownloadsButton()->toolTip(), QStringLiteral("Scheduled Downloads"));
        QCOMPARE(list->SettingsButton()->toolTip(), QStringLiteral("Settings"));
        QHBoxLayout *row = list->TitleLayout();
        int const search = row->indexOf(list->SearchButton());
        // indexOf() gives -1 for a widget that is not in the layout. Without this check, a missing
        // search button would make the next comparison expect index 0.
        QVERIFY(search >= 0);
        QCOMPARE(row->indexOf(list->DownloadsButton()), search + 1);
        QCOMPARE(row->indexOf(list->SettingsButton()), search + 2);
    }

    // Newest opening first, never-opened courses last; an opening reorders the next list.
    void orderFollowsLastOpening() {
        // The opening times are 300, 100 and NULL, which gives this order.
        QCOMPARE(Names(), QStringList({"advanced go", "intro to rust", "fresh course"}));
        // Raising 100 to 500 lifts the course above the one at 300. The lid is part of the
        // condition because "Fresh Course" has the same cid and would move as well.
        Exec("UPDATE courses SET last = 500 WHERE cid = x'0a' AND lid = x'01'");
        m_win->Side()->Home();
        QCOMPARE(Names(), QStringList({"intro to rust", "advanced go", "fresh course"}));
        // The NULL becomes 900, so the course moves from the end to the top.
        Exec("UPDATE courses SET last = 900 WHERE lid = x'02'");
        m_win->Side()->Home();
        QCOMPARE(Names(), QStringList({"fresh course", "intro to rust", "advanced go"}));
        QVERIFY(List()->isVisible() && List()->isEnabled());
    }

    // The title keeps its case behind the direction mark; tooltip and keys are lower-cased;
    // the description keeps its markup.
    void rowContents() {
        WCourse *row = Row("advanced go");
        QVERIFY(row);
        QCOMPARE(row->objectName(), QStringLiteral("course"));
        // The label shows the stored capitals after the mark, while the tooltip checked next is
        // the lower-cased key without it.
        QCOMPARE(row->NameLabel()->text(), QString(QChar(0x200E)) + "Advanced GO");
        QCOMPARE(row->NameLabel()->toolTip(), QStringLiteral("advanced go"));
        QCOMPARE(row->NameLabel()->objectName(), QStringLiteral("name"));
        QCOMPARE(row->DescLabel()->objectName(), QStringLiteral("desc"));
        // The direction mark stands inside the first cell, before its text.
        QVERIFY(row->DescLabel()->text().contains(QString("<td>") + QChar(0x200E) + "Channels</td>"));
        // The key is the stored description in lower case with its tags and without the direction
        // mark, so a query can match markup but never has to contain the mark.
        QCOMPARE(row->DescKey(), QStringLiteral("<table><tr><td>channels</td></tr></table>"));
        QCOMPARE(row->Lid(), QByteArray("\x01"));
        QCOMPARE(row->Cid(), QByteArray("\x0b"));
        QCOMPARE(row->Path(), Folder("Advanced GO"));
    }

    // Only extreme title lengths are cut.
    void longNames() {
        QString const ordinary = "A Complete Guide to Persian Calligraphy for Beginners, Part Two";
        QString const extreme = QString("Calligraphy ").repeated(40);
        // The times 1000 and 999 lie above those of the three standard courses, so these two rows
        // stand at indexes 0 and 1.
        AddCourse("\x03", "\x01", ordinary, "", 1000, "ordinary");
        AddCourse("\x03", "\x02", extreme, "", 999, "extreme");
        m_win->Side()->Home();
        QCOMPARE(Rows()[0]->NameLabel()->text(), QString(QChar(0x200E)) + ordinary);
        QString const cut = Rows()[1]->NameLabel()->text();
        QVERIFY(cut.endsWith(QChar(0x2026)));
        // The shown text also carries the direction mark, one character more than the name, so a
        // smaller size proves that characters were dropped.
        QVERIFY(cut.size() < extreme.size());
    }

    // A description written as paragraphs takes the lines of its text and no more: the
    // direction mark sits inside the first paragraph and adds no line of its own. Every
    // paragraph is laid out in the interface's direction, whatever its script; the course
    // list's cards and the content rows' descriptions alike.
    void descriptionLines_data() {
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<QString>("desc");
        // Gives eight data rows, each of the four markup shapes in both directions. The texts are
        // in Latin script throughout, so in the right-to-left rows the expected direction cannot
        // come from the words themselves.
        for (bool ltr : {true, false}) {
            char const *side = ltr ? "left to right" : "right to left";
            QTest::addRow("%s, paragraph", side) << ltr << "<p>Ownership and borrowing</p>";
            QTest::addRow("%s, two paragraphs", side) << ltr << "<p>Ownership</p><p>Borrowing</p>";
            QTest::addRow("%s, list", side) << ltr << "<ul><li>Ownership</li></ul>";
            QTest::addRow("%s, heading in a div", side)
                << ltr << "<div class='x'><h3>Ownership</h3>and borrowing</div>";
        }
    }
    void descriptionLines() {
        QFETCH(bool, ltr);
        QFETCH(QString, desc);
        bool const saved = CONFS->ltr;
        CONFS->ltr = ltr;
        // A failing QCOMPARE returns from the function at once. The guard restores the direction
        // on that path too; otherwise the tests after this one would run right to left.
        auto restore = qScopeGuard([saved] { CONFS->ltr = saved; });
        AddCourse("\x04", "\x01", "Written", desc, 2000, "written");
        // The direction has to be set before this call, as the rows and their marks are built for
        // the direction in force. The time 2000 puts the new course at index 0.
        m_win->Side()->Home();
        QLabel *card = Rows()[0]->DescLabel();
        // The second way a description label is made, called directly with the same text. It has
        // no parent here, so the test owns it.
        std::unique_ptr<QLabel> row(WSearch::MakeDesc(desc, WPane::DirMark(), QMargins()));
        Qt::LayoutDirection const expected = ltr ? Qt::LeftToRight : Qt::RightToLeft;
        for (QLabel *label : {card, row.get()}) {
            // The reference label holds the same text without the mark, in the same font and under
            // the same object name, so a style rule that selects by name treats both alike. Equal
            // heights at 300 pixels then mean the mark costs no line.
            QString unmarked = label->text();
            unmarked.remove(WPane::DirMark());
            QLabel without;
            without.setObjectName(label->objectName());
            without.setWordWrap(true);
            without.setTextFormat(Qt::RichText);
            without.setFont(label->font());
            without.setText(unmarked);
            QCOMPARE(label->heightForWidth(300), without.heightForWidth(300));

            QTextDocument document;
            // The label's text is parsed again to look at its paragraphs. A mark standing before
            // the first block tag would become a paragraph of its own, while one inside it makes
            // the first block start with the mark and go on with the description.
            document.setHtml(label->text());
            QTextBlock const first = document.begin();
            QVERIFY2(!first.text().isEmpty(), "an empty line before the description");
            QVERIFY(first.text().startsWith(WPane::DirMark()));
            // A block without a set direction takes it from its first strongly directed character.
            // In the right-to-left row with two paragraphs, "Borrowing" would therefore count as
            // left to right unless the direction was given explicitly. Empty blocks have no text
            // to judge and are skipped.
            for (QTextBlock b = first; b.isValid(); b = b.next())
                if (!b.text().isEmpty())
                    QCOMPARE(b.textDirection(), expected);
        }
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QStringList const all{"advanced go", "intro to rust", "fresh course"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("name") << "rust" << QStringList{"intro to rust"};
        // The stored name is "Advanced GO", so this row matches through the lower-cased key.
        QTest::newRow("capitals in a name") << "advanced go" << QStringList{"advanced go"};
        QTest::newRow("description") << "borrowing" << QStringList{"intro to rust"};
        // Just one of the three descriptions contains a table, so this query and the next can
        // match nothing but its tags.
        QTest::newRow("markup only") << "<table" << QStringList{"advanced go"};
        QTest::newRow("tag name") << "td>" << QStringList{"advanced go"};
        // All three names contain an "o", so no course is filtered out.
        QTest::newRow("two courses") << "o" << all;
        QTest::newRow("none") << "haskell" << QStringList{};
    }

    // Plain substring search on the lower-cased name and description, markup included.
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        // Passes the query straight to the list, past the field that lower-cases typed text. The
        // queries in the table are therefore written in lower case.
        List()->Search(query);
        QStringList visible;
        for (WCourse *row : Rows())
            if (row->isVisibleTo(List()->Content()))
                visible << row->NameKey();
        QCOMPARE(visible, shown);
    }

    // Typed in the search field, the query is lower-cased; going home closes the search and
    // shows every row again.
    void searchFieldAndHome() {
        // Removes the pause between typing and filtering. The filter may still run from the event
        // loop, so the checks after the key strokes wait with QTRY.
        List()->SetSearchDelay(0);
        List()->SearchButton()->click();
        QVERIFY(List()->SearchBar()->isVisible());
        // Typed in capitals on purpose: "borrow" occurs in the lower-cased description of "Intro
        // to Rust" alone, so that row stays and "advanced go" disappears.
        QTest::keyClicks(List()->Edit(), "BORROW");
        QTRY_VERIFY(List()->Scroll()->isVisible());
        QTRY_COMPARE(Row("advanced go")->isVisibleTo(List()->Content()), false);
        QVERIFY(Row("intro to rust")->isVisibleTo(List()->Content()));
        m_win->Side()->Home();
        QVERIFY(!List()->SearchBar()->isVisibleTo(List()));
        QVERIFY(List()->Edit()->text().isEmpty());
        QCOMPARE(Rows().size(), 3);
        for (WCourse *row : Rows())
            QVERIFY(row->isVisibleTo(List()->Content()));
    }

    // A left click asks the window to open the course; a disabled list ignores every click.
    void clicks() {
        WCourse *row = Row("intro to rust");
        QVERIFY(Release(row, Qt::LeftButton));
        // The lid byte 01, a slash and the cid byte 0a. The slash also ends the first hex escape,
        // which would otherwise take in further hex digits.
        QCOMPARE(m_win->opened, QList<QByteArray>{QByteArray("\x01/\x0a")});
        QVERIFY(!Release(row, Qt::MiddleButton));
        // Disabling the list disables the rows inside it as well.
        List()->setEnabled(false);
        QVERIFY(!Release(row, Qt::LeftButton));
        QVERIFY(!Release(row, Qt::RightButton)); // no menu: it would block here
        // Still the one request from the first click: neither the middle button nor the clicks on
        // the disabled list added another.
        QCOMPARE(m_win->opened.size(), 1);
    }

    // A right click runs the menu at the pointer.
    void rightClickOpensMenu() {
        QMenu *shown = nullptr;
        // The menu runs its own event loop, so the release below does not return until the menu is
        // closed. The timer is queued beforehand and fires inside that loop, where it notes the
        // menu and closes it.
        QTimer::singleShot(0, [&shown] {
            shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (shown)
                shown->close();
        });
        QVERIFY(Release(Row("intro to rust"), Qt::RightButton));
        QVERIFY(shown);
        QCOMPARE(shown->actions().size(), 6);
    }

    // Six entries in order; the provider's pages for the course.
    void menuEntries() {
        // The page is stored before the menu is built, because building it decides whether there
        // is a download page to offer. It belongs to lid 01, the package of "Advanced GO".
        Store::StorePage("\x01", "rust-and-go");
        QMenu *menu = Menu(Row("advanced go"));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        QCOMPARE(texts,
                 QStringList({"Package Support Page", "Download Page", "Show Storage Location",
                              "Change Storage Location", "Delete Files", "Delete Course"}));
        Entry(menu, "Package Support Page")->trigger();
        Entry(menu, "Download Page")->trigger();
        // Both keys appear as two hex digits per byte. The support page is the domain, then 01,
        // then 0b; the download page puts the stored page element after the lid and names the
        // course in the fragment, "#0b".
        QCOMPARE(m_catcher.urls, QList<QUrl>({QUrl("https://site.test/en/01/0b"),
                                              QUrl("https://site.test/en/01/rust-and-go/#0b")}));
        // A package whose page element is unknown has no download page to offer.
        QMenu *other = Menu(Row("fresh course"));
        QVERIFY(!Entry(other, "Download Page")->isEnabled());
        QVERIFY(Entry(other, "Package Support Page")->isEnabled());
    }

    // The desktop opens the folder; when it cannot, the path is shown with a copy button.
    void showStorage() {
        // For the first half, file addresses go to a local catcher that accepts them, so the
        // desktop counts as able to open the folder and no dialog may appear.
        UrlCatcher files;
        QDesktopServices::setUrlHandler("file", &files, "Open");
        Entry(Menu(Row("intro to rust")), "Show Storage Location")->trigger();
        QCOMPARE(files.urls, QList<QUrl>{QUrl::fromLocalFile(Folder("Intro to Rust"))});
        QVERIFY(!OpenDialog());
        // The catcher is a local variable, so it must be unregistered before it goes out of scope.
        // From here on, file addresses reach the real desktop.
        QDesktopServices::unsetUrlHandler("file");

        // Tries the real desktop first. The second half needs a refusal, which a machine with a
        // file manager does not give, so the test is skipped there.
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(m_folders->path())))
            QSKIP("this desktop opens folders; the refusal cannot be shown");
        Entry(Menu(Row("intro to rust")), "Show Storage Location")->trigger();
        WDialog *dialog = OpenDialog();
        QVERIFY(dialog);
        QVERIFY(DialogText(dialog).contains(Folder("Intro to Rust")));
        Press(dialog, "Copy");
        QCOMPARE(QApplication::clipboard()->text(), Folder("Intro to Rust"));
    }

    // A chosen folder is stored and used from then on; cancelling changes nothing.
    void changeStorage() {
        WCourse *row = Row("intro to rust");
        QString asked;
        // Stands in for the folder chooser and records the title and start folder it was given.
        // The empty string it returns is what a cancelled chooser gives.
        WCourse::chooseFolder = [&asked](QWidget *, QString const &title, QString const &start) {
            asked = title + '|' + start;
            return QString();
        };
        Entry(Menu(row), "Change Storage Location")->trigger();
        QCOMPARE(asked, "Choose New Location|" + Folder("Intro to Rust"));
        QCOMPARE(row->Path(), Folder("Intro to Rust"));
        // Reads the table as well as the row, since a cancelled choice must change neither.
        QSqlQuery q("SELECT path FROM courses WHERE cid = x'0a' AND lid = x'01'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), Folder("Intro to Rust"));

        // The folder "moved" is never created: choosing a location records a path and does not
        // touch the disk.
        WCourse::chooseFolder = [this](QWidget *, QString const &, QString const &) {
            return Folder("moved");
        };
        Entry(Menu(row), "Change Storage Location")->trigger();
        QCOMPARE(row->Path(), Folder("moved"));
        QSqlQuery again("SELECT path FROM courses WHERE cid = x'0a' AND lid = x'01'");
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toString(), Folder("moved"));
        QVERIFY(QFile::exists(Folder("Intro to Rust") + "/" + kMedia)); // files are not moved
    }

    // "Delete Files" asks with the lower-cased name, removes the folder and keeps the course;
    // "Cancel" keeps both.
    void deleteFilesKeepsTheRow() {
        Entry(Menu(Row("advanced go")), "Delete Files")->trigger();
        WDialog *dialog = OpenDialog();
        QVERIFY(dialog);
        QVERIFY(DialogText(dialog).contains("Are you sure you want to delete advanced go files?"));
        Press(dialog, "Cancel");
        QVERIFY(QFile::exists(Folder("Advanced GO") + "/" + kMedia));

        Entry(Menu(Row("advanced go")), "Delete Files")->trigger();
        Press(OpenDialog(), "Delete Files");
        QVERIFY(!QFileInfo::exists(Folder("Advanced GO")));
        // Lets the event loop run for a moment, so that a removal of the row queued by mistake
        // would take effect before the next check.
        QTest::qWait(20);
        QVERIFY(Row("advanced go"));
        m_win->Side()->Home();
        QCOMPARE(Names(), QStringList({"advanced go", "intro to rust", "fresh course"}));
    }

    // "Delete Files" removes what the course's documents name (both variants of its media
    // files, its pictures in "data"), then "data" and the folder only when they are empty:
    // a folder that is the learner's home, or that another course shares, keeps the rest.
    void deleteFilesRemovesOnlyTheCourse_data() {
        QTest::addColumn<QStringList>("others");
        // The entries expected to remain, in the form Tree() gives them, so folders are listed
        // beside their files. The file "5f01.lumo", which remains in every case, is added by the
        // test itself.
        QTest::addColumn<QStringList>("left");
        QStringList const none;
        QTest::newRow("own folder") << none << none;
        // A second item's media file, a picture in "data" that this course does not name, a loose
        // file and a subfolder. As "data" is not empty after the course's own pictures go, it must
        // stay.
        QStringList const shared{"5f01ab0000000000000000bb.lumo", "data/other.png", "notes.txt",
                                 "sub/keep.lumo"};
        QTest::newRow("shared folder") << shared << QStringList{"5f01ab0000000000000000bb.lumo",
                                                                "data",
                                                                "data/other.png",
                                                                "notes.txt",
                                                                "sub",
                                                                "sub/keep.lumo"};
        QTest::newRow("a home folder")
            << QStringList{".profile", "Documents/thesis.odt"}
            << QStringList{".profile", "Documents", "Documents/thesis.odt"};
    }
    void deleteFilesRemovesOnlyTheCourse() {
        QFETCH(QStringList, others);
        QFETCH(QStringList, left);
        QString const folder = Folder("Owned");
        QJsonObject const info{{"name", "Owned"}, {"img", "cover.jpg"}};
        // One item for each place a file name can come from. The video's id is in capitals while
        // its files are in lower case, the text item lists several pictures, and the exam's
        // picture belongs to a question nested inside it.
        QJsonArray const data{
            QJsonObject{{"type", "seg"}, {"name", "One"}},
            QJsonObject{{"type", "vid"}, {"_id", "5F01AB0000000000000000CC"}, {"img", "v.png"}},
            QJsonObject{{"type", "txt"},
                        {"_id", "5f01ab0000000000000000dd"},
                        {"imgs", QJsonArray{"t1.png", "t2.png"}}},
            QJsonObject{{"type", "exm"},
                        {"_id", "5f01ab0000000000000000ee"},
                        {"items", QJsonArray{QJsonObject{{"_id", "5f01ab0000000000000000ef"},
                                                         {"img", "q.png"}}}}},
            QJsonObject{{"type", "vid"}, {"_id", "5f01"}}, // not an id: names no file
        };
        // Everything the documents above name, and so everything that must be gone afterwards. The
        // video is present in both variants, the second with an "L" after the id.
        for (char const *name : {"5f01ab0000000000000000cc.lumo", "5f01ab0000000000000000ccL.lumo",
                                 "5f01ab0000000000000000dd.lumo", "data/cover.jpg", "data/v.png",
                                 "data/t1.png", "data/t2.png", "data/q.png"})
            Touch(folder + '/' + name);
        for (QString const &name : others)
            Touch(folder + '/' + name);
        Touch(folder + "/5f01.lumo"); // the short id's file is not the course's
        // The last column is left out and stays NULL; the row is found by name, so its place in
        // the list does not matter.
        Exec("INSERT INTO courses (lid, cid, data, info, path) VALUES (x'03', x'01', ?, ?, ?)",
             {QJsonDocument(data).toJson(QJsonDocument::Compact),
              QString(QJsonDocument(info).toJson(QJsonDocument::Compact)), folder});
        m_win->Side()->Home();
        Entry(Menu(Row("owned")), "Delete Files")->trigger();
        Press(OpenDialog(), "Delete Files");
        // With the "own folder" row, this leaves just "5f01.lumo", and that one file is enough to
        // keep the folder. The list is sorted again because the added name belongs among the
        // others.
        QStringList expected = left;
        expected << "5f01.lumo";
        expected.sort();
        QCOMPARE(Tree(folder), expected);
        QVERIFY(Row("owned"));
        // With the stray file gone, a second deletion finds none of the course's files, which must
        // not stop it. The folder now disappears if it held nothing else and stays if others'
        // files are in it.
        QFile::remove(folder + "/5f01.lumo");
        Entry(Menu(Row("owned")), "Delete Files")->trigger();
        Press(OpenDialog(), "Delete Files");
        QCOMPARE(QFileInfo::exists(folder), !others.isEmpty());
        QDir(folder).removeRecursively();
    }

    // A course stored without a usable folder never deletes the program's working folder.
    void deleteFilesWithoutFolder() {
        Exec("UPDATE courses SET path = '' WHERE lid = x'02'");
        m_win->Side()->Home();
        QString const previous = QDir::currentPath();
        // An empty path can resolve to the working folder. That folder is set to one containing
        // the very media file the course names, so a deletion relative to it would be noticed.
        QDir::setCurrent(Folder("Fresh Course"));
        QFile marker(QDir::current().filePath("keep-me"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        Entry(Menu(Row("fresh course")), "Delete Files")->trigger();
        Press(OpenDialog(), "Delete Files");
        // Restored before the checks, because a failing check returns at once and would leave the
        // process inside a folder that cleanup() removes. The marker's path is absolute, so it can
        // still be tested from here.
        QDir::setCurrent(previous);
        QVERIFY(marker.exists());
        QVERIFY(QFile::exists(Folder("Fresh Course") + "/" + kMedia));
    }

    // "Delete Course" removes the row from the library and the list, leaving the files.
    void deleteCourseKeepsTheFiles() {
        Entry(Menu(Row("intro to rust")), "Delete Course")->trigger();
        WDialog *dialog = OpenDialog();
        QVERIFY(dialog);
        QVERIFY(DialogText(dialog).contains("Deleting the course will not delete its files. Are "
                                            "you sure you want to delete intro to rust?"));
        Press(dialog, "Cancel");
        // Gives a removal queued by mistake time to happen before the rows are counted.
        QTest::qWait(20);
        QCOMPARE(Rows().size(), 3);

        Entry(Menu(Row("intro to rust")), "Delete Course")->trigger();
        Press(OpenDialog(), "Delete Course");
        // The row may leave the list in a later turn of the event loop, so this check waits for
        // it.
        QTRY_COMPARE(Names(), QStringList({"advanced go", "fresh course"}));
        QSqlQuery q("SELECT COUNT(*) FROM courses");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(QFile::exists(Folder("Intro to Rust") + "/" + kMedia));
    }

    // Each course shows its share: watched seconds of its visible media over their total, exams
    // passed over exams, from the course's data, its package's learner document and the local
    // progress; a course with neither shows nothing.
    void share_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bar"); // -1: no bar
        // Times are in milliseconds: two visible videos of 100 and 300 seconds, and one of 300
        // seconds hidden by a "stat" of 0.
        QString const videos =
            "{\"type\": \"vid\", \"stat\": 1, \"cdn\": [1], \"_id\": "
            "\"5f01ab00112233445566770a\", \"time\": 100000}, {\"type\": \"vid\", "
            "\"stat\": 1, \"cdn\": [1], \"_id\": \"5f01ab00112233445566770b\", \"time\": "
            "300000}, {\"type\": \"vid\", \"stat\": 0, \"cdn\": [1], \"_id\": "
            "\"5f01ab00112233445566770e\", \"time\": 300000}";
        QString const exams = "{\"type\": \"exm\", \"stat\": 1, \"_id\": "
                              "\"5f01ab00112233445566770c\"}, {\"type\": \"exm\", \"stat\": "
                              "1, \"_id\": \"5f01ab00112233445566770d\"}";
        QTest::newRow("media") << "[" + videos + "]"
                               << "25% watched" << 25;
        QTest::newRow("exams") << "[" + exams + "]"
                               << "1 of 2 exams passed" << -1;
        QTest::newRow("both") << "[" + videos + ", " + exams + "]"
                              << "25% watched, 1 of 2 exams passed" << 25;
        QTest::newRow("neither") << "[]"
                                 << "" << -1;
    }
    void share() {
        QFETCH(QString, data);
        QFETCH(QString, text);
        QFETCH(int, bar);
        Exec("UPDATE courses SET data = ? WHERE lid = x'01' AND cid = x'0b'", {data});
        // The learner document belongs to the package with lid 01 and names one of the two exams,
        // hence "1 of 2".
        QVERIFY(Store::StoreLearner(
            "\x01", QJsonObject{{"exams", QJsonArray{"5f01ab00112233445566770c"}}}));
        // 100 of the 400 seconds shown; the hidden item's do not count.
        QVERIFY(Progress::Add(QByteArray::fromHex("5f01ab00112233445566770a"), Span{0, 40}, 100));
        QVERIFY(Progress::Add(QByteArray::fromHex("5f01ab00112233445566770b"), Span{0, 60}, 300));
        // The hidden video is recorded as fully watched. If it counted, the share would be 400 of
        // 700 seconds, about 57%, instead of 100 of 400, which is 25%.
        QVERIFY(Progress::Add(QByteArray::fromHex("5f01ab00112233445566770e"), Span{0, 300}, 300));
        m_win->Side()->Home();
        WCourse *row = Row("advanced go");
        // True for the row with no items as well: the share widgets exist but are hidden when
        // there is nothing to show. Without a progress table they are not created at all.
        QVERIFY(row->HasShare());
        QCOMPARE(row->ShareLabel()->isVisibleTo(row), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(row->ShareLabel()->text(), QString(QChar(0x200E)) + text);
        QCOMPARE(row->ShareBar()->isVisibleTo(row), bar >= 0);
        if (bar >= 0)
            QCOMPARE(row->ShareBar()->value(), bar);
        // The other courses of the library have nothing to show.
        QVERIFY(!Row("intro to rust")->ShareLabel()->isVisibleTo(Row("intro to rust")));
    }

    // "Clear Progress" appears once something of the course is watched, asks first, and clears
    // the course's items only; the row shows it without a rebuild.
    void clearProgress() {
        // The first id is the course's single video. The second belongs to no course in the
        // library, so its progress shows whether clearing reaches too far.
        QByteArray const mine = QByteArray::fromHex("5f01ab00112233445566770a");
        QByteArray const other = QByteArray::fromHex("5f01ab00112233445566770f");
        Exec("UPDATE courses SET data = ? WHERE lid = x'01' AND cid = x'0b'",
             {"[{\"type\": \"vid\", \"stat\": 1, \"cdn\": [1], \"_id\": "
              "\"5f01ab00112233445566770a\", \"time\": 100000}]"});
        QVERIFY(!Entry(Menu(Row("advanced go")), "Clear Progress"));
        QVERIFY(Progress::Add(mine, Span{0, 50}, 100));
        QVERIFY(Progress::Add(other, Span{0, 50}, 100));
        m_win->Side()->Home();
        WCourse *row = Row("advanced go");
        QCOMPARE(row->ShareLabel()->text(), QString(QChar(0x200E)) + "50% watched");
        QAction *entry = Entry(Menu(row), "Clear Progress");
        QVERIFY(entry);
        // The entry is added after the six standing ones, so their order does not change.
        QCOMPARE(Menu(row)->actions().last()->text(), QStringLiteral("Clear Progress"));

        entry->trigger();
        WDialog *dialog = OpenDialog();
        QVERIFY(dialog);
        QVERIFY(DialogText(dialog).contains(
            "Are you sure you want to clear your progress in advanced go?"));
        Press(dialog, "Cancel");
        Progress::Items items;
        // Cancelling is checked in the stored progress, not just in the row.
        QVERIFY(Progress::Load(&items));
        QVERIFY(items.contains(mine));

        Entry(Menu(row), "Clear Progress")->trigger();
        Press(OpenDialog(), "Clear Progress");
        QVERIFY(Progress::Load(&items));
        QVERIFY(!items.contains(mine));
        QVERIFY(items.contains(other));
        // The same pointer as before the clearing: the row updated itself and was not replaced, as
        // no call to Home() came between.
        QCOMPARE(Row("advanced go"), row);
        QCOMPARE(row->ShareLabel()->text(), QString(QChar(0x200E)) + "0% watched");
        QCOMPARE(row->ShareBar()->value(), 0);
        QVERIFY(!Entry(Menu(row), "Clear Progress"));
    }

    // A database that keeps no progress shows no share and offers no clearing.
    void withoutProgressTable() {
        Exec("UPDATE courses SET data = ? WHERE lid = x'01' AND cid = x'0b'",
             {"[{\"type\": \"vid\", \"stat\": 1, \"cdn\": [1], \"_id\": "
              "\"5f01ab00112233445566770a\", \"time\": 100000}]"});
        Exec("DROP TABLE progress");
        m_win->Side()->Home();
        // The table is created again right after the list is built and before any check. A failing
        // check would otherwise leave the database without it, and the DELETE in init() would fail
        // for every later test.
        Exec(Progress::kSchema);
        WCourse *row = Row("advanced go");
        QVERIFY(row);
        QVERIFY(!row->HasShare());
        QVERIFY(!row->ShareLabel());
        // Just the standing entries, with no "Clear Progress" among them.
        QCOMPARE(Menu(row)->actions().size(), 6);
    }

    // An empty library shows the pane with a notice on how courses are added.
    void emptyLibrary() {
        // With courses in the library the notice does not exist, rather than being hidden.
        QVERIFY(!List()->EmptyNotice());
        Exec("DELETE FROM courses");
        m_win->Side()->Home();
        QVERIFY(List()->isVisible());
        QVERIFY(Rows().isEmpty());
        QLabel *notice = List()->EmptyNotice();
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY(notice->text().contains("korvane-import"));
        QVERIFY(List()->SettingsButton()->isVisible());
    }

    // A failed query opens the database-error dialog and shows no list.
    void failedQuery() {
        // Renaming the table makes the list's query fail. The name is put back straight after
        // Home() and before the checks, so a failing check cannot leave later tests without the
        // table.
        Exec("ALTER TABLE courses RENAME TO courses_away");
        m_win->Side()->Home();
        Exec("ALTER TABLE courses_away RENAME TO courses");
        QVERIFY(!List()->isVisible());
        WDialog *dialog = OpenDialog();
        QVERIFY(dialog);
        QVERIFY(DialogText(dialog).contains("while accessing the database"));
        // The dialog reports the error and offers no choice, so it has a single button.
        QVERIFY(dialog->findChildren<QPushButton *>().size() == 1);
    }
};

KORVANE_TEST_MAIN(tst_SCourses)
#include "tst_SCourses.moc"
