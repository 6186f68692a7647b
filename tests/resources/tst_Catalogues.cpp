// The embedded translation catalogues against the key table they are generated from
// (resources/translations/keys.tsv): every key present in every language, placeholders and
// markup kept, and the "direction" entry that decides the layout direction.
#include <QRegularExpression>
#include <QTranslator>

#include "common/TestSupport.h"

namespace {

// Each name is used twice: as a column title in keys.tsv and as the name of the catalogue under
// :/qm.
const QStringList kLanguages = {"English", "Farsi", "Kurdi", "Arabic"};
// A cell with this text says that the catalogue must have no entry for the key in that language.
const QString kLeftOut = "(none)";

struct Key {
    QString context;
    QString key;
    QMap<QString, QString> texts; // by language
};

// Lines that are empty or start with '#' are skipped, and the first line left is the header.
// Columns are found by title, so their order is free. A missing column gives index -1 and a short
// row an index past its end; value() turns both into an empty string. A file that cannot be opened
// gives an empty list.
QList<Key> ReadKeys() {
    QFile f(QStringLiteral(KORVANE_SOURCE_DIR) + "/resources/translations/keys.tsv");
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<Key> keys;
    QStringList header;
    while (!f.atEnd()) {
        // Cuts only the newline that readLine() keeps. Trimming would also eat trailing tabs, and
        // with them the empty cells at the end of a row.
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList cells = line.split('\t');
        if (header.isEmpty()) {
            header = cells;
            continue;
        }
        Key k;
        k.context = cells.value(header.indexOf("context"));
        k.key = cells.value(header.indexOf("key"));
        for (const QString &language : kLanguages)
            k.texts[language] = cells.value(header.indexOf(language));
        keys << k;
    }
    return keys;
}

// Sorted, because a translation may need another word order: "%2 of %1" and "%1 of %2" both give
// %1, %2. Repeats are kept, so a placeholder used twice must appear twice.
QStringList Placeholders(const QString &text) {
    QStringList found;
    auto it = QRegularExpression("%\\d").globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// Tags stay in text order and lose their attributes: "<b>x</b>" gives "<b" and "</b".
QStringList Tags(const QString &text) {
    QStringList found;
    auto it = QRegularExpression("</?\\w+").globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    return found;
}

} // namespace

class TestCatalogues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void direction_data();
    void direction();
    void everyKeyTranslated_data();
    void everyKeyTranslated();
    void englishSpelling_data();
    void englishSpelling();

private:
    // Filled once in initTestCase(); the translators are children of the test object, which
    // deletes them.
    QMap<QString, QTranslator *> m_translators;
};

void TestCatalogues::initTestCase() {
    for (const QString &language : kLanguages) {
        auto *translator = new QTranslator(this);
        // Loaded the way the entry point does; Qt's lookup falls back to the name without ending.
        QVERIFY2(translator->load(":/qm/" + language + ".qm"), qPrintable(language));
        // load() accepts more than one spelling of the name, so the entry without ending is
        // checked by itself.
        QVERIFY(QFile::exists(":/qm/" + language));
        m_translators[language] = translator;
    }
}

void TestCatalogues::direction_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("direction");
    QTest::newRow("English") << "English"
                             << "ltr";
    QTest::newRow("Farsi") << "Farsi"
                           << "rtl";
    QTest::newRow("Kurdi") << "Kurdi"
                           << "rtl";
    // No entry: the text stays "direction", which is not "ltr", so the layout is right to left.
    QTest::newRow("Arabic") << "Arabic"
                            << "direction";
}

void TestCatalogues::direction() {
    QFETCH(QString, language);
    QFETCH(QString, direction);
    QTranslator *translator = m_translators.value(language);
    QVERIFY(QCoreApplication::installTranslator(translator));
    // The application-wide lookup returns the source text when there is no entry, which is what
    // the Arabic row expects. A translator asked directly would return an empty string.
    const QString got = QCoreApplication::translate("QObject", "direction");
    // Removed before the comparison, because a failing QCOMPARE leaves the function and the
    // translator would stay installed for later rows.
    QCoreApplication::removeTranslator(translator);
    QCOMPARE(got, direction);
}

void TestCatalogues::everyKeyTranslated_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("english");
    const QList<Key> keys = ReadKeys();
    // Without this check an unreadable table would simply produce no rows.
    QVERIFY2(!keys.isEmpty(), "keys.tsv could not be read");
    for (const QString &language : kLanguages)
        for (const Key &k : keys)
            QTest::addRow("%s %s %s", qPrintable(language), qPrintable(k.context),
                          qPrintable(k.key))
                << language << k.context << k.key << k.texts.value(language)
                << k.texts.value("English");
}

void TestCatalogues::everyKeyTranslated() {
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(QString, english);
    // Asked directly, the translator returns an empty string for a missing entry, so a gap cannot
    // hide behind the key text.
    const QString got =
        m_translators.value(language)->translate(qPrintable(context), qPrintable(key));
    if (expected == kLeftOut) {
        QVERIFY2(got.isEmpty(), qPrintable(got));
        return;
    }
    QVERIFY2(!got.trimmed().isEmpty(),
             "not in the catalogue: run make_ts.py after editing keys.tsv");
    // Equality with the table cell also catches a catalogue built before the last edit of
    // keys.tsv.
    QCOMPARE(got, expected);
    // Callers fill the placeholders of the key and show the text as rich text.
    if (key != "direction") {
        // Placeholders are held against the key, but tags against the English text, as the key
        // itself need not carry the markup.
        QCOMPARE(Placeholders(got), Placeholders(key));
        QCOMPARE(Tags(got), Tags(english));
    }
}

// Misspellings a learner has met in the English texts stay out of the catalogue.
void TestCatalogues::englishSpelling_data() {
    QTest::addColumn<QString>("wrong");
    QTest::newRow("occured") << "occured";
    QTest::newRow("openning") << "openning";
}

void TestCatalogues::englishSpelling() {
    QFETCH(QString, wrong);
    for (const Key &k : ReadKeys()) {
        const QString got =
            m_translators.value("English")->translate(qPrintable(k.context), qPrintable(k.key));
        // Ignoring case also finds a misspelling at the start of a sentence, such as "Occured".
        QVERIFY2(!got.contains(wrong, Qt::CaseInsensitive),
                 qPrintable(k.context + " " + k.key + ": " + got));
    }
}

KORVANE_TEST_MAIN(TestCatalogues)
#include "tst_Catalogues.moc"
