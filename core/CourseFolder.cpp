/*
 * Turns a course's ids and picture names into files in its folder and tells what is stored there.
 * Media paths all come from MediaFileName, so the length, the completeness check and the removal
 * agree on one name per id and variant. Removal is driven by the course's documents: a file they
 * do not name stays. The object holds only the path, and each answer is read from disk anew.
 */
#include "core/CourseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kMediaExtension = QStringLiteral(".lumo");
const QString kLowSuffix = QStringLiteral("L");
const QString kDataFolder = QStringLiteral("data");
constexpr int kIdBytes = 12;

// Picture names of items and of the items nested in them, in document order.
void CollectPictures(const QJsonArray &items, QStringList *names) {
    for (const QJsonValue &value : items) {
        // A missing or mistyped name is added as an empty string; PictureNames drops those
        // afterwards.
        const QJsonObject item = value.toObject();
        *names << item.value(QLatin1String("img")).toString();
        for (const QJsonValue &name : item.value(QLatin1String("imgs")).toArray())
            *names << name.toString();
        CollectPictures(item.value(QLatin1String("items")).toArray(), names);
    }
}
} // namespace

QString CourseFolder::MediaFileName(const QByteArray &mid, Variant variant) {
    return QString::fromLatin1(mid.toHex()) + (variant == Variant::Low ? kLowSuffix : QString()) +
           kMediaExtension;
}

CourseFolder::Variant CourseFolder::ChooseVariant(bool vlow, qint64 lowSize) {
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

QList<QByteArray> CourseFolder::MediaIds(const QJsonArray &data) {
    QList<QByteArray> ids;
    for (const QJsonValue &value : data) {
        const QString text = value.toObject().value(QLatin1String("_id")).toString();
        // fromHex skips characters that are not hex digits, so the two sizes alone are not enough:
        // 23 digits and one "x" make 24 characters and still decode to 12 bytes, with a zero
        // half-byte in front. Turning the bytes back into text shows the difference.
        const QByteArray id = QByteArray::fromHex(text.toLatin1());
        // Only a whole id names a file: a shorter one could name another item's file.
        if (text.size() == 2 * kIdBytes && id.size() == kIdBytes &&
            id.toHex() == text.toLatin1().toLower() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QStringList CourseFolder::PictureNames(const QJsonObject &info, const QJsonArray &data) {
    QStringList names{info.value(QLatin1String("img")).toString()};
    CollectPictures(data, &names);
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

CourseFolder::CourseFolder(const QString &path) : m_path(path) {}

QString CourseFolder::MediaPath(const QByteArray &mid, Variant variant) const {
    return QDir(m_path).filePath(MediaFileName(mid, variant));
}

// An empty file gives 0 as well, so 0 does not tell whether a file exists; IsComplete asks that
// separately.
qint64 CourseFolder::StoredLength(const QByteArray &mid, Variant variant) const {
    const QFileInfo info(MediaPath(mid, variant));
    return info.isFile() ? info.size() : 0;
}

bool CourseFolder::IsComplete(const QByteArray &mid, Variant variant, qint64 size) const {
    // A missing file is never complete, even against a size of 0 from a faulty document.
    const QFileInfo info(MediaPath(mid, variant));
    return info.isFile() && info.size() >= size;
}

bool CourseFolder::RemoveMedia(const QByteArray &mid) const {
    // A file that was never there counts as gone, and a failure on one variant does not keep the
    // other from being tried.
    bool gone = true;
    for (Variant v : {Variant::Normal, Variant::Low}) {
        const QString path = MediaPath(mid, v);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            gone = false;
    }
    return gone;
}

bool CourseFolder::RemoveCourse(const QJsonObject &info, const QJsonArray &data) const {
    // An empty or relative path would name the program's working folder.
    if (m_path.isEmpty() || !QDir::isAbsolutePath(m_path))
        return false;
    bool gone = true;
    // RemoveMedia stands before gone in the && so that it still runs after an earlier failure.
    for (const QByteArray &id : MediaIds(data))
        gone = RemoveMedia(id) && gone;
    for (const QString &name : PictureNames(info, data)) {
        // A refused name gives an empty path and is passed over without counting as a failure.
        const QString path = PicturePath(name);
        if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
            gone = false;
    }
    // rmdir removes only an empty folder.
    QDir().rmdir(DataPath());
    // This must follow the removal of "data", which would keep the folder from being empty.
    // Neither rmdir affects the result.
    QDir().rmdir(m_path);
    return gone;
}

QString CourseFolder::DataPath() const {
    return QDir(m_path).filePath(kDataFolder);
}

QString CourseFolder::PicturePath(const QString &name) const {
    return IsSafePictureName(name) ? QDir(DataPath()).filePath(name) : QString();
}
