// Contact sheet of the embedded artwork, for looking at the icons the way the interface shows them.
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

const int kCellPx = 64; // room for a 24 px icon at 2x plus its label
// The largest icon is 24 px at 2x, 48 px; with this label strip it takes 62 of the cell's 64 px. A
// larger size in the table in main() needs a larger cell.
const int kLabelPx = 14;

// Centres the icon across the cell and, in height, within the part above the label. A 24 px icon
// at 2x is 48 px wide, so it starts (64 - 48) / 2 = 8 px from the left and (64 - 14 - 48) / 2 = 1
// px from the top.
void DrawIcon(QPainter &p, const QByteArray &svg, const QRect &cell, int size, int scale) {
    // Render at device size first, like a high-DPI pixmap, then paint it 1:1.
    QImage img(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the icon is drawn over it.
    img.fill(Qt::transparent);
    QPainter ip(&img);
    QSvgRenderer(svg).render(&ip, QRectF(0, 0, img.width(), img.height()));
    ip.end();
    const QPoint at(cell.x() + (cell.width() - img.width()) / 2,
                    cell.y() + (cell.height() - kLabelPx - img.height()) / 2);
    p.drawImage(at, img);
}

} // namespace

// Has two modes: five arguments starting with --render convert one SVG, and a single argument
// names the sheet to write. Returns 0 when the image is saved, 1 when it is not and 2 for other
// arguments.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--render") {
        // Rasterises one SVG at SIZE x SIZE: how the skin PNGs are made from their sources.
        const int size = QByteArray(argv[4]).toInt();
        // A SIZE that is not a number reads as 0, which gives a null image; saving that fails and
        // the exit code is 1.
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(QString::fromLocal8Bit(argv[2])).render(&ip, QRectF(0, 0, size, size));
        ip.end();
        return img.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc != 2) {
        QTextStream(stderr)
            << "usage: iconsheet OUTPUT.png | iconsheet --render IN.svg OUT.png SIZE\n";
        return 2;
    }
    // The fonts must be registered before the text below is drawn, because QFont finds them by
    // family name.
    QFontDatabase::addApplicationFont(":/font/fn.ttf");
    QFontDatabase::addApplicationFont(":/font/fb.ttf");
    QFontDatabase::addApplicationFont(":/font/ft.ttf");

    QStringList names;
    QDirIterator it(":/img");
    while (it.hasNext())
        names << it.next();
    // Sorting gives the columns a fixed order. The loop below adds the icons in this same order,
    // so an index into names is also valid for icons until the volume variants follow.
    names.sort();

    QList<QPair<QString, QByteArray>> icons;
    for (const QString &name : names) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        // Drops the six characters of ":/img/" and a four-character extension: ":/img/volume.svg"
        // is labelled "volume".
        icons << qMakePair(name.mid(6).chopped(4), f.readAll());
    }
    // The volume icon as the volume control rewrites it.
    const QByteArray volume = icons.value(names.indexOf(":/img/volume.svg")).second;
    for (int level : {0, 25, 50, 75, 100}) {
        QString text = QString::fromUtf8(volume);
        // Level 25 gives 0.5 here and -0.5 below, level 75 gives 1.5 and 0.5; SVG clamps opacity
        // to 0 to 1, so one part fades in up to 50 and the other from 50 on. At level 0 this line
        // writes "opacity: 0;", which the next one turns into -1 as well, still invisible.
        text.replace("opacity: 1;", QString("opacity: %1;").arg(level * 0.02));
        text.replace("opacity: 0;", QString("opacity: %1;").arg((level - 50) * 0.02));
        icons << qMakePair(QString("vol %1").arg(level), text.toUtf8());
    }

    const QList<QColor> backgrounds = {QColor("#000"), QColor("#e7d131"), QColor("#f9f9ca"),
                                       QColor("#fff")};
    const QList<QPair<int, int>> sizes = {{16, 1}, {16, 2}, {24, 1}, {24, 2}};
    const int rows = backgrounds.size() * sizes.size();
    const int fontRows = 2;
    // The extra column holds the row headings. Four backgrounds by four sizes make 16 rows; with
    // two for fonts and two for the skin the sheet is 20 * 64 = 1280 px high.
    QImage sheet((icons.size() + 1) * kCellPx, (rows + fontRows + 2) * kCellPx,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor("#888"));
    QPainter p(&sheet);
    QFont small("lmfont");
    small.setPixelSize(9);
    p.setFont(small);

    int row = 0;
    for (const QColor &bg : backgrounds) {
        for (const auto &size : sizes) {
            const QRect head(0, row * kCellPx, kCellPx, kCellPx);
            p.fillRect(head, bg);
            // Keeps the text readable on each background: #e7d131 has a lightness of 140 and gets
            // black, #000 gets white.
            p.setPen(bg.lightness() > 128 ? Qt::black : Qt::white);
            p.drawText(head, Qt::AlignCenter,
                       QString("%1px\n@%2x").arg(size.first).arg(size.second));
            for (int i = 0; i < icons.size(); ++i) {
                const QRect cell((i + 1) * kCellPx, row * kCellPx, kCellPx, kCellPx);
                p.fillRect(cell, bg);
                DrawIcon(p, icons[i].second, cell, size.first, size.second);
                // The columns are the same in each row, so the names are written only once, at the
                // top.
                if (row == 0)
                    p.drawText(cell.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom,
                               icons[i].first);
            }
            ++row;
        }
    }

    // Icon glyphs of the bold font inline with text, and the three families.
    const QString glyphs = QString::fromUcs4(U"\uE000 \uE001 \uE002 \uE003 \uE004 ");
    // row is 16 after the loops, so this area starts at 1024 px, right below the icons.
    const QRect fontsArea(0, row * kCellPx, sheet.width(), fontRows * kCellPx);
    p.fillRect(fontsArea, Qt::white);
    p.setPen(QColor("#333"));
    QFont bold("lmfont", -1, QFont::Bold);
    bold.setPixelSize(15);
    p.setFont(bold);
    p.drawText(fontsArea.adjusted(10, 8, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               glyphs + QString::fromUtf8("گذرانده شده — Passed 15px"));
    bold.setPixelSize(30);
    p.setFont(bold);
    p.drawText(fontsArea.adjusted(10, 40, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               glyphs + QString::fromUtf8("حداقل درصد صحیح: 60 — 30px"));
    // These samples start 900 px from the left, beside the bold ones, so they show only when the
    // sheet has at least 15 columns (960 px).
    QFont regular("lmfont");
    regular.setPixelSize(20);
    p.setFont(regular);
    p.drawText(fontsArea.adjusted(900, 8, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8("lmfont regular: فهرست دوره‌ها Courses List"));
    QFont thin("Roboto", -1, QFont::Thin);
    thin.setPixelSize(30);
    p.setFont(thin);
    p.drawText(fontsArea.adjusted(900, 50, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               "Roboto thin 0123456789 1.5x");
    row += fontRows;

    // Fills the last two rows, 1152 to 1280 px, which the sheet's height reserves with its + 2.
    const QRect skinArea(0, row * kCellPx, sheet.width(), 2 * kCellPx);
    p.fillRect(skinArea, Qt::black);
    p.drawImage(QRect(10, skinArea.y() + 8, 110, 110), QImage(":/skin/logo"));
    // The icon is drawn at 32 px and again at 110 px to compare it small and large.
    p.drawImage(QRect(140, skinArea.y() + 40, 32, 32), QImage(":/skin/icon"));
    p.drawImage(QRect(200, skinArea.y() + 8, 110, 110), QImage(":/skin/icon"));
    p.end();
    return sheet.save(argv[1]) ? 0 : 1;
}
