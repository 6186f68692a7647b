// Still-image screen of the player area: the item's or the course's picture, sharp in a centred
// square over a blurred, enlarged copy of itself. User-interface thread only.
#pragma once

#include <QDir>
#include <QFrame>
#include <QPixmap>

class MImage : public QFrame {
    Q_OBJECT
public:
    explicit MImage(QWidget *parent = nullptr);

    // Folder that image names are relative to (the course's data folder).
    void SetFolder(QDir const &folder) { m_folder = folder; }
    QDir Folder() const { return m_folder; }

    // Shows the picture name, a file right inside the folder; an empty or unsafe name (one that
    // would leave the folder) or an unreadable file hides the screen.
    void Show(QString const &name);

    // The centred square of the sharp picture in a widget of the given size.
    static QRect SharpRect(QSize const &size);
    // The rectangle of the blurred copy, slightly wider than the larger side.
    static QRect BlurRect(QSize const &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDir m_folder;
    QPixmap m_picture;
    QPixmap m_blurred;
};
