/*
 * Checks the start-up steps one by one, from identity, style and fonts through language choice and
 * text direction to the fatal error dialog. ChooseLanguage() and Fatal() block in a modal dialog,
 * so their tests first set up WhenModal(), whose timer fires inside the dialog's event loop and
 * answers it. The language tests start from a removed data directory and close the database when
 * they end. Translators installed by the direction tests are held in m_translator and taken out by
 * cleanup(), so the other tests see untranslated keys.
 */
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

#include "BuildSettings.h"
#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"

namespace {

// Runs act on the application-modal dialog as soon as one is shown; the returned watcher may be
// deleted to stop waiting.
QTimer *WhenModal(const std::function<void(WDialog *)> &act) {
    // A timer is used because the code under test does not return while its dialog is open; its
    // ticks are delivered by the dialog's own event loop. The watcher must therefore be started
    // before the blocking call.
    QTimer *poll = new QTimer;
    poll->setInterval(5);
    // act is captured by value, so it outlives the argument it was passed as. What act itself
    // refers to must still exist when the dialog appears.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (WDialog *dialog = qobject_cast<WDialog *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, because act may process events and a further tick would
            // call it a second time for the same dialog.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
    return poll;
}

// Finds the button row by its object name and counts in layout order. The dialog must have that
// row and an item at the index; nothing is checked here.
QPushButton *ButtonAt(WDialog *dialog, int index) {
    return qobject_cast<QPushButton *>(
        dialog->findChild<QWidget *>("btns")->layout()->itemAt(index)->widget());
}

// A catalogue whose only entry is the layout direction.
class DirectionCatalogue : public QTranslator {
public:
    explicit DirectionCatalogue(const QString &direction) : m_direction(direction) {}
    // A QTranslator that has loaded no data calls itself empty; this one has an entry without
    // loading anything, so it must say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override {
        if (QByteArray(context) == "QObject" && QByteArray(source) == "direction")
            return m_direction;
        // A null string means "no entry here", and Qt then falls back to another translator or to
        // the key itself.
        return QString();
    }

private:
    QString m_direction;
};

} // namespace

// Start-up steps: identity, look, language choice, catalogue and direction, addresses, and the
// fatal dialog.
class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void styleSheet();
    void identityAndPalette();
    void fonts();
    void serviceApi();
    void domain_data();
    void domain();
    void languageDialog_data();
    void languageDialog();
    void chooseLanguage_data();
    void chooseLanguage();
    void singleLanguageAsksNothing();
    void direction_data();
    void direction();
    void directionFromCatalogue_data();
    void directionFromCatalogue();
    void fatal_data();
    void fatal();

private:
    // Kept as a member because an installed translator must stay alive until it is removed, also
    // when a test stops early at a failed check.
    std::unique_ptr<QTranslator> m_translator;
};

void tst_Startup::initTestCase() {
    // Set once for the whole run; identityAndPalette() checks the result.
    Startup::SetIdentity();
}

