// Every text and icon colour of the application's style sheet, and the ones the download list sets
// itself, read against the background it is drawn on: text needs 4.5 : 1, icons and large text
// 3 : 1 (relative luminance as the web's accessibility guidelines define it). Disabled controls
// are left out: they are not meant to be read. The pane headers' icons are read from their
// pictures.
#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "core/Startup.h"
#include "downloads/DownloadStyle.h"
#include "player/WPane.h"

namespace {

constexpr double kText = 4.5;
constexpr double kIcon = 3.0;

// The declarations of the rule whose selector list holds `selector` exactly.
QString Block(const QString &sheet, const QString &selector, bool *found) {
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (const QString &one : m.captured(1).split(','))
            if (one.trimmed() == selector) {
                *found = true;
                return m.captured(2);
            }
    }
    *found = false;
    return QString();
}

QString Property(const QString &block, const QString &name) {
    for (const QString &declaration : block.split(';')) {
        const int colon = declaration.indexOf(':');
        if (colon > 0 && declaration.left(colon).trimmed() == name)
            return declaration.mid(colon + 1).trimmed();
    }
    return QString();
}

QColor Parse(const QString &value) {
    static const QRegularExpression rgba(
        QStringLiteral("^rgba\\(\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*([\\d.]+)(%?)\\s*\\)$"));
    const QRegularExpressionMatch m = rgba.match(value);
    if (!m.hasMatch())
        return QColor(value);
    const double alpha = m.captured(4).toDouble() / (m.captured(5).isEmpty() ? 1.0 : 100.0);
    return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                  qRound(alpha * 255));
}

// The one colour an icon's picture paints its shapes in; a translucent halo under them does not
// count. Invalid when the picture is missing or paints in more than one colour.
QColor IconColour(const QString &name) {
    QFile file(QStringLiteral(":/img/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QColor();
    static const QRegularExpression path(QStringLiteral("<path [^>]*>"));
    static const QRegularExpression paint(QStringLiteral("\\b(fill|stroke)=\"(#[0-9A-Fa-f]{6})\""));
    QSet<QString> colours;
    const QString svg = QString::fromUtf8(file.readAll());
    for (auto it = path.globalMatch(svg); it.hasNext();) {
        const QString element = it.next().captured(0);
        if (element.contains(QLatin1String("-opacity=")))
            continue;
        for (auto p = paint.globalMatch(element); p.hasNext();)
            colours.insert(p.next().captured(2).toUpper());
    }
    return colours.size() == 1 ? QColor(*colours.begin()) : QColor();
}

// "property@selector" alternatives separated by '|', the first that the sheets set wins, as the
// cascade would pick it. The selector "notice" is the download list's notice strip and "spinner"
// the colour its rows paint their spinner with; "svg@NAME" is the colour of the icon NAME.
QColor Resolve(const QString &reference) {
    for (const QString &alternative : reference.split('|')) {
        if (alternative.startsWith(QLatin1String("svg@")))
            return IconColour(alternative.mid(4));
        if (alternative == QLatin1String("spinner"))
            return QColor(QLatin1String(DownloadStyle::kSpinner));
        const QString property = alternative.section('@', 0, 0);
        const QString selector = alternative.section('@', 1);
        bool found = true;
        const QString block = selector == QLatin1String("notice")
                                  ? QString::fromLatin1(DownloadStyle::kNotice)
                                  : Block(Startup::StyleSheet(), selector, &found);
        QString value = found ? Property(block, property) : QString();
        // A border's colour is the last word of its shorthand ("1px solid #FFF").
        if (property.startsWith(QLatin1String("border")))
            value = value.section(' ', -1);
        if (!value.isEmpty())
            return Parse(value);
    }
    return QColor();
}

double Channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

// A translucent colour is seen mixed with what lies under it.
QColor Over(const QColor &top, const QColor &under) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a),
                            top.greenF() * a + under.greenF() * (1 - a),
                            top.blueF() * a + under.blueF() * (1 - a));
}

double Ratio(const QColor &a, const QColor &b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class tst_Contrast : public QObject {
    Q_OBJECT

private slots:
    void ratio_data();
    void ratio();
    void measure_data();
    void measure();
};

void tst_Contrast::ratio_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor("#e7d131") << QColor("#e7d131") << 1.0;
    QTest::newRow("grey on black") << QColor("#777") << QColor(Qt::black) << 4.69;
    QTest::newRow("half black over white") << QColor(0, 0, 0, 128) << QColor(Qt::white) << 4.0;
}

// The measure itself, against values worked by hand.
void tst_Contrast::ratio() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    QVERIFY(qAbs(Ratio(Over(a, b), b) - expected) < 0.01);
}

