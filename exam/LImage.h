// A question's picture: a label that keeps the picture's aspect ratio at any width.
// User-interface thread only.
#pragma once

#include <QDir>
#include <QLabel>

class LImage : public QLabel {
    Q_OBJECT
public:
    explicit LImage(QWidget *parent = nullptr);

    // The file of a picture named in a course document, inside folder; empty when the name is
    // not a plain file name or leads out of the folder (a link included), so a course document
    // can never make the screen read another file.
    static QString PicturePath(QDir const &folder, QString const &name);

    // Loads the picture; one that cannot be read leaves the label empty. Returns whether it
    // loaded.
    bool Load(QDir const &folder, QString const &name);

    int PictureWidth() const { return m_width; }
    int PictureHeight() const { return m_height; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_width = 0; // 0 until a picture is set
    int m_height = 0;
};
