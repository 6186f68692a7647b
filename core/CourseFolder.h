// A course's storage folder: media file names and variants, completeness of a stored file, and
// the "data" picture folder. Plain values and file checks, usable from any thread.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class CourseFolder {
public:
    enum class Variant { Normal, Low };

    // Lower-case hexadecimal mid, "L" for the low-complexity variant, ".lumo".
    static QString MediaFileName(const QByteArray &mid, Variant variant);
    // Low when the setting vlow is on and the item has a low-complexity file (its size is not 0).
    static Variant ChooseVariant(bool vlow, qint64 lowSize);
    // The entry of the item's size pair that belongs to the variant.
    static qint64 VariantSize(Variant variant, qint64 normalSize, qint64 lowSize);
    // A picture name names a file directly inside "data": no separators, no "." or "..".
    static bool IsSafePictureName(const QString &name);
    // What a course's documents place in its folder: the ids of its items (each 12 bytes, from
    // an `_id` of 24 hex digits) and the picture names of the info document and of the items,
    // their questions and chapters included (`img`, `imgs`), each once, as written.
    static QList<QByteArray> MediaIds(const QJsonArray &data);
    static QStringList PictureNames(const QJsonObject &info, const QJsonArray &data);

    explicit CourseFolder(const QString &path);
    const QString &Path() const { return m_path; }

    QString MediaPath(const QByteArray &mid, Variant variant) const;
    // Bytes stored for the variant; 0 when there is no file.
    qint64 StoredLength(const QByteArray &mid, Variant variant) const;
    // The file exists and holds at least size bytes; a shorter one is continued from its end.
    bool IsComplete(const QByteArray &mid, Variant variant, qint64 size) const;
    // Removes both variants' files; true when neither is left afterwards.
    bool RemoveMedia(const QByteArray &mid) const;

    // Removes what the course's documents own here (both variants of every item's media file and
    // its pictures in "data"), then "data" and the folder itself only when they are left
    // empty: the folder may be shared with anything else. True when none of those files is
    // left.
    bool RemoveCourse(const QJsonObject &info, const QJsonArray &data) const;

    QString DataPath() const;
    // Where a picture of the course document lies; empty for a name that IsSafePictureName
    // refuses, so outside input never picks a path beyond the folder.
    QString PicturePath(const QString &name) const;

private:
    QString m_path;
};
