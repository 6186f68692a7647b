/*
 * Checks what the slider paints and how it answers the mouse. The painting test grabs the widget,
 * turns each pixel column into a class letter and compares whole rows with a run list written in
 * the test data. The mouse and tooltip tests send synthetic events straight to the widget, so no
 * real pointer is involved. Each test row starts from the slider that init() builds anew, with
 * range 0 to 100, value 25 and half of it buffered.
 */
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "common/TestSupport.h"
#include "player/WSlider.h"

namespace {
// The application's slider rules: a 2-pixel groove and a handle that is invisible until hovered.
QString const kSliderSheet = QStringLiteral(
    "QSlider {height: 12px}QSlider::groove:horizontal {background: #777; height: 2px}"
    "QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; "
    "border-radius: 6px; background: #ead65d}QSlider::handle:hover {width: 12px; height: 12px}");

// With the range 0 to 100 one unit is 4 columns wide, so value 25 fills columns 0 to 99 and a
// buffered share of 0.5 ends at column 199.
constexpr int kWidth = 400;
constexpr int kHeight = 20;

// Colour class of a bar column: P played, B buffered, N base (not downloaded), - anything else.
char Classify(QColor const &c) {
    // The match is exact, so a pixel blended from two of these colours counts as '-'.
    if (c == WSlider::kPlayed)
        return 'P';
    if (c == WSlider::kBuffered)
        return 'B';
    if (c == WSlider::kBase)
        return 'N';
    return '-';
}

// Expands "0-99:P 100-199:B" into one class letter per column.
QByteArray Expand(QString const &runs) {
    // Columns that no run names stay '-', so the gaps between chapters are compared as strictly as
    // the runs. Both ends of a run are included and must stay below kWidth.
    QByteArray columns(kWidth, '-');
    for (QString const &run : runs.split(' ', Qt::SkipEmptyParts)) {
        QStringList const parts = run.split(':');
        QStringList const range = parts[0].split('-');
        for (int x = range[0].toInt(); x <= range[1].toInt(); ++x)
            columns[x] = parts[1].at(0).toLatin1();
    }
    return columns;
}

// A move has no button of its own and reports the held one in buttons; a release passes
// Qt::NoButton there. sendEvent delivers at once, so callers can check the value on the next line.
void Send(QWidget *w, QEvent::Type type, int x, Qt::MouseButtons buttons) {
    QPointF const local(x, kHeight / 2);
    QMouseEvent event(type, local, w->mapToGlobal(local.toPoint()),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
} // namespace

class tst_WSlider : public QObject {
    Q_OBJECT

    std::unique_ptr<WSlider> m_slider;
    // SetChapters() is given the address of this list, so it lives in the fixture and not in a
    // test function.
    Chapters m_chapters;

private slots:
    void initTestCase() { qApp->setStyleSheet(kSliderSheet); }

    void init() {
        m_chapters = {{QStringLiteral("One"), 0}, {QStringLiteral("Two"), 50}};
        m_slider = std::make_unique<WSlider>(0, 100, 25);
        m_slider->setFixedSize(kWidth, kHeight);
        m_slider->SetBuffered(0.5);
        m_slider->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_slider.get()));
    }

    // Run ends follow from share times 400: value 60 ends at column 239, a buffered share of 0.75
    // at 299.
    void columns_data() {
        QTest::addColumn<double>("buffered");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("withChapters");
        QTest::addColumn<QString>("runs");
        QTest::newRow("plain") << 0.5 << 25 << false << "0-99:P 100-199:B 200-399:N";
        // Chapter starts at 0 s and 50 s leave gaps at column 0 and at columns 199 to 200.
        QTest::newRow("chapters") << 0.5 << 25 << true << "1-99:P 100-198:B 201-399:N";
        QTest::newRow("played into second chapter")
            << 0.75 << 60 << true << "1-198:P 201-239:P 240-299:B 300-399:N";
        QTest::newRow("nothing buffered") << 0.0 << 0 << true << "1-198:N 201-399:N";
        QTest::newRow("all played") << 1.0 << 100 << false << "0-399:P";
    }
    void columns() {
        QFETCH(double, buffered);
        QFETCH(int, value);
        QFETCH(bool, withChapters);
        QFETCH(QString, runs);
        m_slider->SetBuffered(buffered);
        m_slider->setValue(value);
        m_slider->SetChapters(withChapters ? &m_chapters : nullptr);
        QImage const image = m_slider->grab().toImage();
        // grab() follows the pixel ratio of the screen; the comparison below needs one image
        // column per slider column.
        QCOMPARE(image.width(), kWidth);
        QByteArray const expected = Expand(runs);
        for (int row : {kHeight / 2 - 1, kHeight / 2}) {
            QByteArray got(kWidth, '-');
            for (int x = 0; x < kWidth; ++x)
                got[x] = Classify(image.pixelColor(x, row));
            QCOMPARE(got, expected);
        }
        // The bar is two rows high.
        QCOMPARE(Classify(image.pixelColor(50, kHeight / 2 - 2)), '-');
        // Column 50 lies on the bar in every data row, so '-' just above and below it proves the
        // height.
        QCOMPARE(Classify(image.pixelColor(50, kHeight / 2 + 1)), '-');
    }

