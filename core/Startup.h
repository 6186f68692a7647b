// The steps of start-up that the entry point runs before the main window exists: identity,
// fonts, palette, style sheet, language choice, catalogue, and the fatal dialog. GUI thread.
#pragma once

#include <QString>
#include <QStringList>

class Configs;
class QTranslator;
class WDialog;

// Service request URL template: platform, build number and publisher identifier filled in.
extern const QString API;
// Provider web site host plus "/" and the two-letter language path; set once by the entry point.
extern QString domain;

class Startup {
public:
    // Also names the per-user data folder, so every program that opens the library uses it.
    static constexpr char kAppName[] = "Korvane";

    // Build number sent in service requests and compared with the service's version answer.
    static constexpr int kBuildNumber = 33; // last component of the version
    static QString ServiceApi();
    static QString Domain(const QString &language);

    // Application name and version, window icon.
    static void SetIdentity();
    // The interface and title fonts; a missing font file is skipped.
    static void RegisterFonts();
    // Disabled text without the embossed look.
    static void SetPalette();
    static QString StyleSheet();

    // The languages offered at first start, from the build settings.
    static QStringList Languages();
    // The first-run language dialog, not yet shown; the default entry (or the second) selected.
    static WDialog *LanguageDialog(const QStringList &languages, const QString &preferred);
    // Asks for the language when there is a choice and stores it in the record.
    static void ChooseLanguage(Configs *confs, const QStringList &languages,
                               const QString &preferred);

    // Loads the catalogue of a language into translator; false when there is none.
    static bool LoadCatalogue(QTranslator *translator, const QString &language);
    // Whether the installed catalogues lay the interface out left to right.
    static bool IsLeftToRight();

    // Shown when the database does not open; returns the dialog's result.
    static int Fatal();
};
