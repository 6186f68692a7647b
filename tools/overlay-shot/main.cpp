// Renders the player area with the error overlay or the text viewer, in a chosen language and
// with the application's style sheet, and saves it as a PNG (see README.md).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTranslator>

#include "core/Startup.h"
#include "errors/MError.h"
#include "library/MText.h"
#include "player/BButton.h"
#include "player/WLogo.h"
#include "player/WMain.h"

namespace {
// A picture for the text item: a few coloured bands with a caption.
bool Diagram(QString const &path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    image.fill(QColor(240, 244, 248));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor const colours[] = {QColor(52, 101, 164), QColor(78, 154, 6), QColor(204, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        // Bars grow by a sixth of the height: 40, 60 and 80 for a 120-pixel picture. At width 180
        // they start at 40, 85 and 130 and are 30 wide, so the last ends at 160, inside the edge.
        int const h = size.height() * (i + 2) / 6;
        p.fillRect(QRect(40 + i * size.width() / 4, size.height() - 30 - h, size.width() / 6, h),
                   colours[i]);
    }
    p.setPen(Qt::black);
    p.drawText(QRect(0, 6, size.width(), 24), Qt::AlignCenter, QStringLiteral("2000 x 700"));
    return image.save(path, "PNG");
}

// "/img" is a placeholder that main() replaces with the folder of the generated pictures, so file
// names here must match those saved there.
QString const kBody = QStringLiteral(
    "<p>Light falls off with the square of the distance. Moving a lamp twice as far away leaves "
    "a quarter of the light on the subject, which is why the background darkens so quickly."
    "<br/><img src='/img/falloff.png'></p>"
    "<p>Two small sketches, side by side:<br><img src='/img/a.png'><img src='/img/b.png'>"
    "and the text goes on after them in a paragraph of its own.</p>"
    "<pre>distance 1 m : 100 %\ndistance 2 m : 25 %</pre>"
    "<p>Read more on <a href='https://example.org/light'>the light page</a>.</p>");
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QStringList const args = app.arguments();
    // Only the output and language are required. The later arguments are read with value(), which
    // gives an empty string when one is absent, so a missing CODE or SUB becomes 0.
    if (args.size() < 3) {
        qWarning("usage: overlay-shot OUTPUT.png LANGUAGE [--text | CODE SUB [TEXT]]");
        return 2;
    }
    Startup::RegisterFonts();
    Startup::SetPalette();
    app.setStyleSheet(Startup::StyleSheet());
    QTranslator translator;
    if (!Startup::LoadCatalogue(&translator, args.at(2)))
        qWarning("overlay-shot: no catalogue for %s", qPrintable(args.at(2)));
    // Installed before the widgets are built, because a string translated during construction
    // keeps the language it was made with. A failed load only warns, and the shot is still taken.
    QCoreApplication::installTranslator(&translator);

    QWidget window; // the main window's black background, for this widget alone
    window.setObjectName(QStringLiteral("shot"));
    window.setStyleSheet(QStringLiteral("#shot {background: #000}"));
    window.resize(900, 560);
    auto *main = new WMain(&window);
    main->resize(window.size());
    main->Init();
    auto *text = new MText(main);
    main->SetTextScreen(text);
    auto *error = new MError(main);
    main->SetErrorScreen(error);
    window.show();
    main->HideAll();
    main->Logo()->hide();

    // Declared outside the branch because its destructor deletes the folder, and the pictures must
    // still be there when the window is painted for the grab.
    QTemporaryDir course;
    if (args.value(3) == QLatin1String("--text")) {
        QDir data(course.path());
        // cd() fails on a folder that doesn't exist, so it is created first.
        data.mkpath(QStringLiteral("data"));
        data.cd(QStringLiteral("data"));
        // At 2000 pixels this is wider than the 900-pixel window, which tests an oversized
        // picture; the two below take 360 pixels together.
        Diagram(data.filePath(QStringLiteral("falloff.png")), QSize(2000, 700));
        Diagram(data.filePath(QStringLiteral("a.png")), QSize(180, 120));
        Diagram(data.filePath(QStringLiteral("b.png")), QSize(180, 120));
        QString body = kBody;
        // Must come before Show(), which gets the finished text: "/img/a.png" turns into the
        // absolute path of a.png in the data folder.
        body.replace(QLatin1String("/img"), data.absolutePath());
        text->Show(QStringLiteral("Lesson 3: Light And Distance"), body, data);
        main->Side()->show();
    } else {
        error->Show(args.value(3).toInt(), args.value(4).toInt(), args.value(5));
    }
    main->Controls(true);
    // No event loop runs here, so pending layout and paint events are delivered by hand before the
    // grab.
    QCoreApplication::processEvents();
    if (!window.grab().save(args.at(1))) {
        qWarning("overlay-shot: cannot write %s", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
