// The embedded fonts: family names the style sheet relies on, script coverage and the exam
// screen's icon glyphs in the bold font.
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include "common/TestSupport.h"

namespace {

// Reads the font file itself at 20 pixels, past the font database, so no other font can stand in
// for a missing character. A file that cannot be opened gives an invalid font.
QRawFont Raw(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QRawFont();
    return QRawFont(f.readAll(), 20);
}

// A character painted in a font asked for by family name, as widgets ask for it.
QImage Paint(const QFont &font, uint c) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill two paintings of the same glyph could
    // differ when compared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&c, 1));
    return image;
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void registers_data();
    void registers();
    void coversScripts_data();
    void coversScripts();
    void boldCarriesIconGlyphs();
    void iconsDrawThroughTheFamily();
};

// Regular and bold share one family name and are told apart by weight alone, while the thin font
// has a family of its own.
void TestFonts::registers_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("weight");
    QTest::newRow("regular") << ":/font/fn.ttf"
                             << "lmfont"
                             << "Regular" << int(QFont::Normal);
    QTest::newRow("bold") << ":/font/fb.ttf"
                          << "lmfont"
                          << "Bold" << int(QFont::Bold);
    QTest::newRow("thin") << ":/font/ft.ttf"
                          << "Roboto"
                          << "Thin" << int(QFont::Thin);
}

void TestFonts::registers() {
    QFETCH(QString, path);
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(int, weight);
    const int id = QFontDatabase::addApplicationFont(path);
    QVERIFY2(id >= 0, qPrintable(path));
    // The file must bring exactly one family; a second name would fail here too.
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{family});

    const QRawFont raw = Raw(path);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), family);
    const QFontDatabase db;
    QVERIFY2(db.styles(family).contains(style), qPrintable(db.styles(family).join(", ")));
    QCOMPARE(db.weight(family, style), weight);

    // A widget asking for the family by name gets this font, not a fallback.
    QFont font(family);
    font.setWeight(weight);
    // QFontInfo describes the font that was really matched, whereas QFont would just repeat the
    // requested name.
    QCOMPARE(QFontInfo(font).family(), family);
}

void TestFonts::coversScripts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    const QString latin = "Courses List 0123456789 %:/.";
    const QString persian = QString::fromUtf8("پچژگکیابتجحخدرزسشعفقلمنوهءآ۰۱۲۳۴۵۶۷۸۹،؟«»");
    const QString sorani = QString::fromUtf8("ڕڵۆێەڤ");
    const QString arabic = QString::fromUtf8("ةىؤئإأ٠١٢٣٤٥٦٧٨٩٫");
    QTest::newRow("regular latin") << ":/font/fn.ttf" << latin;
    QTest::newRow("regular persian") << ":/font/fn.ttf" << persian;
    QTest::newRow("regular kurdish") << ":/font/fn.ttf" << sorani;
    QTest::newRow("regular arabic") << ":/font/fn.ttf" << arabic;
    QTest::newRow("bold latin") << ":/font/fb.ttf" << latin;
    QTest::newRow("bold persian") << ":/font/fb.ttf" << persian;
    QTest::newRow("bold kurdish") << ":/font/fb.ttf" << sorani;
    QTest::newRow("bold arabic") << ":/font/fb.ttf" << arabic;
    // The thin font is asked for digits, the dot and "x" only, not for any of the other scripts.
    QTest::newRow("thin latin") << ":/font/ft.ttf" << QString("0123456789.x");
}

void TestFonts::coversScripts() {
    QFETCH(QString, path);
    QFETCH(QString, text);
    const QRawFont raw = Raw(path);
    // Goes by code points, not UTF-16 units. The message pads the number to four hex digits, so
    // 0x695 is reported as U+0695.
    for (const uint c : text.toUcs4())
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QString("U+%1").arg(c, 4, 16, QChar('0'))));
}

// Being listed in the font is not enough for an icon: each of the five private-use characters must
// map to one glyph, and that glyph needs an outline of sensible size and place.
void TestFonts::boldCarriesIconGlyphs() {
    const QRawFont raw = Raw(":/font/fb.ttf");
    for (uint c = 0xE000; c <= 0xE004; ++c) {
        QVERIFY(raw.supportsCharacter(c));
        const QVector<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        QCOMPARE(glyphs.size(), 1);
        const QPainterPath outline = raw.pathForGlyph(glyphs[0]);
        QVERIFY2(!outline.isEmpty(), "an icon glyph without an outline shows as a blank");
        // Icons sit on the line like capitals: not below the baseline box nor far above it.
        const QRectF box = outline.boundingRect();
        // Outline coordinates have the baseline at 0 and y growing downwards, so -box.top() is the
        // height above the baseline. If capitals were 14 pixels high, an icon would have to be
        // taller than 11.2.
        QVERIFY(box.height() > raw.capHeight() * 0.8);
        QVERIFY(box.bottom() < raw.descent() && -box.top() < raw.ascent());
        // The advance exceeds the drawn width, which leaves room before the next character.
        QVERIFY(raw.advancesForGlyphIndexes(glyphs)[0].x() > box.width());
    }
}

// Text in the bold interface font shows the icons, not the empty box of a missing glyph.
void TestFonts::iconsDrawThroughTheFamily() {
    // Registers both weights itself, so this test also works when run alone.
    for (const char *path : {":/font/fn.ttf", ":/font/fb.ttf"})
        QVERIFY(QFontDatabase::addApplicationFont(path) >= 0);
    QFont bold(QStringLiteral("lmfont"));
    bold.setPixelSize(24);
    bold.setWeight(QFont::Bold);
    // This picture is the reference for a failed lookup: an icon that looks the same was not found
    // in the font.
    const QImage missing = Paint(bold, 0xE0FF); // a private-use character the font lacks
    // Copying the reference keeps size and format equal, so the comparison below depends on pixels
    // alone.
    QImage blank = missing;
    blank.fill(Qt::transparent);
    QSet<QByteArray> drawn;
    for (uint c = 0xE000; c <= 0xE004; ++c) {
        const QImage icon = Paint(bold, c);
        QVERIFY2(icon != missing && icon != blank, qPrintable(QString("U+%1").arg(c, 4, 16)));
        // The set keys on the raw pixels, 40 * 40 * 4 = 6400 bytes. Two characters sharing one
        // picture would collapse into a single entry and leave fewer than five.
        drawn.insert(
            QByteArray(reinterpret_cast<const char *>(icon.constBits()), int(icon.sizeInBytes())));
    }
    QCOMPARE(drawn.size(), 5); // five different pictures
}

KORVANE_TEST_MAIN(TestFonts)
#include "tst_Fonts.moc"
