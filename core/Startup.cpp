/*
 * Supplies the separate steps of start-up: addresses, application identity, fonts, palette, style
 * sheet, language choice and the fatal error message. The functions mostly act on Qt's
 * application-wide settings, so the order in which the caller runs them matters. The identity
 * comes before the language dialog, whose heading shows the application name, and a translator
 * must be installed before IsLeftToRight and Fatal can use its texts. Both dialogs run their own
 * event loop through exec, so they work before the application's main loop has started.
 */
#include "core/Startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QTranslator>

#include "BuildSettings.h"
#include "core/Configs.h"
#include "core/ServiceHosts.h"
#include "core/WDialog.h"

namespace {

const char *const kAppVersion = "5.3.3.33";
// Sent to the service as the parameter p of the address that ServiceApi builds.
const int kPlatformCode = 2;

// Colours of the style sheet.
const char *const kSidebar = "#f9f9ca";
// Used for the head of the side bar and also for focus borders, checked boxes and selected rows.
// Text drawn on it takes kOnAccent, so a change here means checking that the two still contrast.
const char *const kAccent = "#e7d131";
const char *const kText = "#666";
const char *const kHeading = "#333";
const char *const kSubmit = "#000eaa";
// Fills the #reset button and colours the #error text.
const char *const kAlert = "#bb0047";
// The two ends of the slider handle's gradient, which runs from the light one at the top left to
// the dark one at the bottom right.
const char *const kHandleLight = "#f8f2d7";
const char *const kHandleDark = "#ead65d";
// Text on the accent: white is unreadable there, so the darkest step of the same grey that is.
const char *const kOnAccent = "#595959";
// The interface grey, lightened until it reads on the dialogs' near-black.
const char *const kDialogText = "#8a8a8a";

// One stretch of the style sheet together with the colour that directly follows it.
struct Piece {
    const char *text;
    const char *colour; // follows the text; none after the last piece
};

// Each text stops where a colour value belongs, and the next one starts with whatever closes that
// value: "...WSide {background: ", then "#f9f9ca", then "}#SHead {background: ". A piece added or
// removed in the middle must therefore keep the braces and semicolons of its neighbours matched.
// The order of the rules counts as well, because of two rules with equal specificity the later one
// wins.
const Piece kStyleSheet[] = {
    {"Win {background: #000; border: 0px}WSide {background: ", kSidebar},
    {"}#SHead {background: ", kAccent},
    {"}#SHead QLabel {color: ", kOnAccent},
    {"; font-size: 17px; font-weight:bold}QToolTip {font-family: "
     "lmfont; font-size: 12px; background: #222; color: #FFF; padding: 2px}QLabel, "
     "QPushButton, QCheckBox, QRadioButton {color: ",
     kText},
    {"; font-family: lmfont; font-size: 14px; padding: 0; border: none; outline: none; margin: "
     "0}QCheckBox::indicator {border: 2px solid ",
     kText},
    {"; border-radius: 3px; background-color: #EEE; width: 10px; height: 10px; margin-left: "
     "2px}QCheckBox::indicator:checked {background-color: ",
     kAccent},
    {"}QGroupBox {border: 0; padding: 0; margin: 0}QRadioButton::indicator {border: 2px solid ",
     kText},
    {"; border-radius: 7px; background-color: #FFF; width: 10px; height: "
     "10px}QRadioButton::indicator::checked {background-color: ",
     kAccent},
    {"}QLineEdit, QTextEdit, QTimeEdit {padding: 0px; font-family: lmfont; font-size: 14px; "
     "background: transparent; color: ",
     kText},
    {"; border: 1px solid #777; border-radius: 3px;}QTimeEdit:focus, QLineEdit:focus, "
     "QTextEdit:focus {border: 1px solid ",
     kAccent},
    {";}QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}QTimeEdit::down-arrow {image: "
     "url(:/img/arw_down.png)}#search QLineEdit {border-top: 0; border-right: 0; border-left: "
     "0px; border-bottom: 1px solid ",
     kOnAccent},
    {"; border-radius: 0; color: ", kOnAccent},
    {"; padding-bottom: 5px}#search QLineEdit::focus {border-top: 0; border-right: 0; "
     "border-left: 0px; border-bottom: 1px solid ",
     kOnAccent},
    {"; border-radius: 0;}QComboBox {font-size: 14px; padding: "
     "4px; border: 1px solid #999; background: #FFF; color: #444}QComboBox:disabled "
     "{background: #CCC; color: #777}QComboBox::drop-down {width: 28px; height: 28px; border: "
     "0}QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: "
     "12px}QComboBox QAbstractItemView {selection-background-color: ",
     kAccent},
    {"; selection-color: ", kOnAccent},
    {"; border: 1px solid #999; background: #FFF; color: #444}QComboBox "
     "QAbstractItemView QScrollBar {background: #FFF}QComboBox QAbstractItemView "
     "QScrollBar::handle {background: #888}QScrollArea {background: transparent}QScrollArea > "
     "QWidget > QWidget {background: transparent}QScrollBar:horizontal {height: 2px; margin: "
     "0}QScrollBar:vertical {width: 2px; margin: 0}QScrollBar::handle {background: "
     "#777}QScrollBar::add-line, QScrollBar::sub-line {border: 0; height: "
     "0}QScrollBar::up-arrow, QScrollBar::down-arrow {border: 0; width: 0; height: "
     "0}QScrollBar::add-page, QScrollBar::sub-page {background: none}QTextBrowser {background: "
     "#FFF; color: #000; border: 0; padding-top: 10px}QTextBrowser:focus {border: "
     "0}QTextBrowser QScrollBar::handle {background: ",
     kAccent},
    {"}QSlider {height: 12px}QSlider::groove:horizontal {background: #777; height: "
     "2px}QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; "
     "border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ",
     kHandleLight},
    {", stop:1 ", kHandleDark},
    {")}QSlider::handle:hover {width: 12px; height: 12px}QDialog {background-color: "
     "#222}QDialog > #head {padding: 7px; border-bottom: 1px solid #000; background: "
     "#222}QDialog > #btns {background: #000; padding-top: 1px;}QDialog > #btns QPushButton "
     "{color: #FFF; padding: 7px 0 10px; background: #222;}QDialog QLabel {color: ",
     kDialogText},
    {"}QDialog > #btns "
     "QPushButton::disabled {color: #AAA}QListWidget {border: none; show-decoration-selected: "
     "0; outline: 0; font-family: lmfont; font-size: 15px; color: #FFF; background: "
     "transparent}QListWidget:item {border: none; outline: none; height: 35px; padding-left: "
     "7px}QListWidget:item:selected {background: ",
     kAccent},
    {"; color: ", kOnAccent},
    {"}QMenu {background-color: #222; padding: 1px}QMenu QFrame {background-color: #222}QMenu "
     "QLabel {color: #FFF; padding: 4px 50px 6px 5px; font-family: lmfont}QMenu QLabel:hover "
     "{background: ",
     kAccent},
    {"; color: ", kOnAccent},
    {"}QMenu::item {color: #FFF; padding: 4px 50px 6px 5px; font-family: "
     "lmfont}QMenu::item:selected {background: ",
     kAccent},
    {"; color: ", kOnAccent},
    {"}QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: 16px}MError {background: "
     "rgba(0, 0, 0, 80%)}MError #Foot {border-radius: 5px; background: #DDD}MError #Btns "
     "{border-radius: 5px; background: #000}MError QPushButton {padding-top: 3px; "
     "padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px}MLoad {background: "
     "rgba(0, 0, 0, 80%)}MLoad QPushButton {padding-top: 3px; padding-bottom: 5px; background: "
     "#DDD; color: #000; font-size: 13px; border-radius: 5px}#Body {background: #000}#submit "
     "{border-radius:5px; background: ",
     kSubmit},
    {"}#submit QLabel {font-weight: bold; color: #FFF}#reset {background: ", kAlert},
    {"; font-weight: bold; color: #FFF; border-radius: 5px; padding-top: 3px; padding-bottom: "
     "6px; margin-top:15px}#error {color: ",
     kAlert},
    {"}#main QLabel {color: #FFF}#sect {border-bottom: 1px solid #777; font-size: 16px; "
     "font-weight:bold; margin-bottom: 5px; color: ",
     kHeading},
    {"}#name {font-size: 14px; color: ", kHeading},
    {"}#time {font-size: 11px; color: ", kText},
    {"}#desc {font-size: 13px; color: ", kText},
    {"}#course #name {font-size: 14px; font-weight: bold;}#pub {font-size: 13px; "
     "font-weight:bold; color: ",
     kText},
    {"}#size {font-size: 13px; font-weight:bold; color: ", kText},
    {"}WSegment > #head > #name {font-size: 15px; font-weight: bold}", nullptr},
};

} // namespace