void tst_Startup::cleanup() {
    // Uninstalled before it is deleted, so the application does not hold a pointer to a dead
    // translator.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

void tst_Startup::styleSheet() {
    // The sheet is compared character by character, so a change to a rule, even to a space, has to
    // be repeated here. The pieces are joined with nothing between them; where one ends in the
    // middle of a rule, its trailing space is part of the text.
    const QString expected = QStringLiteral(
        "Win {background: #000; border: 0px}WSide {background: #f9f9ca}#SHead {background: "
        "#e7d131}#SHead QLabel {color: #595959; font-size: 17px; font-weight:bold}QToolTip "
        "{font-family: lmfont; font-size: 12px; background: #222; color: #FFF; padding: "
        "2px}QLabel, QPushButton, QCheckBox, QRadioButton {color: #666; font-family: lmfont; "
        "font-size: 14px; padding: 0; border: none; outline: none; margin: 0}QCheckBox::indicator "
        "{border: 2px solid #666; border-radius: 3px; background-color: #EEE; width: 10px; height: "
        "10px; margin-left: 2px}QCheckBox::indicator:checked {background-color: #e7d131}QGroupBox "
        "{border: 0; padding: 0; margin: 0}QRadioButton::indicator {border: 2px solid #666; "
        "border-radius: 7px; background-color: #FFF; width: 10px; height: "
        "10px}QRadioButton::indicator::checked {background-color: #e7d131}QLineEdit, QTextEdit, "
        "QTimeEdit {padding: 0px; font-family: lmfont; font-size: 14px; background: transparent; "
        "color: #666; border: 1px solid #777; border-radius: 3px;}QTimeEdit:focus, "
        "QLineEdit:focus, QTextEdit:focus {border: 1px solid #e7d131;}QTimeEdit::up-arrow {image: "
        "url(:/img/arw_up.png)}QTimeEdit::down-arrow {image: url(:/img/arw_down.png)}#search "
        "QLineEdit {border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid "
        "#595959; border-radius: 0; color: #595959; padding-bottom: 5px}#search QLineEdit::focus "
        "{border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #595959; "
        "border-radius: 0;}QComboBox {font-size: 14px; padding: 4px; border: 1px solid #999; "
        "background: #FFF; color: #444}QComboBox:disabled {background: #CCC; color: "
        "#777}QComboBox::drop-down {width: 28px; height: 28px; border: 0}QComboBox::down-arrow "
        "{image: url(:/img/arrow_b.svg); width: 12px; height: 12px}QComboBox QAbstractItemView "
        "{selection-background-color: #e7d131; selection-color: #595959; border: 1px solid #999; "
        "background: #FFF; color: #444}QComboBox QAbstractItemView QScrollBar {background: "
        "#FFF}QComboBox QAbstractItemView QScrollBar::handle {background: #888}QScrollArea "
        "{background: transparent}QScrollArea > QWidget > QWidget {background: "
        "transparent}QScrollBar:horizontal {height: 2px; margin: 0}QScrollBar:vertical {width: "
        "2px; margin: 0}QScrollBar::handle {background: #777}QScrollBar::add-line, "
        "QScrollBar::sub-line {border: 0; height: 0}QScrollBar::up-arrow, QScrollBar::down-arrow "
        "{border: 0; width: 0; height: 0}QScrollBar::add-page, QScrollBar::sub-page {background: "
        "none}QTextBrowser {background: #FFF; color: #000; border: 0; padding-top: "
        "10px}QTextBrowser:focus {border: 0}QTextBrowser QScrollBar::handle {background: "
        "#e7d131}QSlider {height: 12px}QSlider::groove:horizontal {background: #777; height: "
        "2px}QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; "
        "border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #f8f2d7, "
        "stop:1 #ead65d)}QSlider::handle:hover {width: 12px; height: 12px}QDialog "
        "{background-color: #222}QDialog > #head {padding: 7px; border-bottom: 1px solid #000; "
        "background: #222}QDialog > #btns {background: #000; padding-top: 1px;}QDialog > #btns "
        "QPushButton {color: #FFF; padding: 7px 0 10px; background: #222;}QDialog QLabel {color: "
        "#8a8a8a}QDialog > #btns "
        "QPushButton::disabled {color: #AAA}QListWidget {border: none; show-decoration-selected: "
        "0; outline: 0; font-family: lmfont; font-size: 15px; color: #FFF; background: "
        "transparent}QListWidget:item {border: none; outline: none; height: 35px; padding-left: "
        "7px}QListWidget:item:selected {background: #e7d131; color: #595959}QMenu "
        "{background-color: #222; "
        "padding: 1px}QMenu QFrame {background-color: #222}QMenu QLabel {color: #FFF; padding: 4px "
        "50px 6px 5px; font-family: lmfont}QMenu QLabel:hover {background: #e7d131; color: "
        "#595959}QMenu::item "
        "{color: #FFF; padding: 4px 50px 6px 5px; font-family: lmfont}QMenu::item:selected "
        "{background: #e7d131; color: #595959}QSizeGrip {image: url(:/img/grip.svg); width: 16px; "
        "height: "
        "16px}MError {background: rgba(0, 0, 0, 80%)}MError #Foot {border-radius: 5px; background: "
        "#DDD}MError #Btns {border-radius: 5px; background: #000}MError QPushButton {padding-top: "
        "3px; padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px}MLoad "
        "{background: rgba(0, 0, 0, 80%)}MLoad QPushButton {padding-top: 3px; padding-bottom: 5px; "
        "background: #DDD; color: #000; font-size: 13px; border-radius: 5px}#Body {background: "
        "#000}#submit {border-radius:5px; background: #000eaa}#submit QLabel {font-weight: bold; "
        "color: #FFF}#reset {background: #bb0047; font-weight: bold; color: #FFF; border-radius: "
        "5px; padding-top: 3px; padding-bottom: 6px; margin-top:15px}#error {color: #bb0047}#main "
        "QLabel {color: #FFF}#sect {border-bottom: 1px solid #777; font-size: 16px; "
        "font-weight:bold; margin-bottom: 5px; color: #333}#name {font-size: 14px; color: "
        "#333}#time {font-size: 11px; color: #666}#desc {font-size: 13px; color: #666}#course "
        "#name {font-size: 14px; font-weight: bold;}#pub {font-size: 13px; font-weight:bold; "
        "color: #666}#size {font-size: 13px; font-weight:bold; color: #666}WSegment > #head > "
        "#name {font-size: 15px; font-weight: bold}");
    QCOMPARE(Startup::StyleSheet(), expected);
}

void tst_Startup::identityAndPalette() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Korvane"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("5.3.3.33"));
    QVERIFY(QCoreApplication::organizationName().isEmpty());
    // The icon is required just when its resource is built in.
    if (QFile::exists(":/skin/icon"))
        QVERIFY(!QApplication::windowIcon().isNull());

    // The palette is compared before and after because only the Light colour of disabled widgets
    // should change, to fully transparent. The same role for active widgets and another role for
    // disabled ones stand for the rest that must stay.
    const QPalette before = QApplication::palette();
    Startup::SetPalette();
    const QPalette after = QApplication::palette();
    QCOMPARE(after.brush(QPalette::Disabled, QPalette::Light),
             QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    QCOMPARE(after.brush(QPalette::Active, QPalette::Light),
             before.brush(QPalette::Active, QPalette::Light));
    QCOMPARE(after.brush(QPalette::Disabled, QPalette::Text),
             before.brush(QPalette::Disabled, QPalette::Text));
}

// The font files come with the resources; whatever is there is registered under its family.
void tst_Startup::fonts() {
    Startup::RegisterFonts();
    const QStringList families = QFontDatabase().families();
    // The check depends on the resources of the build, so a build without the font skips it
    // instead of failing.
    if (!QFile::exists(":/font/fn.ttf"))
        QSKIP("the interface font is not among the resources of this build");
    // The style sheet asks for the font by this family name, so text falls back to another font if
    // the name differs.
    QVERIFY(families.contains("lmfont"));
    if (QFile::exists(":/font/ft.ttf"))
        QVERIFY(families.contains("Roboto"));
}

void tst_Startup::serviceApi() {
    // The first part is made a QString so that each + joins text.
    const QString expected = QString(BuildSettings::kServiceScheme) + "://" +
                             BuildSettings::kServiceHost +
                             "/?p=2&v=33&u=" + BuildSettings::kPublisherId;
    QCOMPARE(Startup::ServiceApi(), expected);
    QCOMPARE(API, expected);
    // A path is inserted before the question mark, so a second one would make that place
    // ambiguous.
    QCOMPARE(API.count('?'), 1); // callers put paths in front of it
}

void tst_Startup::domain_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");
    QTest::newRow("English") << "English"
                             << "/en";
    QTest::newRow("Farsi") << "Farsi"
                           << "/fa";
    QTest::newRow("Kurdi") << "Kurdi"
                           << "/ku";
    QTest::newRow("Arabic") << "Arabic"
                            << "/ar";
    // The path is the first two letters in lower case, as in "Farsi" to "/fa"; a name of one
    // letter gives just that letter.
    QTest::newRow("short") << "X"
                           << "/x";
}

