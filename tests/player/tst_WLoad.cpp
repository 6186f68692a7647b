/*
 * Checks the loading spinner by its state and by what it draws. Each test gets a new WLoad with
 * known colours, calls Show with a progress, and then reads the visibility, the animation state or
 * a grabbed image. The arc, the percentage and the ground have different colours, so counting
 * pixels of one colour tells which part was drawn. Tests that compare or measure the drawing call
 * Animate after Show, because the phase shapes the arc.
 */
#include <QApplication>

#include "common/TestSupport.h"
#include "player/WLoad.h"

namespace {
// White pixels only come from the percentage; the arc is drawn in the accent colour.
int WhitePixels(QWidget &w) {
    // grab draws the widget into a pixmap of its own, so nothing that covers the window can get
    // into the count. Only pure white counts; blended edges of the digits do not.
    QImage const image = w.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == Qt::white;
    return count;
}
} // namespace

class tst_WLoad : public QObject {
    Q_OBJECT

    QColor m_colour{QStringLiteral("#e7d131")};
    // The widget receives the addresses of both colours. They are declared before m_load, so they
    // are destroyed after it.
    QColor m_background{Qt::black};
    std::unique_ptr<WLoad> m_load;

private slots:
    void init() {
        m_load = std::make_unique<WLoad>(nullptr, 80, 9, 14, &m_colour);
        m_load->SetBackground(&m_background);
    }

    void startsHiddenWithItsSize() {
        QVERIFY(m_load->isHidden());
        // 80 + 9 + 2 = 91 pixels each way.
        QCOMPARE(m_load->size(), QSize(80 + 9 + 2, 80 + 9 + 2));
        QVERIFY(!m_load->Animating());
    }

    // Progress 0 shows the arc without a number. From 1 on the widget hides and stops, and values
    // above 1 count as done.
    void showStates_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("percentage");
        QTest::newRow("spinner only") << 0.0 << true << false;
        QTest::newRow("42 percent") << 0.42 << true << true;
        QTest::newRow("done") << 1.0 << false << false;
        QTest::newRow("beyond done") << 1.5 << false << false;
    }
    void showStates() {
        QFETCH(double, progress);
        QFETCH(bool, visible);
        QFETCH(bool, percentage);
        m_load->Show(progress);
        QCOMPARE(m_load->isVisible(), visible);
        QCOMPARE(m_load->Animating(), visible);
        if (visible)
            QCOMPARE(WhitePixels(*m_load) > 0, percentage);
    }

    void percentageIsRounded() {
        // 0.424 and 0.416 both read 42%: the drawn text must be identical.
        m_load->Show(0.424);
        // The same phase is set before each grab, so the arcs are alike and only the number can
        // differ.
        m_load->Animate(0.0);
        QImage const a = m_load->grab().toImage();
        m_load->Show(0.416);
        m_load->Animate(0.0);
        QImage const b = m_load->grab().toImage();
        m_load->Show(0.43);
        m_load->Animate(0.0);
        QImage const c = m_load->grab().toImage();
        QCOMPARE(a, b);
        // 43% must look different, which proves that the comparison notices a changed number.
        QVERIFY(a != c);
    }

    void stopsAndRestarts() {
        m_load->Show(0.1);
        QVERIFY(m_load->Animating());
        m_load->Show(1.0);
        QVERIFY(!m_load->Animating());
        QVERIFY(m_load->isHidden());
        // Reaching 1 is not final: a later, lower progress has to show the widget and start the
        // animation again.
        m_load->Show(0.2);
        QVERIFY(m_load->Animating());
        QVERIFY(m_load->isVisible());
    }

    void arcFollowsPhase() {
        // The arc spans 45 degrees at phase 0 and 315 at phase 1: more pixels in the colour.
        m_load->Show(0);
        // Progress is 0, so no percentage is drawn and only the phase changes the count.
        auto coloured = [this](double phase) {
            m_load->Animate(phase);
            QImage const image = m_load->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == m_colour;
            return count;
        };
        int const small = coloured(0.0);
        int const large = coloured(1.0);
        QVERIFY(small > 0);
        // The arc grows 315 / 45 = 7 times in length. The test asks for more than 4, as only
        // pixels of the exact colour are counted.
        QVERIFY2(large > 4 * small, qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
    }
};

KORVANE_TEST_MAIN(tst_WLoad)
#include "tst_WLoad.moc"
