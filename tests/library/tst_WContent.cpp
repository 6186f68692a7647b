// ctest: labels threads
// Content rows and segments as widgets: duration labels, dimmed rows, descriptions, the
// highlight of the current row and what it does to its segment, the media menu for missing,
// partial and complete files, and the clicks that end in the main window.
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "app/WSide.h"
#include "app/Win.h"
#include "common/Dialogs.h"
#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/CourseFolder.h"
#include "core/Icon.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "library/SCourse.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "player/BButton.h"

namespace {
QJsonArray Arr(QString json) {
    return QJsonDocument::fromJson(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8())
        .array();
}

QByteArray const kId = QByteArray::fromHex("5f01ab00112233445566778a");

// The window with its row opening under the test's eye.
class TestWin : public Win {
public:
    QList<WContent *> started;
    void Start(WContent *content) override { started << content; }
};

QStringList Entries(QMenu *menu) {
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    return texts;
}
} // namespace

class tst_WContent : public QObject {
    Q_OBJECT

    std::unique_ptr<SCourse> m_pane;
    std::unique_ptr<QTemporaryDir> m_dir;

    void Build(QString const &data) {
        m_pane->Course(QDir(m_dir->path()), QJsonObject{{"_id", "c"}}, Arr(data),
                       QJsonObject{{"limit", QJsonObject{{"c", Arr("[[1, 50]]")}}}});
    }
    QList<WContent *> Rows() const { return m_pane->Content()->findChildren<WContent *>(); }
    QList<WSegment *> Segments() const { return m_pane->Content()->findChildren<WSegment *>(); }

    void Store(CourseFolder::Variant variant, qint64 bytes) {
        if (bytes < 0)
            return;
        QFile file(CourseFolder(m_dir->path()).MediaPath(kId, variant));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(int(bytes), 'x'));
    }

    static void Release(QWidget *target, Qt::MouseButton button) {
        QPoint const at = target->rect().center();
        QTest::mousePress(target, button, Qt::NoModifier, at);
        QTest::mouseRelease(target, button, Qt::NoModifier, at);
    }

