// The volume and speed controls, the icon button and the in-memory SVG icons.
#include <QApplication>
#include <QFile>
#include <QLabel>

#include "common/TestSupport.h"
#include "player/BButton.h"
#include "player/SVGIconEngine.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

namespace {
// A volume icon in the shape the shipped one has: a speaker, an inner wave "v1" shown and an
// outer wave "v2" hidden. Each part is a white bar so its opacity can be read back.
QByteArray const kVolumeSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
    "<rect x=\"0\" y=\"0\" width=\"8\" height=\"24\" fill=\"#fff\"/>"
    "<rect id=\"v1\" style=\"opacity: 1;\" x=\"8\" y=\"0\" width=\"8\" height=\"24\" fill=\"#fff\"/>"
    "<rect id=\"v2\" style=\"opacity: 0;\" x=\"16\" y=\"0\" width=\"8\" height=\"24\" "
    "fill=\"#fff\"/></svg>";

// Row 12 is the middle of a 24 px icon; the columns 4, 12 and 20 used below are the centres of the
// three bars.
int AlphaAt(QPixmap const &pixmap, int x) { return qAlpha(pixmap.toImage().pixel(x, 12)); }
} // namespace

// The tests share nothing but the sample icon: each one builds its own widgets or engine, so they
// can run in any order.
class tst_WGain : public QObject {
    Q_OBJECT
private slots:
    // Above 0 the inner wave gets volume / 50 and the outer one volume / 50 - 1, so the outer wave
    // starts to show above 50. The alphas are those opacities held to 0..1 and multiplied by 255.
    void waveOpacities_data() {
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<int>("innerAlpha");
        QTest::addColumn<int>("outerAlpha");
        // At 0 the first replacement restores "opacity: 0;", so the second hides both waves.
        QTest::newRow("0") << 0 << "-1" << "-1" << 0 << 0;
        // 30 / 50 = 0.6, and 0.6 * 255 = 153. The outer wave gets -0.4, which draws as nothing.
        QTest::newRow("30") << 30 << "0.6" << "-0.4" << 153 << 0;
        // 75 / 50 = 1.5 draws as fully opaque; 0.5 * 255 = 127.5 rounds to 128.
        QTest::newRow("75") << 75 << "1.5" << "0.5" << 255 << 128;
        QTest::newRow("100") << 100 << "2" << "1" << 255 << 255;
    }
    void waveOpacities() {
        QFETCH(int, volume);
        QFETCH(QString, inner);
        QFETCH(QString, outer);
        QFETCH(int, innerAlpha);
        QFETCH(int, outerAlpha);
        // Waves works on the bytes of the icon and needs no widget, so its text can be checked
        // before anything is drawn.
        QByteArray const svg = WGain::Waves(kVolumeSvg, volume);
        QVERIFY2(svg.contains("id=\"v1\" style=\"opacity: " + inner.toUtf8() + ";\""), svg);
        QVERIFY2(svg.contains("id=\"v2\" style=\"opacity: " + outer.toUtf8() + ";\""), svg);

        // Out-of-range opacities are clamped when the icon is drawn.
        QIcon const icon(new SVGIconEngine(svg));
        // At 24 px one unit of the view box is one pixel, which is what lets AlphaAt address the
        // bars by column.
        QPixmap const pixmap = icon.pixmap(QSize(24, 24));
        QCOMPARE(pixmap.size(), QSize(24, 24));
        // The speaker carries no opacity marker, so it stays opaque at each volume.
        QCOMPARE(AlphaAt(pixmap, 4), 255);
        QVERIFY(qAbs(AlphaAt(pixmap, 12) - innerAlpha) <= 2);
        QVERIFY(qAbs(AlphaAt(pixmap, 20) - outerAlpha) <= 2);
    }

    void shippedIconHasTheWaves() {
        // The textual replacement relies on these exact markers in the embedded icon.
        QFile file(QStringLiteral(":/img/volume.svg"));
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("the icons are not embedded in this build");
        QByteArray const svg = file.readAll();
        // The replacement goes by text and not by element, so a second marker elsewhere in the
        // icon would be changed along with the wave.
        QCOMPARE(svg.count("opacity: 1;"), 1);
        QCOMPARE(svg.count("opacity: 0;"), 1);
        // Each marker has to come after the id of its own wave; with the two swapped, the outer
        // wave would light up first.
        QVERIFY(svg.indexOf("opacity: 1;") > svg.indexOf("id=\"v1\""));
        QVERIFY(svg.indexOf("opacity: 0;") > svg.indexOf("id=\"v2\""));
    }

