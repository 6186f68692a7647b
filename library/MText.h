// Text viewer of the player area: a text item's name as a centred heading over its HTML, every
// picture centred in a paragraph of its own and shrunk to the viewer's width. Pictures load only
// from the course's picture folder. GUI thread only.
#pragma once

#include <QDir>
#include <QList>
#include <QTextBrowser>
#include <QTextImageFormat>

class WText;

class MText : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int kSideRoomPx = 42; // two document margins and the scroll bar
    static constexpr int kDocumentMargin = 20;
    static constexpr int kLineHeightPercent = 125;
    static constexpr int kPictureQuality = 100;
    // The picture's natural width: 0 until measured, -1 when it could not be read.
    static constexpr int kNaturalWidth = QTextFormat::UserProperty;

    explicit MText(QWidget *parent = nullptr);

    // Shows a text item: its name (shown as written) and its HTML body, whose pictures lie in
    // pictures (the course's data folder). A text row is shown with its name, body and the data
    // folder of its course.
    void Show(QString const &name, QString const &body, QDir const &pictures);
    void Show(WText const *text);

    // A line break right before a preformatted block or a picture is dropped: the block or the
    // picture's own paragraph already starts a line.
    static QString Rewrite(QString const &body);
    // The file of a picture named in a document: a plain file name inside folder, or an absolute
    // path right inside it. Empty for anything that would leave the folder or is not a file.
    static QString PicturePath(QDir const &folder, QUrl const &name);
    // The file's contents when PicturePath allows it; otherwise nothing.
    static QVariant Load(QDir const &folder, QUrl const &name);

    // Fits the pictures to the width; without an event only the pictures are fitted.
    void resizeEvent(QResizeEvent *event) override;

protected:
    // The wheel belongs to the page: it scrolls, and at either end it goes nowhere else, so it
    // never reaches the player area's volume.
    void wheelEvent(QWheelEvent *event) override;
    QVariant loadResource(int type, QUrl const &name) override;

private:
    struct Picture {
        int position;
        QTextImageFormat format;
    };
    // Every picture character of the document in order, read afresh: formats change and
    // identical neighbours merge into one fragment, so fragments are not kept.
    QList<Picture> Pictures() const;
    void Paragraphs();

    QDir m_folder;
};
