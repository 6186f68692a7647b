// The player screen's labels of fixed size hold their longest texts in the interface fonts, in
// English and in Farsi, with the digits the labels really show: nothing is cut. Each label is
// painted as it paints itself and compared with its text painted freely in the same font.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "common/TestSupport.h"
#include "core/Startup.h"
#include "player/LTime.h"
#include "player/WFoot.h"
#include "player/WLogo.h"
#include "player/WRate.h"

namespace {

QLocale const kEnglish(QLocale::English, QLocale::UnitedStates);
// A Farsi system shows Persian digits, an Arabic one Arabic-Indic digits (the time label
// formats with its locale, the system's by default).
QLocale const kFarsi(QLocale::Persian, QLocale::Iran);
QLocale const kArabic(QLocale::Arabic, QLocale::Egypt);
QChar const kEllipsis(0x2026);

// Bounding box of the pixels where two renderings differ (or of the painted pixels of one).
QRect Ink(QImage const &with, QImage const &without) {
    QRect box;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage Render(QWidget *widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The ink of the label's text as the label paints it, inside the label's own rectangle.
QRect LabelInk(QLabel *label) {
    QString const text = label->text();
    QImage const with = Render(label);
    label->setText(QString());
    QImage const without = Render(label);
    label->setText(text);
    return Ink(with, without);
}

// The ink of the same text painted in the same font with room all around.
QRect FreeInk(QLabel *label) {
    QFontMetrics const metrics = label->fontMetrics();
    int const room = 2 * metrics.height();
    QImage image(metrics.horizontalAdvance(label->text()) + 2 * room, 3 * metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QImage const empty = image;
    {
        QPainter painter(&image);
        painter.setFont(label->font());
        painter.setPen(Qt::black);
        painter.drawText(room, room, label->text());
    }
    return Ink(image, empty);
}

// The label's text is neither wider than its contents nor clipped anywhere when painted.
void VerifyFits(QLabel *label) {
    int const advance = label->fontMetrics().horizontalAdvance(label->text());
    qInfo("%s: %d px text in a %d x %d px label", qPrintable(label->text()), advance,
          label->width(), label->height());
    QVERIFY2(advance <= label->contentsRect().width(),
             qPrintable(QString("%1 px in %2 px").arg(advance).arg(label->contentsRect().width())));
    QRect const drawn = LabelInk(label);
    QRect const free = FreeInk(label);
    QVERIFY(!free.isEmpty());
    // A pixel of rounding between the two paths; a cut loses more.
    QVERIFY2(qAbs(drawn.width() - free.width()) <= 1 && qAbs(drawn.height() - free.height()) <= 1,
             qPrintable(QString("painted %1 x %2, whole text %3 x %4")
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(free.width())
                            .arg(free.height())));
}

} // namespace

class tst_LabelFit : public QObject {
    Q_OBJECT

    std::unique_ptr<WFoot> m_foot;
    Chapters m_chapters;

private slots:
    void initTestCase() {
        Startup::SetIdentity();
        Startup::RegisterFonts();
        qApp->setStyleSheet(Startup::StyleSheet());
    }

    void init() {
        m_foot = std::make_unique<WFoot>();
        m_foot->setLayoutDirection(Qt::LeftToRight); // as the main window lays out the player
        m_foot->resize(800, 125);
        m_foot->show();
    }
    void cleanup() { m_foot.reset(); }

    void timeLabel_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("remaining");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("partWidth"); // whether the item's texts fit the 110 px
        QTest::newRow("en hour") << kEnglish << 3725 << 3600 << false << "1:00:00/1:02:05" << true;
        QTest::newRow("en hour remaining")
            << kEnglish << 3600 << 1 << true << "-0:59:59/1:00:00" << true;
        QTest::newRow("en minutes remaining")
            << kEnglish << 3599 << 1 << true << "-59:58/59:59" << true;
        QTest::newRow("en ten hours remaining")
            << kEnglish << 36000 << 1 << true << "-9:59:59/10:00:00" << false;
        QTest::newRow("fa hour") << kFarsi << 3725 << 3600 << false
                                 << QString::fromUtf8("۱:۰۰:۰۰/۱:۰۲:۰۵") << true;
        QTest::newRow("fa hour remaining")
            << kFarsi << 3600 << 1 << true << QString::fromUtf8("-۰:۵۹:۵۹/۱:۰۰:۰۰") << true;
        QTest::newRow("fa hour remaining, wide digits")
            << kFarsi << 12345 << 2 << true << QString::fromUtf8("-۳:۲۵:۴۳/۳:۲۵:۴۵") << false;
        QTest::newRow("fa ten hours remaining")
            << kFarsi << 36000 << 1 << true << QString::fromUtf8("-۹:۵۹:۵۹/۱۰:۰۰:۰۰") << false;
        QTest::newRow("ar hour remaining")
            << kArabic << 3600 << 1 << true << QString::fromUtf8("-٠:٥٩:٥٩/١:٠٠:٠٠") << true;
    }
    void timeLabel() {
        QFETCH(QLocale, locale);
        QFETCH(int, duration);
        QFETCH(int, position);
        QFETCH(bool, remaining);
        QFETCH(QString, text);
        QFETCH(bool, partWidth);
        LTime *time = m_foot->Time();
        time->setLocale(locale);
        m_foot->Load(QStringLiteral("Item"), duration, nullptr);
        if (remaining) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(time, &release);
        }
        m_foot->Playing(position);
        QCOMPARE(time->text(), text);
        QCOMPARE(time->height(), 18);
        // Never narrower than 110 px; wider only for an item whose texts need it.
        if (partWidth)
            QCOMPARE(time->width(), LTime::kWidthPx);
        else
            QVERIFY(time->width() > LTime::kWidthPx);
        VerifyFits(time);
    }

    // A shorter item after a long one gives the label its 110 px back.
    void timeLabelNarrowsAgain() {
        LTime *time = m_foot->Time();
        m_foot->Load(QStringLiteral("Long"), 36000, nullptr);
        QVERIFY(time->width() > LTime::kWidthPx);
        m_foot->Load(QStringLiteral("Short"), 3600, nullptr);
        QCOMPARE(time->width(), LTime::kWidthPx);
    }

    // The main window writes the tempo with "%01.1fx": Latin digits in every language.
    void rateLabel_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("0.5x") << 0;
        QTest::newRow("1.0x") << 5;
        QTest::newRow("2.8x") << 23;
        QTest::newRow("4.0x") << 35;
    }
    void rateLabel() {
        QFETCH(int, step);
        WRate rate;
        rate.show();
        QLabel *label = rate.Label();
        label->setText(QString::asprintf("%01.1fx", 0.5 + step / 10.0));
        QCOMPARE(label->text(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(label->size(), QSize(36, 16));
        QCOMPARE(label->font().weight(), int(QFont::Bold));
        QCOMPARE(label->contentsRect().width(), 36 - 2 * 3); // 3 px padding on each side
        VerifyFits(label);
    }

    void elision_data() {
        QTest::addColumn<bool>("chapter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        QString const english =
            QStringLiteral("Lesson 14: Painting a landscape at dusk with warm and cold colours");
        QString const farsi =
            QString::fromUtf8("درس چهاردهم: نقاشی یک منظره در غروب آفتاب با رنگ‌های گرم و سرد و "
                              "نور پس‌زمینه");
        QTest::newRow("en title") << false << english << true;
        QTest::newRow("en title short") << false << QStringLiteral("Lesson 4") << false;
        QTest::newRow("fa title") << false << farsi << true;
        QTest::newRow("fa title short") << false << QString::fromUtf8("درس چهارم") << false;
        QTest::newRow("en chapter") << true << english + english << true;
        QTest::newRow("fa chapter") << true << farsi + farsi << true;
    }
    void elision() {
        QFETCH(bool, chapter);
        QFETCH(QString, name);
        QFETCH(bool, elided);
        m_chapters = {{name, 0}};
        m_foot->Load(chapter ? QStringLiteral("Item") : name, 600, &m_chapters);
        m_foot->Playing(1);
        QApplication::processEvents(); // the layout gives the labels their widths
        QLabel *label = chapter ? m_foot->ChapterLabel() : m_foot->Title();
        QString const text = label->text();
        QCOMPARE(text.at(0), QChar(0x200F));
        QCOMPARE(text.endsWith(kEllipsis), elided);
        if (!elided)
            QCOMPARE(text.mid(1), name);
        QVERIFY(label->fontMetrics().horizontalAdvance(text) <= 300);
        VerifyFits(label);
    }

    // The application's name, 32 px bold in a label 32 px high.
    void logoName() {
        WLogo logo;
        logo.resize(600, 400);
        logo.show();
        QLabel *name = nullptr;
        for (QLabel *label : logo.findChildren<QLabel *>()) {
            if (label->text() == QCoreApplication::applicationName())
                name = label;
        }
        QVERIFY(name);
        QVERIFY(name->height() >= 32);
        VerifyFits(name);
    }
};

KORVANE_TEST_MAIN(tst_LabelFit)
#include "tst_LabelFit.moc"