void tst_Startup::domain() {
    QFETCH(QString, language);
    QFETCH(QString, path);
    QCOMPARE(Startup::Domain(language), BuildSettings::kWebHost + path);
}

void tst_Startup::languageDialog_data() {
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("selected");
    // The preferred name "fa" equals none of the entries, and row 1, "Farsi", is still expected to
    // be selected.
    QTest::newRow("shipped: no entry named fa") << QStringList{"English", "Farsi"} << "fa" << 1;
    QTest::newRow("default named") << QStringList{"English", "fa", "Kurdi"} << "fa" << 1;
    // With the preferred name first here and last in the next row, the selection is shown to
    // follow the name and not a fixed position.
    QTest::newRow("default first") << QStringList{"fa", "English"} << "fa" << 0;
    QTest::newRow("default last") << QStringList{"English", "Farsi", "Kurdi"} << "Kurdi" << 2;
}

void tst_Startup::languageDialog() {
    QFETCH(QStringList, languages);
    QFETCH(QString, preferred);
    QFETCH(int, selected);
    // The dialog has no parent that would delete it, so the caller owns it.
    std::unique_ptr<WDialog> dialog(Startup::LanguageDialog(languages, preferred));
    QVERIFY(!dialog->parent());
    QCOMPARE(dialog->Head()->text(), QStringLiteral("Korvane Language"));
    // The dialog is not shown in this test, so isVisible() would be false for the title in any
    // case; isHidden() tells whether it was hidden on purpose.
    QVERIFY(!dialog->Head()->isHidden());
    const QListWidget *list = qobject_cast<QListWidget *>(dialog->Body());
    QVERIFY(list);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, languages);
    QCOMPARE(list->currentRow(), selected);
    QCOMPARE(ButtonAt(dialog.get(), 0)->text(), QStringLiteral("Select"));
}

