/*
 * Loads a picture by its file name from a given folder and sets the label's height from its width,
 * so that the scaled picture keeps its shape.
 */
#include "exam/LImage.h"

#include <QFileInfo>
#include <QPixmap>
#include <QResizeEvent>

LImage::LImage(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("image"));
    setScaledContents(true);
    // Otherwise the pixmap's own size would be the smallest a layout gives the label.
    setMinimumSize(1, 1);
}

QString LImage::PicturePath(QDir const &folder, QString const &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return QString();
    QString const path = folder.absoluteFilePath(name);
    // Canonical paths have links resolved. The slash in the comparison below keeps a sibling such
    // as "course2" from matching "course".
    QString const real = QFileInfo(path).canonicalFilePath();
    QString const root = QFileInfo(folder.absolutePath()).canonicalFilePath();
    // A missing file has no canonical path and loads nothing anyway.
    if (real.isEmpty() || root.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return QString();
    return real;
}

bool LImage::Load(QDir const &folder, QString const &name) {
    QString const path = PicturePath(folder, name);
    QPixmap const picture = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (picture.isNull())
        return false;
    setPixmap(picture);
    m_width = picture.width();
    m_height = picture.height();
    return true;
}

void LImage::resizeEvent(QResizeEvent *event) {
    // An 800 by 400 picture at width 300 gets height 150; without a picture there is nothing to
    // divide by.
    if (m_width != 0)
        setFixedHeight(width() * m_height / m_width);
    QLabel::resizeEvent(event);
}

#include "moc_LImage.cpp"