private slots:
    void initTestCase() {
        QVERIFY(Store::Open());
        Store::Prepare();
        CONFS = Configs::Load();
        Startup::RegisterFonts();
    }

    void init() {
        Icon::Fill();
        CONFS->vlow = false;
        m_dir = std::make_unique<QTemporaryDir>();
        m_pane = std::make_unique<SCourse>();
        m_pane->resize(350, 700);
    }
    void cleanup() {
        m_pane.reset();
        TestDialogs::DeleteAll();
        Icon::Clear();
    }

    // The duration label: h:mm:ss without the leading zero hour; none for 0, empty from a day.
    void duration_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("label");
        QTest::addColumn<QString>("text");
        QString const media = QStringLiteral("{'type': 'vid', 'stat': 1, 'cdn': [1], 'time': %1}");
        QTest::newRow("330 s") << media.arg(330000) << true << "5:30";
        QTest::newRow("930 s") << media.arg(930999) << true << "15:30";
        QTest::newRow("3723 s") << media.arg(3723000) << true << "1:02:03";
        QTest::newRow("45 s") << media.arg(45000) << true << "0:45";
        QTest::newRow("one hour") << media.arg(3600000) << true << "1:00:00";
        QTest::newRow("24 hours") << media.arg(86400000) << true << "";
        QTest::newRow("longer") << media.arg(qint64(90000) * 1000) << true << "";
        QTest::newRow("under a second") << media.arg(999) << false << "";
        QTest::newRow("text minutes")
            << "{'type': 'txt', 'stat': 1, 'time': 12}" << true << "12:00";
        QTest::newRow("exam minutes")
            << "{'type': 'exm', 'stat': 1, 'exam': {'time': 90}}" << true << "1:30:00";
        QTest::newRow("negative") << "{'type': 'txt', 'stat': 1, 'time': -2}" << true << "";
    }
    void duration() {
        QFETCH(QString, item);
        QFETCH(bool, label);
        QFETCH(QString, text);
        Build("[" + item + "]");
        WContent *row = Rows().value(0);
        QVERIFY(row);
        QCOMPARE(row->TimeLabel() != nullptr, label);
        if (label) {
            QCOMPARE(row->TimeLabel()->text(), text);
            QCOMPARE(row->TimeLabel()->objectName(), QStringLiteral("time"));
        }
    }

    // The first line: direction mark, number and name; tooltip the name; type icon.
    void firstLine() {
        Build("[{'type': 'pdf', 'stat': 1}, {'type': 'aud', 'stat': 1, 'cdn': [1], 'name': "
              "'Song <One>'}]");
        WContent *row = Rows().value(0);
        QCOMPARE(row->NameLabel()->objectName(), QStringLiteral("name"));
        QString const mark(QChar(CONFS->ltr ? 0x200E : 0x200F));
        QCOMPARE(row->NameLabel()->text(), mark + QStringLiteral("2. Song <One>"));
        QCOMPARE(row->NameLabel()->toolTip(), QStringLiteral("Song <One>"));
        QList<QLabel *> const labels = row->findChildren<QLabel *>();
        QCOMPARE(labels.last()->pixmap(Qt::ReturnByValue).toImage(),
                 Icon::Icons.value("aud").toImage());
        QCOMPARE(row->layout()->contentsMargins(), QMargins(15, 6, 15, 6));
    }

    // A long title or item name gives way in the 350-pixel sidebar: the duration, the type icon
    // and the search button stay inside it.
    void longNames() {
        QFontMetrics *saved = WPane::fmetrics;
        WPane::fmetrics = new QFontMetrics(QFont(QStringLiteral("lmfont"), 10));
        QString const name = QStringLiteral("A very long lesson name ").repeated(6);
        m_pane->Course(
            QDir(m_dir->path()), QJsonObject{{"_id", "c"}, {"name", name}},
            QJsonArray{QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", name}, {"time", 3}}},
            QJsonObject());
        m_pane->setFixedWidth(350);
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        WContent *row = Rows().value(0);
        QLabel *time = row->TimeLabel();
        QVERIFY(time->isVisible());
        QVERIFY(row->width() <= 350);
        QVERIFY(time->mapTo(m_pane.get(), QPoint(time->width(), 0)).x() <= 350);
        QVERIFY(m_pane->SearchButton()->mapTo(m_pane.get(), QPoint(30, 0)).x() <= 350);
        QCOMPARE(row->NameLabel()->toolTip(), name);
        delete WPane::fmetrics;
        WPane::fmetrics = saved;
    }

    // Rows outside the learner's ranges are drawn at half opacity.
    void dimmed() {
        m_pane->Course(QDir(m_dir->path()), QJsonObject{{"_id", "c"}},
                       Arr("[{'type': 'txt', 'stat': 1}, {'type': 'txt', 'stat': 1}]"),
                       QJsonObject{{"limit", QJsonObject{{"c", Arr("[[2, 2]]")}}}});
        auto *dim = qobject_cast<QGraphicsOpacityEffect *>(Rows()[0]->graphicsEffect());
        QVERIFY(dim);
        QCOMPARE(dim->opacity(), 0.5);
        QVERIFY(!Rows()[1]->graphicsEffect());
    }

    // A description label exists only when the description shows text, and shows only while
    // the row is current; the same rule for segment descriptions.
    void description_data() {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<bool>("label");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("whitespace") << " \\n\\t " << false;
        QTest::newRow("empty paragraph") << "<p></p>" << false;
        QTest::newRow("markup and spaces") << "<div> <br> </div>" << false;
        QTest::newRow("text") << "<p>Read <a href='x'>this</a></p>" << true;
        QTest::newRow("farsi") << "<p>توضیح</p>" << true;
    }
    void description() {
        QFETCH(QString, desc);
        QFETCH(bool, label);
        Build(QStringLiteral("[{'type': 'seg', 'stat': 1, 'desc': '%1'}, {'type': 'txt', "
                             "'stat': 1, 'desc': '%1'}]")
                  .arg(QString(desc).replace('\'', '`')));
        WContent *row = Rows().value(0);
        WSegment *seg = Segments().value(0);
        QCOMPARE(row->DescLabel() != nullptr, label);
        QCOMPARE(seg->DescLabel() != nullptr, label);
        if (!label)
            return;
        QCOMPARE(row->DescLabel()->objectName(), QStringLiteral("desc"));
        QVERIFY(row->DescLabel()->wordWrap());
        QVERIFY(row->DescLabel()->openExternalLinks());
        QVERIFY(row->DescLabel()->isHidden());
        QVERIFY(!seg->DescLabel()->isHidden());
        row->Mark(true);
        QVERIFY(!row->DescLabel()->isHidden());
        row->Mark(false);
        QVERIFY(row->DescLabel()->isHidden());
    }

    // The current row is highlighted; its segment opens, and its header stops folding it until
    // the row is no longer current. Un-marking never folds.
    void markAndSegment() {
        Build("[{'type': 'seg', 'stat': 1, 'name': 'A'}, {'type': 'vid', 'stat': 1, 'cdn': [1]}, "
              "{'type': 'seg', 'stat': 1, 'name': 'B'}, {'type': 'txt', 'stat': 1}]");
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        WSegment *a = Segments()[0];
        WSegment *b = Segments()[1];
        WContent *video = Rows()[0];
        WContent *text = Rows()[1];
        QCOMPARE(a->Head()->ArrowOpacity()->opacity(), 1.0);
        // Rows of a folded segment get their labels when it opens.
        QVERIFY(video->findChildren<QLabel *>().isEmpty());
        QCOMPARE(a->Head()->Arrow()->pixmap(Qt::ReturnByValue).toImage(),
                 Icon::Icons.value("ub").toImage());

        // The header folds and unfolds with the left button only.
        Release(a->Head(), Qt::LeftButton);
        QVERIFY(a->Expanded());
        QVERIFY(a->Body()->isVisible());
        QVERIFY(!video->findChildren<QLabel *>().isEmpty());
        QVERIFY(text->findChildren<QLabel *>().isEmpty());
        QCOMPARE(a->Head()->Arrow()->pixmap(Qt::ReturnByValue).toImage(),
                 Icon::Icons.value("db").toImage());
        Release(a->Head(), Qt::RightButton);
        QVERIFY(a->Expanded());
        Release(a->Head(), Qt::LeftButton);
        QVERIFY(!a->Expanded());
        QVERIFY(a->Body()->isHidden());

        video->Mark(true);
        QVERIFY(video->IsCurrent());
        QVERIFY(video->styleSheet().contains("#e7d131"));
        QVERIFY(a->Expanded() && a->HoldsCurrent());
        QVERIFY(!a->Head()->Clickable());
        QCOMPARE(a->Head()->ArrowOpacity()->opacity(), 0.3);
        // The highlight reaches the screen.
        QTRY_COMPARE(video->grab().toImage().pixelColor(2, 2), QColor("#e7d131"));
        Release(a->Head(), Qt::LeftButton);
        QVERIFY(a->Expanded());

        // Another row becomes current: the first segment is free again but stays open.
        video->Mark(false);
        text->Mark(true);
        QVERIFY(video->styleSheet().isEmpty());
        QVERIFY(a->Expanded() && !a->HoldsCurrent());
        QCOMPARE(a->Head()->ArrowOpacity()->opacity(), 0.999);
        QVERIFY(b->Expanded() && b->HoldsCurrent());
        Release(a->Head(), Qt::LeftButton);
        QVERIFY(!a->Expanded());
        Release(a->Head(), Qt::LeftButton);
        QVERIFY(a->Expanded());
        Release(b->Head(), Qt::LeftButton);
        QVERIFY(b->Expanded());
    }

    // The media menu by what lies on disk: entries for missing, partial and complete files of
    // the variant that the settings choose.
    void menu_data() {
        QTest::addColumn<bool>("vlow");
        QTest::addColumn<int>("lowSize");
        QTest::addColumn<int>("normalBytes"); // -1: no file
        QTest::addColumn<int>("lowBytes");
        QTest::addColumn<QStringList>("entries");
        QStringList const add{"Add to Download List"};
        QStringList const del{"Delete File"};
        QStringList const both{"Add to Download List", "Delete File"};
        QTest::newRow("missing") << false << 40 << -1 << 100 << add;
        QTest::newRow("empty file") << false << 40 << 0 << -1 << both;
        QTest::newRow("partial") << false << 40 << 99 << -1 << both;
        QTest::newRow("complete") << false << 40 << 100 << -1 << del;
        QTest::newRow("low missing") << true << 40 << 100 << -1 << add;
        QTest::newRow("low partial") << true << 40 << -1 << 10 << both;
        QTest::newRow("low complete") << true << 40 << -1 << 40 << del;
        QTest::newRow("no low variant") << true << 0 << 100 << -1 << del;
    }
    void menu() {
        QFETCH(bool, vlow);
        QFETCH(int, lowSize);
        QFETCH(int, normalBytes);
        QFETCH(int, lowBytes);
        QFETCH(QStringList, entries);
        CONFS->vlow = vlow;
        Store(CourseFolder::Variant::Normal, normalBytes);
        Store(CourseFolder::Variant::Low, lowBytes);
        Build(QStringLiteral("[{'type': 'vid', 'stat': 1, 'cdn': [1, 1], '_id': "
                             "'5f01ab00112233445566778a', 'size': [100, %1]}]")
                  .arg(lowSize));
        auto *media = qobject_cast<WMedia *>(Rows().value(0));
        QVERIFY(media);
        QMenu *menu = media->BuildMenu();
        QCOMPARE(Entries(menu), entries);
        for (QAction *action : menu->actions())
            QVERIFY(qobject_cast<QWidgetAction *>(action));
        delete menu;
    }

    // Clicks end in the main window: a left release opens any row, a right release opens the
    // media menu, a disabled media row takes nothing. The menu's entries act through the
    // window and the download table.
    void inWindow() {
        TestWin win;
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        SCourse *pane = new SCourse;
        pane->SetHost(&win); // as the window does with its own course pane
        win.Side()->Add(pane);
        pane->Course(QDir(m_dir->path()), QJsonObject{{"_id", "c"}},
                     Arr("[{'type': 'vid', 'stat': 1, 'cdn': [1], '_id': "
                         "'5f01ab00112233445566778a', 'size': [100, 0], 'name': 'Clip'}, "
                         "{'type': 'txt', 'stat': 1}, {'type': 'exm', 'stat': 1}]"),
                     QJsonObject());
        win.Side()->Home();
        pane->show();
        QList<WContent *> const rows = pane->Content()->findChildren<WContent *>();
        QCOMPARE(rows.size(), 3);
        for (WContent *row : rows) {
            QTRY_VERIFY(row->isVisible());
            Release(row->NameLabel(), Qt::LeftButton);
            Release(row->NameLabel(), Qt::MiddleButton);
        }
        QCOMPARE(win.started, rows); // locked rows too: the window applies the locks
        win.started.clear();
        rows[0]->setEnabled(false);
        Release(rows[0]->NameLabel(), Qt::LeftButton);
        QVERIFY(win.started.isEmpty());
        rows[0]->setEnabled(true);

        // Right release: the menu opens where the pointer is.
        auto *media = static_cast<WMedia *>(rows[0]);
        Store(CourseFolder::Variant::Normal, 30);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = Entries(menu);
                menu->close();
            }
        });
        Release(media->NameLabel(), Qt::RightButton);
        QCOMPARE(shown, QStringList({"Add to Download List", "Delete File"}));

        // Add: a row in the download table for this item and variant.
        QSqlQuery(QStringLiteral("DELETE FROM downloads")).exec();
        std::unique_ptr<QMenu> menu(media->BuildMenu());
        menu->actions()[0]->trigger();
        QSqlQuery rowsQuery(QStringLiteral("SELECT mid, low, size, name FROM downloads"));
        QVERIFY(rowsQuery.next());
        QCOMPARE(rowsQuery.value(0).toByteArray(), kId);
        QCOMPARE(rowsQuery.value(1).toInt(), 0);
        QCOMPARE(rowsQuery.value(2).toLongLong(), 100);
        QCOMPARE(rowsQuery.value(3).toString(), QStringLiteral("Clip"));
        QVERIFY(!rowsQuery.next());

        // Delete: cancelled keeps the file, confirmed removes both variants.
        Store(CourseFolder::Variant::Low, 5);
        CourseFolder const folder(m_dir->path());
        for (int confirm = 0; confirm < 2; ++confirm) {
            menu->actions()[1]->trigger();
            WDialog *dialog = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<WDialog *>(w); d && d->isVisible())
                    dialog = d;
            QVERIFY(dialog);
            QVERIFY(dialog->findChild<QLabel *>() != nullptr);
            QList<QPushButton *> const buttons =
                dialog->findChild<QWidget *>("btns")->findChildren<QPushButton *>();
            QCOMPARE(buttons.size(), 2);
            QCOMPARE(buttons[0]->text(), QStringLiteral("Cancel"));
            QCOMPARE(buttons[1]->text(), QStringLiteral("Delete File"));
            buttons[confirm]->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bool const gone = confirm == 1;
            QCOMPARE(QFile::exists(folder.MediaPath(kId, CourseFolder::Variant::Normal)), !gone);
            QCOMPARE(QFile::exists(folder.MediaPath(kId, CourseFolder::Variant::Low)), !gone);
        }
    }

    // Rows that a search brings back are laid out again in their order, without overlapping.
    void layoutAfterSearch() {
        Build("[{'type': 'seg', 'stat': 1, 'name': 'A'}, {'type': 'txt', 'stat': 1, 'name': "
              "'one'}, {'type': 'txt', 'stat': 1, 'name': 'two'}, {'type': 'txt', 'stat': 1, "
              "'name': 'three'}, {'type': 'exm', 'stat': 1, 'name': 'four'}]");
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        Segments()[0]->SetExpanded(true);
        QList<WContent *> const rows = Rows();
        for (QString const query : {"two", "", "o", ""}) {
            m_pane->Search(query);
            QCoreApplication::processEvents();
            int bottom = -1;
            for (WContent *row : rows) {
                if (row->isHidden())
                    continue;
                QVERIFY(row->height() > 0);
                QVERIFY2(row->y() >= bottom, qPrintable(query));
                bottom = row->y() + row->height();
            }
        }
        QCOMPARE(rows[0]->y() + rows[0]->height(), rows[1]->y());
    }

    // The search field of the course pane filters its rows once typing stops, markup of the
    // descriptions included.
    void typedSearch() {
        Build("[{'type': 'txt', 'stat': 1, 'name': 'One', 'desc': '<em>x</em>'}, {'type': "
              "'txt', 'stat': 1, 'name': 'Two'}]");
        m_pane->SetSearchDelay(30);
        QTest::mouseClick(m_pane->SearchButton(), Qt::LeftButton);
        QTest::keyClicks(m_pane->Edit(), QStringLiteral("EM"));
        QVERIFY(m_pane->Scroll()->isHidden());
        QTRY_VERIFY(m_pane->Scroll()->isVisible());
        QVERIFY(!Rows()[0]->isHidden());
        QVERIFY(Rows()[1]->isHidden());
        QTest::mouseClick(m_pane->CloseButton(), Qt::LeftButton);
        QVERIFY(!Rows()[1]->isHidden());
    }
};

KORVANE_TEST_MAIN(tst_WContent)
#include "tst_WContent.moc"
