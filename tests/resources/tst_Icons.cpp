// The embedded pictures: every icon the interface names, the volume icon's two sound waves and
// the skin pictures.
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "common/TestSupport.h"

namespace {

// Share of pixels that are not fully transparent.
double Coverage(const QImage &img) {
    // Each comparison adds 0 or 1. A 16 pixel icon has 256 pixels, so the 0.05 limit used below
    // asks for at least 13 inked ones.
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            inked += qAlpha(img.pixel(x, y)) > 0;
    return double(inked) / (img.width() * img.height());
}

// Draws the whole picture stretched to a square. The fill is needed because a new QImage holds
// undefined pixels, which would count as ink.
QImage Render(const QByteArray &svg, int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QSvgRenderer renderer(svg);
    renderer.render(&p, QRectF(0, 0, size, size));
    return img;
}

// A missing resource gives an empty array, the same as an empty file.
QByteArray ReadResource(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the volume control does to the icon's text for a volume of 0..100.
QByteArray VolumeSvg(const QByteArray &svg, int volume) {
    // Volume 25 writes 0.5 and -0.5, volume 75 writes 1.5 and 0.5; values outside 0 to 1 count as
    // the nearer limit. The order shows at volume 0: the first replacement writes "opacity: 0;",
    // the second then matches both waves and writes -1, and both stay invisible.
    QString text = QString::fromUtf8(svg);
    text.replace("opacity: 1;", QString("opacity: %1;").arg(volume * 0.02));
    text.replace("opacity: 0;", QString("opacity: %1;").arg((volume - 50) * 0.02));
    return text.toUtf8();
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void iconRenders_data();
    void iconRenders();
    void volumeWavesFollowTheVolume_data();
    void volumeWavesFollowTheVolume();
    void errorBadgesAreRedAndYellow();
    void skinPictures_data();
    void skinPictures();
};

void TestIcons::iconRenders_data() {
    QTest::addColumn<QString>("name");
    const char *names[] = {
        "play", "pause", "play_on", "pause_on", "pin", "pin_on", "min", "max", "norm", "full",
        "close", "side", "side_on", "side_on_v", "volume", "search", "download", "setting", "help",
        "refresh", "error", "errory", "a1l", "a1r", "arrow", "arrow_b", "grip", "vid", "aud", "txt",
        "dls", "exm",
        // The pane headers' look.
        "a1l_h", "a1r_h", "search_h", "close_h", "help_h", "download_h", "setting_h", "refresh_h",
        "play_h", "pause_h", "play_on_h", "pause_on_h"};
    for (const char *name : names)
        QTest::newRow(name) << QString(name);
}

void TestIcons::iconRenders() {
    QFETCH(QString, name);
    const QString path = ":/img/" + name + ".svg";
    const QByteArray svg = ReadResource(path);
    // Checked ahead of the parser so that a missing file and a broken one give different messages.
    QVERIFY2(!svg.isEmpty(), qPrintable(path + " is missing"));
    QSvgRenderer renderer(svg);
    QVERIFY2(renderer.isValid(), qPrintable(path + " does not parse"));

    // Through QIcon, as the buttons take it (needs the SVG icon engine), at 1x and 2x.
    const QIcon icon(path);
    for (int size : {13, 16, 26, 32}) {
        const QImage img = icon.pixmap(size, size).toImage();
        // QIcon may return a smaller pixmap than requested, so the size is compared before the
        // coverage.
        QCOMPARE(img.size(), QSize(size, size));
        const double coverage = Coverage(img);
        QVERIFY2(coverage > 0.05, qPrintable(QString("%1 px: %2 inked").arg(size).arg(coverage)));
    }
    // Nothing may be cut off at the edge: the 24-unit grid keeps a margin all round.
    const QImage big = Render(svg, 96);
    const QRect inner = big.rect().adjusted(1, 1, -1, -1);
    QVERIFY(Coverage(big.copy(inner)) > 0);
}

// The inner wave shows at any volume above 0, the outer one only above 50: at exactly 50 its
// opacity is (50 - 50) * 0.02 = 0.
void TestIcons::volumeWavesFollowTheVolume_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<bool>("outer");
    QTest::newRow("muted") << 0 << false << false;
    QTest::newRow("quarter") << 25 << true << false;
    QTest::newRow("half") << 50 << true << false;
    QTest::newRow("three quarters") << 75 << true << true;
    QTest::newRow("full") << 100 << true << true;
}

// Draws each wave alone to learn which pixels belong to it, then looks up the strongest alpha at
// those pixels in the whole icon at the tested volume.
void TestIcons::volumeWavesFollowTheVolume() {
    QFETCH(int, volume);
    QFETCH(bool, inner);
    QFETCH(bool, outer);
    const QByteArray svg = ReadResource(":/img/volume.svg");
    // The volume control rewrites these texts, so each must name exactly one wave.
    QCOMPARE(svg.count("opacity: 1;"), 1);
    QCOMPARE(svg.count("opacity: 0;"), 1);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.elementExists("v1"));
    QVERIFY(renderer.elementExists("v2"));