void tst_Startup::chooseLanguage_data() {
    QTest::addColumn<QString>("pick"); // empty: the dialog is closed without choosing
    QTest::addColumn<QString>("stored");
    QTest::newRow("English chosen") << "English"
                                    << "English";
    // Closing the dialog keeps the entry that was preselected, so a language is stored either way.
    QTest::newRow("closed without choice") << QString() << "Farsi";
}

// The first run with the shipped language list.
void tst_Startup::chooseLanguage() {
    QFETCH(QString, pick);
    QFETCH(QString, stored);
    // The expected names are those of one language list; with another list the data rows would not
    // apply.
    if (QString(BuildSettings::kLanguages) != "English&Farsi")
        QSKIP("this build offers other languages");
    QCOMPARE(Startup::Languages(), QStringList({"English", "Farsi"}));

    // Removes choices stored by earlier tests, so the language is empty as on a first start.
    QDir(Store::DataDir()).removeRecursively();
    QVERIFY(Store::Open());
    Store::Prepare();
    std::unique_ptr<Configs> confs(Configs::Load());
    QVERIFY(confs->plang.isEmpty());

    // A QPointer turns null when its dialog is deleted, which lets the test see that
    // ChooseLanguage() cleaned up.
    QPointer<WDialog> shown;
    // The captures are references to locals, which is fine because the lambda runs inside the
    // ChooseLanguage() call below, while they still exist.
    WhenModal([&](WDialog *dialog) {
        shown = dialog;
        QListWidget *list = qobject_cast<QListWidget *>(dialog->Body());
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Farsi"));
        if (pick.isEmpty()) {
            // Escape rejects the dialog, the same as closing it without the button.
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // The exact match keeps the pick from selecting an entry that merely contains the
            // text.
            list->setCurrentItem(list->findItems(pick, Qt::MatchExactly).value(0));
            ButtonAt(dialog, 0)->click();
        }
    });
    Startup::ChooseLanguage(confs.get(), Startup::Languages(), BuildSettings::kDefaultLanguage);
    QVERIFY(shown.isNull()); // asked, and gone
    QCOMPARE(confs->plang, stored);

    // Stored for the next start, which asks no more.
    confs.reset(Configs::Load());
    // Read from the database again, so this checks what was written and not the object in memory.
    QCOMPARE(confs->plang, stored);
    // The settings are released before the connection is closed and removed, so that the next test
    // can delete the data directory and open a new one.
    confs.reset();
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

void tst_Startup::singleLanguageAsksNothing() {
    QDir(Store::DataDir()).removeRecursively();
    QVERIFY(Store::Open());
    Store::Prepare();
    std::unique_ptr<Configs> confs(Configs::Load());
    bool asked = false;
    // Unlike in the other tests, the timer is owned here: no dialog is expected, and a watcher
    // left running would answer one in a later test.
    std::unique_ptr<QTimer> watcher(WhenModal([&asked](WDialog *dialog) {
        asked = true;
        // If a dialog does appear, rejecting it lets the call return, so the test fails on the
        // flag instead of hanging.
        dialog->reject();
    }));
    // The single language is taken although the preferred one, "fa", is not in the list.
    Startup::ChooseLanguage(confs.get(), {"Kurdi"}, "fa");
    QVERIFY(!asked);
    QCOMPARE(confs->plang, QStringLiteral("Kurdi"));
    confs.reset(Configs::Load());
    QCOMPARE(confs->plang, QStringLiteral("Kurdi"));
    confs.reset();
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

// The embedded catalogues: only English runs left to right; a language without a catalogue
// shows the keys and runs right to left.
void tst_Startup::direction_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    QTest::newRow("English") << "English" << true;
    QTest::newRow("Farsi") << "Farsi" << false;
    QTest::newRow("Kurdi") << "Kurdi" << false;
    QTest::newRow("Arabic") << "Arabic" << false;
    QTest::newRow("no catalogue") << "Klingon" << false;
}

void tst_Startup::direction() {
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    m_translator = std::make_unique<QTranslator>();
    const bool loaded = Startup::LoadCatalogue(m_translator.get(), language);
    // The result must agree with whether the catalogue is among the resources, so a build with
    // fewer catalogues still passes. English alone is required, since its left-to-right direction
    // comes from its catalogue.
    QCOMPARE(loaded, QFile::exists(":/qm/" + language));
    if (language == "English")
        QVERIFY(loaded);
    // Installed even when nothing was loaded: the lookup then gives back the key "direction",
    // which is not "ltr", and the layout runs right to left.
    QCoreApplication::installTranslator(m_translator.get());
    QCOMPARE(Startup::IsLeftToRight(), ltr);
}

void tst_Startup::directionFromCatalogue_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("ltr");
    QTest::newRow("ltr") << "ltr" << true;
    QTest::newRow("rtl") << "rtl" << false;
    // A null string counts as no translation, so the key comes back as it does without a
    // catalogue.
    QTest::newRow("untranslated") << QString() << false;
    // The comparison is case-sensitive: just the exact text "ltr" switches to left to right.
    QTest::newRow("other case") << "LTR" << false;
}