void tst_Contrast::measure_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background");
    QTest::addColumn<double>("least");

    const auto row = [](const char *name, const char *text, const char *background, double least) {
        QTest::newRow(name) << QString::fromLatin1(text) << QString::fromLatin1(background)
                            << least;
    };
    // The sidebar's own texts.
    row("label on sidebar", "color@QLabel", "background@WSide", kText);
    row("line edit on sidebar", "color@QLineEdit", "background@WSide", kText);
    row("section on sidebar", "color@#sect", "background@WSide", kText);
    row("name on sidebar", "color@#name", "background@WSide", kText);
    row("time on sidebar", "color@#time", "background@WSide", kText);
    row("description on sidebar", "color@#desc", "background@WSide", kText);
    row("publisher on sidebar", "color@#pub", "background@WSide", kText);
    row("size on sidebar", "color@#size", "background@WSide", kText);
    row("settings error on sidebar", "color@#error", "background@WSide", kText);
    // 17 px bold is under the 14 pt bold of large text.
    row("pane title on head", "color@#SHead QLabel", "background@#SHead", kText);
    row("search field on head", "color@#search QLineEdit|color@QLineEdit", "background@#SHead",
        kText);
    // The underline is all that shows where the search field is.
    row("search field underline on head", "border-bottom@#search QLineEdit", "background@#SHead",
        kIcon);
    row("focused search field underline on head", "border-bottom@#search QLineEdit::focus",
        "background@#SHead", kIcon);
    row("submit button", "color@#submit QLabel", "background@#submit", kText);
    row("reset button", "color@#reset", "background@#reset", kText);
    // Drop-down lists and the text viewer.
    row("list box", "color@QComboBox", "background@QComboBox", kText);
    row("list box popup", "color@QComboBox QAbstractItemView",
        "background@QComboBox QAbstractItemView", kText);
    row("list box popup selection", "selection-color@QComboBox QAbstractItemView",
        "selection-background-color@QComboBox QAbstractItemView", kText);
    row("text viewer", "color@QTextBrowser", "background@QTextBrowser", kText);
    // Dialogs.
    row("dialog head", "color@QDialog QLabel|color@QLabel", "background@QDialog > #head", kText);
    row("dialog text", "color@QDialog QLabel|color@QLabel", "background-color@QDialog", kText);
    row("dialog button", "color@QDialog > #btns QPushButton",
        "background@QDialog > #btns QPushButton", kText);
    row("dialog list", "color@QListWidget", "background-color@QDialog", kText);
    row("dialog list selection", "color@QListWidget:item:selected|color@QListWidget",
        "background@QListWidget:item:selected", kText);
    row("tooltip", "color@QToolTip", "background@QToolTip", kText);
    // Menus.
    row("menu label", "color@QMenu QLabel", "background-color@QMenu", kText);
    row("menu label hovered", "color@QMenu QLabel:hover|color@QMenu QLabel",
        "background@QMenu QLabel:hover", kText);
    row("menu item", "color@QMenu::item", "background-color@QMenu", kText);
    row("menu item selected", "color@QMenu::item:selected|color@QMenu::item",
        "background@QMenu::item:selected", kText);
    // The player's overlays and labels.
    row("player label", "color@#main QLabel", "background@Win", kText);
    row("error overlay button", "color@MError QPushButton", "background@MError QPushButton", kText);
    row("loading box button", "color@MLoad QPushButton", "background@MLoad QPushButton", kText);
    // Set by the download list itself.
    row("download notice", "color@notice|color@QLabel", "background@notice", kText);
    row("download spinner on sidebar", "spinner", "background@WSide", kIcon);
    // The buttons of the pane headers: back, search and its close, the course list's, the
    // settings' and the download list's.
    for (const char *name : {"a1l", "a1r", "search", "close", "help", "download", "setting",
                             "refresh", "play", "pause", "play_on", "pause_on"}) {
        const QString icon = WPane::HeadIcon(QLatin1String(name));
        QTest::newRow(qPrintable(QStringLiteral("%1 icon on head").arg(name)))
            << QStringLiteral("svg@") + icon << QStringLiteral("background@#SHead") << kIcon;
    }
}

void tst_Contrast::measure() {
    QFETCH(QString, text);
    QFETCH(QString, background);
    QFETCH(double, least);
    const QColor under = Resolve(background);
    const QColor over = Resolve(text);
    QVERIFY2(under.isValid() && under.alpha() == 255, qPrintable(background));
    QVERIFY2(over.isValid(), qPrintable(text));
    const double ratio = Ratio(Over(over, under), under);
    qInfo("%s on %s: %.2f : 1", qPrintable(over.name(QColor::HexArgb)), qPrintable(under.name()),
          ratio);
    QVERIFY2(ratio >= least,
             qPrintable(QStringLiteral("%1 : 1 is under %2 : 1").arg(ratio, 0, 'f', 2).arg(least)));
}

QTEST_MAIN(tst_Contrast)
#include "tst_Contrast.moc"