    void engineRendersAtDevicePixels() {
        // QIcon asks the engine for device pixels, so the icon stays sharp at 2x.
        QIcon const icon(new SVGIconEngine(kVolumeSvg));
        // Twice the view box, so each unit covers two pixels: the speaker fills columns 0 to 15,
        // the inner wave 16 to 31 and the outer one 32 to 47.
        QPixmap const pixmap = icon.pixmap(QSize(48, 48));
        QCOMPARE(pixmap.size(), QSize(48, 48));
        QImage const image = pixmap.toImage();
        QCOMPARE(qAlpha(image.pixel(15, 24)), 255); // last speaker column
        QCOMPARE(qAlpha(image.pixel(16, 24)), 255); // first inner wave column
        // Column 32 borders on the opaque inner wave. An icon drawn at 24 px and smoothly enlarged
        // would bleed into it.
        QCOMPARE(qAlpha(image.pixel(32, 24)), 0);   // outer wave hidden
        SVGIconEngine engine(kVolumeSvg);
        // The caller owns what clone returns. QIcon clones its engine when a shared icon has to be
        // detached, so the copy must draw the same picture.
        QScopedPointer<QIconEngine> clone(engine.clone());
        // The comparison is made on images because QPixmap has no equality operator.
        QCOMPARE(clone->pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).toImage(),
                 engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).toImage());
    }

    void muteToggles_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("30 mutes") << 30 << 0;
        // The smallest value above 0 still counts as sound on, so the click mutes and does not
        // restore.
        QTest::newRow("1 mutes") << 1 << 0;
        QTest::newRow("0 restores 50") << 0 << 50;
    }
    void muteToggles() {
        QFETCH(int, before);
        QFETCH(int, after);
        WGain gain;
        gain.Slider()->setValue(before);
        // Attached after the starting value is set, so only the change made by the click is
        // counted. It has to be a single jump, not a series of steps.
        QSignalSpy changed(gain.Slider(), &QSlider::valueChanged);
        gain.Mute()->click();
        QCOMPARE(gain.Slider()->value(), after);
        QCOMPARE(changed.count(), 1);
    }

    void folding() {
        WGain gain;
        WRate rate;
        QCOMPARE(gain.size(), QSize(42, 42));
        QCOMPARE(rate.size(), QSize(36, 40));
        QCOMPARE(rate.Label()->text(), QStringLiteral("1.0x"));
        QCOMPARE(rate.Slider()->maximum(), 35);
        // Value 5 goes with the label 1.0x, so the slider's steps are not the rate itself.
        QCOMPARE(rate.Slider()->value(), 5);
        for (QWidget *w : {static_cast<QWidget *>(&gain), static_cast<QWidget *>(&rate)}) {
            // The folded widths differ, 42 and 36, while both controls open to 170. Each has to
            // return to its own.
            int const folded = w->width();
            QSlider *slider = w == &gain ? gain.Slider() : rate.Slider();
            // The controls are never shown here, so isVisible would be false in both states.
            // isVisibleTo asks whether the slider would appear if its control did.
            QVERIFY(!slider->isVisibleTo(w));
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(w, &enter);
            // Checked right after the event, with no event loop in between, so the width has to
            // change at once and not through an animation.
            QCOMPARE(w->width(), 170);
            QVERIFY(slider->isVisibleTo(w));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
            QCOMPARE(w->width(), folded);
            QVERIFY(!slider->isVisibleTo(w));
        }
    }

    // A height of 0 means as high as wide. The padding goes into the style sheet only and leaves
    // the size alone: 42 with padding 14 is still 42 by 42.
    void buttonShape_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("square") << 26 << 0 << 0 << QSize(26, 26) << "";
        QTest::newRow("padded") << 42 << 0 << 14 << QSize(42, 42)
                                << "QPushButton {padding-bottom: 14}";
        QTest::newRow("oblong") << 34 << 20 << 0 << QSize(34, 20) << "";
    }
    void buttonShape() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, padding);
        QFETCH(QSize, size);
        QFETCH(QString, sheet);
        BButton button(QStringLiteral("play"), QStringLiteral("Play"), 20, width, height, padding);
        QCOMPARE(button.size(), size);
        // Minimum and maximum both equal the size, so no layout can stretch or squeeze the button.
        QCOMPARE(button.minimumSize(), size);
        QCOMPARE(button.maximumSize(), size);
        QCOMPARE(button.styleSheet(), sheet);
        QCOMPARE(button.iconSize(), QSize(20, 20));
        // A click must not take the keyboard focus away from the widget that has it.
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        QVERIFY(button.isFlat());
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button.toolTip(), QStringLiteral("Play"));
    }
};

KORVANE_TEST_MAIN(tst_WGain)
#include "tst_WGain.moc"