// Built during static initialisation, when no application object exists yet, so ServiceApi must
// not depend on one. An environment override has to be set before the process starts; a later
// change does not reach this string.
const QString API = Startup::ServiceApi();
QString domain;

QString Startup::ServiceApi() {
    // The first arg call fills %1 and %2 together, and each later call fills the lowest number
    // still left. The calls must therefore stay in the order of %3, %4 and %5.
    return QStringLiteral("%1://%2/?p=%3&v=%4&u=%5")
        .arg(QLatin1String(BuildSettings::kServiceScheme), ServiceHosts::Service())
        .arg(kPlatformCode)
        .arg(Startup::kBuildNumber)
        .arg(BuildSettings::kPublisherId);
}

QString Startup::Domain(const QString &language) {
    // Only the first two letters count, in lower case: "English" gives the host followed by "/en".
    // An empty language leaves the address ending in "/".
    return QString(BuildSettings::kWebHost) + "/" + language.left(2).toLower();
}

void Startup::SetIdentity() {
    QCoreApplication::setApplicationName(QLatin1String(kAppName));
    // The application name set just above also goes into the per-application folders that
    // QStandardPaths reports, so the identity should be set before such a path is asked for.
    QCoreApplication::setApplicationVersion(kAppVersion);
    // Lets the desktop match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QLatin1String(BuildSettings::kAppId));
    QApplication::setWindowIcon(QIcon(":/skin/icon"));
}