    // Column 300 stands for value 75, past the buffered 50, so the press must not even start a
    // drag.
    void pressBeyondBufferedIsIgnored() {
        Send(m_slider.get(), QEvent::MouseButtonPress, 300, Qt::LeftButton);
        Send(m_slider.get(), QEvent::MouseButtonRelease, 300, Qt::NoButton);
        QCOMPARE(m_slider->value(), 25);
        QVERIFY(!m_slider->isSliderDown());
    }

    // Expected values are x * 100 / 400, cut off at the buffered 50: 180 gives 45, while 300 would
    // give 75 and stops at 50.
    void dragStopsAtBuffered_data() {
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("moveX");
        QTest::addColumn<int>("expected");
        QTest::newRow("click inside") << 160 << 160 << 40;
        QTest::newRow("drag inside") << 160 << 180 << 45;
        QTest::newRow("drag past buffered") << 160 << 300 << 50;
        QTest::newRow("drag to the end") << 40 << 399 << 50;
    }
    void dragStopsAtBuffered() {
        QFETCH(int, pressX);
        QFETCH(int, moveX);
        QFETCH(int, expected);
        Send(m_slider.get(), QEvent::MouseButtonPress, pressX, Qt::LeftButton);
        QVERIFY(m_slider->isSliderDown());
        Send(m_slider.get(), QEvent::MouseMove, moveX, Qt::LeftButton);
        QCOMPARE(m_slider->value(), expected);
        Send(m_slider.get(), QEvent::MouseButtonRelease, moveX, Qt::NoButton);
        // The release must not move the value again.
        QCOMPARE(m_slider->value(), expected);
    }

    void chapterTooltip_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("tip");
        // Chapter 50 s starts at 50 * 398 / 100 = 199 pixels.
        QTest::newRow("first chapter") << 100 << 10 << "One";
        QTest::newRow("just before second") << 100 << 198 << "One";
        QTest::newRow("second starts") << 100 << 199 << "Two";
        QTest::newRow("inside second") << 100 << 250 << "Two";
        // A maximum of 0 leaves no length to place chapters on, so the tip is empty.
        QTest::newRow("no range") << 0 << 250 << "";
    }
    void chapterTooltip() {
        QFETCH(int, maximum);
        QFETCH(int, x);
        QFETCH(QString, tip);
        m_slider->setMaximum(maximum);
        m_slider->SetChapters(&m_chapters);
        QPoint const local(x, kHeight / 2);
        QHelpEvent event(QEvent::ToolTip, local, m_slider->mapToGlobal(local));
        // The slider has to accept the help event even when it has no text to show.
        QVERIFY(QApplication::sendEvent(m_slider.get(), &event));
        QTRY_COMPARE(QToolTip::text().trimmed(), tip);
    }

    void noChaptersNoTooltip() {
        m_slider->setToolTip(QString());
        QPoint const local(250, kHeight / 2);
        QHelpEvent event(QEvent::ToolTip, local, m_slider->mapToGlobal(local));
        QApplication::sendEvent(m_slider.get(), &event);
        QCOMPARE(m_slider->ChapterAt(250), -1);
        // The tooltip is shared by the whole process, so a hidden one and a blank one both pass.
        QVERIFY(!QToolTip::isVisible() || QToolTip::text().trimmed().isEmpty());
    }
};

KORVANE_TEST_MAIN(tst_WSlider)
#include "tst_WSlider.moc"
