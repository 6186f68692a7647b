/*
 * Checks that MImage shows a picture file from its folder as a sharp square over a dimmed, blurred
 * copy, and hides itself when the name gives it no picture. The files are written once, before the
 * tests; each test then gets a fresh widget with the folder already set. The geometry is checked
 * through static functions alone, and the drawing by grabbing the widget and reading single
 * pixels.
 */
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "playback/MImage.h"

class tst_MImage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<MImage> m_image;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Left half red, right half blue: the sharp square shows both halves exactly.
        QImage picture(90, 90, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The temporary painter is destroyed at the end of this statement, so the painting is
        // finished before save() reads the picture.
        QPainter(&picture).fillRect(45, 0, 45, 90, Qt::blue);
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("cover.png"))));
        // The name ends like a picture's, so only the content can make loading fail. The file is
        // closed, and its text written out, when this function returns.
        QFile text(m_dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }

    void init() {
        m_image = std::make_unique<MImage>();
        m_image->SetFolder(QDir(m_dir.path()));
        m_image->resize(1000, 600);
    }

    void geometry_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("sharp");
        QTest::addColumn<QRect>("blur");
        // The sharp square is centred: (1000 - 400) / 2 = 300 and (600 - 400) / 2 = 100. The blur
        // is a square of the longer side, 1000, raised by (600 - 1000) / 2 = -200, with 16 more
        // pixels at the left and 32 more at the bottom.
        QTest::newRow("wide") << QSize(1000, 600) << QRect(300, 100, 400, 400)
                              << QRect(-16, -200, 1016, 1032);
        QTest::newRow("tall") << QSize(600, 1000) << QRect(100, 300, 400, 400)
                              << QRect(-216, 0, 1016, 1032);
        QTest::newRow("smallest area")
            << QSize(250, 197) << QRect(59, 32, 132, 132)
            << QRect(-4, -26, 254, 258); // (197 - 250) / 2 truncates to -26
    }
    void geometry() {
        QFETCH(QSize, size);
        QFETCH(QRect, sharp);
        QFETCH(QRect, blur);
        QCOMPARE(MImage::SharpRect(size), sharp);
        QCOMPARE(MImage::BlurRect(size), blur);
    }

    void drawsSharpSquareOverBlur() {
        m_image->Show(QStringLiteral("cover.png"));
        QVERIFY(m_image->isVisible());
        QImage const shot = m_image->grab().toImage();
        QColor const red(Qt::red), blue(Qt::blue);
        // At 1000 x 600 the square covers x 300 to 699 and y 100 to 499, with the colours meeting
        // at x = 500. The points lie one or two pixels inside its edges, so a small shift or a
        // soft edge fails.
        QCOMPARE(shot.pixelColor(302, 300), red);
        QCOMPARE(shot.pixelColor(697, 300), blue);
        QCOMPARE(shot.pixelColor(400, 101), red);
        QCOMPARE(shot.pixelColor(600, 498), blue);
        // Outside the square only the dimmed, blurred copy shows.
        for (QPoint p : {QPoint(297, 300), QPoint(703, 300), QPoint(400, 97), QPoint(600, 503)}) {
            QColor const c = shot.pixelColor(p);
            QVERIFY2(c != red && c != blue, qPrintable(c.name()));
            QVERIFY(c.red() > 0 || c.blue() > 0);
        }
    }

    void hidesWithoutPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty name") << QString();
        QTest::newRow("missing file") << "gone.png";
        QTest::newRow("not a picture") << "notes.png";
        // Both name a readable picture, but by a way out of the folder.
        QTest::newRow("parent folder") << "../" + QFileInfo(m_dir.path()).fileName() + "/cover.png";
        QTest::newRow("absolute path") << m_dir.filePath(QStringLiteral("cover.png"));
    }
    void hidesWithoutPicture() {
        QFETCH(QString, name);
        // A widget that was never shown counts as hidden too, so a good picture comes first and
        // the second Show must really hide it.
        m_image->Show(QStringLiteral("cover.png"));
        QVERIFY(m_image->isVisible());
        m_image->Show(name);
        QVERIFY(m_image->isHidden());
    }
};

KORVANE_TEST_MAIN(tst_MImage)
#include "tst_MImage.moc"