void Startup::RegisterFonts() {
    // The fonts come from the program's resources and need the application object. The result is
    // not checked: if one fails to load, Qt substitutes another font for the text that wanted it.
    for (const char *font : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"})
        QFontDatabase::addApplicationFont(font);
}

void Startup::SetPalette() {
    // Starts from the current palette so that only this one role of the disabled group changes; an
    // alpha of 0 makes it fully transparent.
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(0, 0, 0, 0)));
    QApplication::setPalette(palette);
}

QString Startup::StyleSheet() {
    QString sheet;
    for (const Piece &piece : kStyleSheet) {
        sheet += QLatin1String(piece.text);
        if (piece.colour)
            sheet += QLatin1String(piece.colour);
    }
    return sheet;
}

QStringList Startup::Languages() {
    // Keeping empty parts means that an empty setting still gives one entry, an empty name, and
    // ChooseLanguage then passes it on without showing a dialog.
    return QString(BuildSettings::kLanguages).split('&', Qt::KeepEmptyParts);
}

// Needs at least two languages, since row 1 is the fallback and must exist. The dialog has no
// parent, so the caller has to delete it.
WDialog *Startup::LanguageDialog(const QStringList &languages, const QString &preferred) {
    WDialog *dialog = new WDialog(nullptr);
    dialog->Head()->setText(QCoreApplication::applicationName() + " Language");
    dialog->Head()->show();
    QListWidget *list = new QListWidget;
    list->addItems(languages);
    dialog->SetBody(list);
    const int preferredRow = languages.indexOf(preferred);
    // indexOf gives -1 for an unknown name, while row 0 is a valid match, hence the test for >= 0.
    // With the languages A, B and C, a preferred C selects row 2 and a preferred X selects row 1,
    // which is B.
    list->setCurrentRow(preferredRow >= 0 ? preferredRow : 1);
    // Not translated: no catalogue is loaded before the language is known.
    dialog->Button("Select", [dialog] { dialog->setResult(1); });
    return dialog;
}

void Startup::ChooseLanguage(Configs *confs, const QStringList &languages,
                             const QString &preferred) {
    // With one language there is nothing to ask. value(0) gives an empty name for an empty list,
    // where indexing would be out of range.
    if (languages.size() <= 1) {
        confs->Lang(languages.value(0));
        return;
    }
    WDialog *dialog = LanguageDialog(languages, preferred);
    // The dialog may be deleted before exec returns (its button deletes it later), so the
    // selection is followed while it runs. Closing it without choosing keeps the selection.
    QListWidget *list = static_cast<QListWidget *>(dialog->Body());
    // Read before the connection is made because the row was selected inside LanguageDialog: that
    // change has already been signalled, and pressing the button without touching the list sends
    // no other.
    QString choice = list->currentItem()->text();
    // The handler writes to the local variable by reference, so the list must not outlive this
    // function; the delete below sees to that. Using the list as context ends the connection with
    // it.
    QObject::connect(list, &QListWidget::currentTextChanged, list,
                     [&choice](const QString &text) { choice = text; });
    QPointer<WDialog> guard(dialog);
    guard->exec();
    // The guard turns null once the dialog is gone, and deleting null does nothing, so this covers
    // both ways of closing it.
    delete guard.data();
    confs->Lang(choice);
}

bool Startup::LoadCatalogue(QTranslator *translator, const QString &language) {
    // Only loads the catalogue, whose file name is the language exactly as given. Installing the
    // translator is left to the caller, and false means that the file was not found or could not
    // be read.
    return translator->load(":/qm/" + language + ".qm");
}

bool Startup::IsLeftToRight() {
    // The catalogue translates the word "direction" into the layout direction. Without an
    // installed translator, translate returns the source text itself, which is not "ltr", so the
    // answer is then false.
    return QCoreApplication::translate("QObject", "direction") == QLatin1String("ltr");
}

// Shows the message and blocks until the dialog is closed, then hands the dialog's result back; it
// does not end the program itself. If no catalogue is installed, the source texts are shown as
// they stand.
int Startup::Fatal() {
    WDialog *dialog = new WDialog(nullptr);
    dialog->Button(QCoreApplication::translate("QObject", "Close APP"));
    dialog->Message("<div>" + QCoreApplication::translate("QObject", "DbErr.") + "</div>", false);
    QPointer<WDialog> guard(dialog);
    const int result = guard->exec();
    delete guard.data(); // still there when the dialog was closed without its button
    return result;
}
