/*
 * Maps media ids and picture names to paths under one course folder and answers from the disk what
 * is stored there. Every media path goes through MediaFileName, so lookups, completeness checks
 * and removal agree on the name; nothing is cached between calls.
 */
#include "CourseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kMediaExtension = QStringLiteral(".lumo");
const QString kLowSuffix = QStringLiteral("L");
const QString kDataFolder = QStringLiteral("data");
} // namespace

QString CourseFolder::MediaFileName(const QByteArray &mid, Variant variant) {
    // Bytes 0A FF give "0aff.lumo", or "0affL.lumo" for Low; L is no hex digit, so the two
    // variants never share a name.
    return QString::fromLatin1(mid.toHex()) + (variant == Variant::Low ? kLowSuffix : QString()) +
           kMediaExtension;
}

CourseFolder::Variant CourseFolder::ChooseVariant(bool vlow, qint64 lowSize) {
    // A low size of 0 falls back to Normal even when vlow is set.
    return vlow && lowSize != 0 ? Variant::Low : Variant::Normal;
}

qint64 CourseFolder::VariantSize(Variant variant, qint64 normalSize, qint64 lowSize) {
    return variant == Variant::Low ? lowSize : normalSize;
}

bool CourseFolder::IsSafePictureName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && !QDir::isAbsolutePath(name);
}

CourseFolder::CourseFolder(const QString &path) : m_path(path) {}

QString CourseFolder::MediaPath(const QByteArray &mid, Variant variant) const {
    return QDir(m_path).filePath(MediaFileName(mid, variant));
}

qint64 CourseFolder::StoredLength(const QByteArray &mid, Variant variant) const {
    const QFileInfo info(MediaPath(mid, variant));
    // 0 means either a missing or an empty file.
    return info.isFile() ? info.size() : 0;
}

bool CourseFolder::IsComplete(const QByteArray &mid, Variant variant, qint64 size) const {
    // A missing file is never complete, even against a size of 0 from a faulty document.
    const QFileInfo info(MediaPath(mid, variant));
    // A longer file also counts as complete.
    return info.isFile() && info.size() >= size;
}

bool CourseFolder::RemoveMedia(const QByteArray &mid) const {
    bool gone = true;
    for (Variant v : {Variant::Normal, Variant::Low}) {
        const QString path = MediaPath(mid, v);
        // An absent variant counts as gone, and a failed removal doesn't stop the other's attempt.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            gone = false;
    }
    return gone;
}

QString CourseFolder::DataPath() const {
    return QDir(m_path).filePath(kDataFolder);
}

QString CourseFolder::PicturePath(const QString &name) const {
    // A refused name gives an empty path.
    return IsSafePictureName(name) ? QDir(DataPath()).filePath(name) : QString();
}