    // Where each wave alone draws its line, away from everything else in the icon.
    const int size = 96;
    // Full volume makes both waves opaque, so the masks do not depend on the volume of the data
    // row.
    const QByteArray loud = VolumeSvg(svg, 100);
    auto alone = [&](const char *id) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QSvgRenderer full(loud);
        const double scale = size / full.viewBoxF().width();
        const QRectF b = full.boundsOnElement(id);
        // Rendering one element stretches it to the target rectangle. Its own bounds, scaled from
        // view box units to pixels, put it where it sits in the whole icon; a view box 24 units
        // wide gives a scale of 4.
        full.render(&p, id, QRectF(b.topLeft() * scale, b.size() * scale));
        return img;
    };
    const QImage v1 = alone("v1");
    const QImage v2 = alone("v2");
    const QImage img = Render(VolumeSvg(svg, volume), size);
    int own1 = 0, own2 = 0, shown1 = 0, shown2 = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int a1 = qAlpha(v1.pixel(x, y)), a2 = qAlpha(v2.pixel(x, y));
            const int a = qAlpha(img.pixel(x, y));
            // Above 200 leaves out the soft edges of the line, and the zero alpha of the other
            // wave leaves out pixels that both touch.
            if (a1 > 200 && a2 == 0) {
                ++own1;
                shown1 = qMax(shown1, a);
            }
            if (a2 > 200 && a1 == 0) {
                ++own2;
                shown2 = qMax(shown2, a);
            }
        }
    }
    // With no pixels of its own a wave would keep a maximum of 0 and pass as hidden, so both masks
    // must have found enough.
    QVERIFY(own1 > 20 && own2 > 20);
    // A wave at half opacity reaches an alpha of about 127, well over 32, while a hidden one adds
    // nothing.
    QCOMPARE(shown1 > 32, inner);
    QCOMPARE(shown2 > 32, outer);
}

void TestIcons::errorBadgesAreRedAndYellow() {
    // The overlay tells a notice (yellow) from a failure (red) by the badge alone.
    auto dominant = [](const QString &path) {
        const QImage img = Render(ReadResource(path), 80);
        QMap<QRgb, int> count;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    ++count[img.pixel(x, y)];
        QRgb best = 0;
        for (auto it = count.begin(); it != count.end(); ++it)
            if (it.value() > count.value(best))
                best = it.key();
        return QColor(best);
    };
    const QColor red = dominant(":/img/error.svg");
    const QColor yellow = dominant(":/img/errory.svg");
    // Hue is a circle of 360 degrees, so red lies on both sides of 0 and needs two ranges.
    QVERIFY2(red.hue() >= 330 || red.hue() <= 15, qPrintable(red.name()));
    QVERIFY2(yellow.hue() >= 45 && yellow.hue() <= 65, qPrintable(yellow.name()));
    // A grey has hue -1, which would pass as red above; its saturation of 0 fails here.
    QVERIFY(red.saturation() > 128 && yellow.saturation() > 128);
}

void TestIcons::skinPictures_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("icon") << ":/skin/icon";
    QTest::newRow("logo") << ":/skin/logo";
}

void TestIcons::skinPictures() {
    QFETCH(QString, path);
    const QByteArray data = ReadResource(path);
    // The resource names carry no ending, so the format is checked by the first bytes of the data.
    QVERIFY(data.startsWith("\x89PNG"));
    const QImage img = QImage::fromData(data);
    QCOMPARE(img.size(), QSize(380, 380));
    QVERIFY(img.hasAlphaChannel());
    // The alpha channel alone would also allow a fully transparent picture; more than a tenth must
    // be visible.
    QVERIFY(Coverage(img) > 0.1);
}

KORVANE_TEST_MAIN(TestIcons)
#include "tst_Icons.moc"