void tst_Startup::directionFromCatalogue() {
    QFETCH(QString, direction);
    QFETCH(bool, ltr);
    m_translator = std::make_unique<DirectionCatalogue>(direction);
    QCoreApplication::installTranslator(m_translator.get());
    QCOMPARE(Startup::IsLeftToRight(), ltr);
}

void tst_Startup::fatal_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Close APP") << true;
    QTest::newRow("Escape") << false;
}

void tst_Startup::fatal() {
    QFETCH(bool, byButton);
    QPointer<WDialog> shown;
    // Set up before Fatal(), which does not return until the dialog is closed. The lambda checks
    // the dialog while it is open and then closes it in the way the data row asks for.
    WhenModal([&](WDialog *dialog) {
        shown = dialog;
        QVERIFY(!dialog->parent());
        // The dialog has no title, so the head widget must be hidden and not merely empty.
        QVERIFY(dialog->Head()->isHidden());
        const QLabel *label = qobject_cast<QLabel *>(dialog->Body());
        QVERIFY(label);
        // No catalogue is installed yet: the keys show.
        QCOMPARE(label->text(), QStringLiteral("<div><div>DbErr.</div></div>"));
        // One button alone, because there is nothing to choose: the application cannot go on.
        QCOMPARE(dialog->findChild<QWidget *>("btns")->layout()->count(), 1);
        QCOMPARE(ButtonAt(dialog, 0)->text(), QStringLiteral("Close APP"));
        if (byButton)
            ButtonAt(dialog, 0)->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // The button and Escape must give the same result, so the caller need not tell them apart.
    QCOMPARE(Startup::Fatal(), int(QDialog::Rejected));
    QVERIFY(shown.isNull());
}

KORVANE_TEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
