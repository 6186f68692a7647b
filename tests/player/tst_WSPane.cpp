// The pane frame and the search frame: how the header is built, the search bar's modes, the
// delayed search under the spinner, and closing the search with and without the empty query.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScroller>
#include <QTimer>
#include <QVBoxLayout>

#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Store.h"
#include "player/BButton.h"
#include "player/WLoad.h"
#include "player/WSPane.h"

namespace {
constexpr int kShortDelayMs = 60; // stands in for the 1.5 s wait

class Pane : public WSPane {
public:
    QStringList queries;
    void Search(QString const &query) override { queries << query; }
};
} // namespace

class tst_WSPane : public QObject {
    Q_OBJECT

    std::unique_ptr<Pane> m_pane;

    void Type(QString const &text) {
        for (QChar c : text)
            QTest::keyClick(m_pane->Edit(), c.toLatin1());
    }

private slots:
    void initTestCase() {
        QVERIFY(Store::Open());
        Store::Prepare();
        CONFS = Configs::Load();
    }

    void init() {
        m_pane = std::make_unique<Pane>();
        m_pane->SetSearchDelay(kShortDelayMs);
        m_pane->resize(350, 500);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    }

    void frame() {
        Pane fresh;
        QVERIFY(fresh.isHidden());
        QCOMPARE(fresh.SearchDelay(), WSPane::kSearchDelayMs);
        QCOMPARE(WSPane::kSearchDelayMs, 1500);
        QVERIFY(fresh.Timer()->isSingleShot());
        QCOMPARE(fresh.MainLayout()->contentsMargins(), QMargins());
        QCOMPARE(fresh.HeadLayout()->contentsMargins(), QMargins(10, 14, 10, 16));
        QCOMPARE(fresh.HeadLayout()->parentWidget()->objectName(), QStringLiteral("SHead"));
        // Back button, gap, title, stretch, then the search button.
        QHBoxLayout *row = fresh.TitleLayout();
        QCOMPARE(row->itemAt(0)->widget(), fresh.Back());
        QCOMPARE(row->itemAt(2)->widget(), fresh.Title());
        QVERIFY(row->itemAt(3)->spacerItem());
        QCOMPARE(row->itemAt(4)->widget(), fresh.SearchButton());
        QCOMPARE(fresh.Back()->size(), QSize(30, 30));
        QCOMPARE(fresh.Back()->toolTip(), QStringLiteral("Back to Courses"));
        QCOMPARE(fresh.SearchButton()->toolTip(), QStringLiteral("Search"));
        QCOMPARE(fresh.CloseButton()->toolTip(), QStringLiteral("Close Search"));
        QCOMPARE(fresh.SearchBar()->objectName(), QStringLiteral("search"));
        QVERIFY(fresh.SearchBar()->isHidden());
        QCOMPARE(fresh.Edit()->placeholderText(), QStringLiteral("Search"));
        QCOMPARE(fresh.Edit()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(fresh.Scroll()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(fresh.Scroll()->widgetResizable());
        QVERIFY(fresh.Scroll()->widget()->isAncestorOf(fresh.Content()));
        QVERIFY(QScroller::hasScroller(fresh.Scroll()));
        QCOMPARE(fresh.Spinner()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // The search button swaps the title row for the search bar and focuses the field.
    void openSearch() {
        QTest::mouseClick(m_pane->SearchButton(), Qt::LeftButton);
        QVERIFY(m_pane->SearchBar()->isVisible());
        QVERIFY(m_pane->TitleRow()->isHidden());
        QTRY_VERIFY(m_pane->Edit()->hasFocus());
    }

    // Three quick letters run one search, after the wait that the last one restarted; the list
    // stays hidden under the spinner until then.
    void delayedSearch() {
        m_pane->SetSearchDelay(400);
        QTest::mouseClick(m_pane->SearchButton(), Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        Type(QStringLiteral("IN"));
        QTest::qWait(150);
        QElapsedTimer sinceLast;
        Type(QStringLiteral("t"));
        sinceLast.start();
        QVERIFY(m_pane->Scroll()->isHidden());
        QVERIFY(m_pane->Spinner()->isVisible());
        QVERIFY(m_pane->Spinner()->Animating());
        QVERIFY(m_pane->queries.isEmpty());
        QTRY_COMPARE(m_pane->queries.size(), 1);
        QVERIFY(sinceLast.elapsed() >= 400);
        QCOMPARE(m_pane->queries.first(), QStringLiteral("int"));
        QVERIFY(m_pane->Scroll()->isVisible());
        QVERIFY(m_pane->Spinner()->isHidden());
        QTest::qWait(100);
        QCOMPARE(m_pane->queries.size(), 1);
    }

    // The close button searches with the empty query first, then leaves search mode.
    void closeButton() {
        QTest::mouseClick(m_pane->SearchButton(), Qt::LeftButton);
        Type(QStringLiteral("ab"));
        QTRY_COMPARE(m_pane->queries.size(), 1);
        QTest::mouseClick(m_pane->CloseButton(), Qt::LeftButton);
        QCOMPARE(m_pane->queries, QStringList({"ab", ""}));
        QVERIFY(m_pane->Edit()->text().isEmpty());
        QVERIFY(m_pane->TitleRow()->isVisible());
        QVERIFY(m_pane->SearchBar()->isHidden());
    }

    // CloseSearch alone does not apply the empty query, and drops a query still waiting
    // instead of leaving the list under the spinner.
    void closeSearch() {
        QTest::mouseClick(m_pane->SearchButton(), Qt::LeftButton);
        Type(QStringLiteral("ab"));
        m_pane->CloseSearch();
        QVERIFY(m_pane->Edit()->text().isEmpty());
        QVERIFY(m_pane->TitleRow()->isVisible());
        QVERIFY(m_pane->SearchBar()->isHidden());
        QVERIFY(m_pane->Scroll()->isVisible());
        QVERIFY(m_pane->Spinner()->isHidden());
        QTest::qWait(3 * kShortDelayMs);
        QVERIFY(m_pane->queries.isEmpty());
    }

    // A replaced content widget goes later, with its children.
    void setContent() {
        QPointer<QWidget> old = m_pane->Content();
        QPointer<QLabel> child = new QLabel(old);
        auto *fresh = new QWidget;
        m_pane->SetContent(fresh);
        QCOMPARE(m_pane->Content(), fresh);
        QVERIFY(m_pane->Scroll()->widget()->isAncestorOf(fresh));
        QVERIFY(old->isHidden());
        QVERIFY(old);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        QVERIFY(!child);
    }
};

KORVANE_TEST_MAIN(tst_WSPane)
#include "tst_WSPane.moc"
