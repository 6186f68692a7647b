/*
 * Turns a JSON import file into a Bundle and a list of problems, where an empty list means the
 * bundle is usable. Read() deals with the file and the JSON syntax and stops at the first failure;
 * Check() then runs a Checker over the object and gathers the problems of all keys, so they can be
 * mended in one go. The identifiers, the path and the page are stored only after passing their
 * checks, but info and data are stored before their contents are examined, so a bundle with
 * reported problems must not be used. Folders are compared in the canonical form that Resolved()
 * gives.
 */
#include "tools/korvane-import/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>

#include "core/CourseFolder.h"
#include "core/Store.h"

namespace {

// Check() reports a key outside this list as unknown. Listing a key does not make it required or
// read it: that takes a call of its own in Check().
const QStringList kKeys = {"lid", "cid", "path", "info", "data", "learner", "page"};
// Identifiers are 12 bytes everywhere: upload records join lid and cid with no length, media
// files and resume positions are named by an item's id.
constexpr int kIdBytes = 12;
// Item types that make a row; their `_id` names files, positions and exams.
const QStringList kRowTypes = {"vid", "aud", "txt", "dls", "exm"};

// Accepts ASCII digits and letters only. QByteArray::fromHex() silently skips other characters, so
// they have to be caught before it is called.
bool IsHexDigit(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// The nearest existing folder made canonical, with the rest of the path after it.
QString Bundle::Resolved(const QString &path) {
    // Collects the missing end of the path. With only /a existing, /a/b/c leaves "c" and then
    // "b/c" here, and the result is the canonical form of /a followed by /b/c.
    QString rest;
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        // The top of a path is its own parent; without this test the loop would not end when even
        // that does not exist.
        if (parent == folder)
            break;
        rest = QFileInfo(folder).fileName() + (rest.isEmpty() ? QString() : "/" + rest);
        folder = parent;
    }
    // Follows symbolic links, so a link to a folder and the folder itself compare as equal. It
    // yields an empty string for a path that does not exist, hence the climb above and the
    // fallback below.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString base = canonical.isEmpty() ? folder : canonical;
    return QDir::cleanPath(rest.isEmpty() ? base : base + "/" + rest);
}

namespace {

// True when folder is inner or holds it at any depth.
bool IsSameOrAncestor(const QString &folder, const QString &inner) {
    // The slash makes the comparison stop at whole names: /a/lib is not an ancestor of /a/library.
    // A root already ends in a slash and must not get a second one.
    return inner == folder || inner.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// The article is part of each name because the names are put straight into "must be %1, not %2".
QString TypeName(QJsonValue::Type type) {
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// Runs the checks on one object and collects their messages in the order they are called. It holds
// references to the file name and the object, so both must outlive it.
struct Checker {
    const QString &file;
    const QJsonObject &object;
    QStringList problems;

    // The three values go into a single arg() call, so a percent sign in a key or text is not
    // taken for a place marker.
    void Problem(const QString &key, const QString &text) {
        problems << QStringLiteral("%1: %2: %3").arg(file, key, text);
    }

    // The value of a key when it is present and of the wanted type; reports it otherwise.
    bool Typed(const QString &key, QJsonValue::Type type, QJsonValue *value) {
        if (!object.contains(key)) {
            Problem(key, QStringLiteral("missing"));
            return false;
        }
        *value = object.value(key);
        // A key that is present with null ends here, not as missing. The value has been written by
        // then, so callers must go by the return value.
        if (value->type() != type) {
            Problem(
                key,
                QStringLiteral("must be %1, not %2").arg(TypeName(type), TypeName(value->type())));
            return false;
        }
        return true;
    }

    // An identifier: a non-empty string of hex digit pairs.
    void Hex(const QString &key, QByteArray *raw) {
        // Stops at the first problem, so a key gets one message at most, and leaves raw untouched
        // unless the text passes every test.
        QJsonValue value;
        if (!Typed(key, QJsonValue::String, &value))
            return;
        const QString text = value.toString();
        if (text.isEmpty()) {
            Problem(key, QStringLiteral("empty; it must hold the identifier in hex"));
            return;
        }
        for (const QChar c : text) {
            if (!IsHexDigit(c)) {
                Problem(key, QStringLiteral("\"%1\" holds \"%2\", which is not a hex digit")
                                 .arg(text, QString(c)));
                return;
            }
        }
        // Reported apart from a wrong length, as a digit has probably been lost: 23 digits end
        // here, 22 at the next test.
        if (text.size() % 2) {
            Problem(key, QStringLiteral("\"%1\" has an odd number of hex digits (%2)")
                             .arg(text)
                             .arg(text.size()));
            return;
        }
        if (text.size() != 2 * kIdBytes) {
            Problem(key, QStringLiteral("\"%1\" has %2 hex digits; identifiers have %3 (%4 "
                                        "bytes)")
                             .arg(text)
                             .arg(text.size())
                             .arg(2 * kIdBytes)
                             .arg(kIdBytes));
            return;
        }
        *raw = QByteArray::fromHex(text.toLatin1());
    }

    // Every row item's `_id` is 24 hex digits and names one item only; ids compare by their
    // bytes, so the same id in capitals is a repeat.
    void ItemIds(const QJsonArray &data) {
        // Maps the bytes of an id to the index of the first item that has it, so a third use is
        // also reported against the first.
        QHash<QByteArray, int> seen;
        for (int i = 0; i < data.size(); ++i) {
            const QJsonObject item = data.at(i).toObject();
            // An element that is not an object reads as an empty one, has no type and is passed
            // over here, like segments and other items that make no row.
            if (!kRowTypes.contains(item.value(QLatin1String("type")).toString()))
                continue;
            const QString key = QStringLiteral("data[%1]._id").arg(i);
            const QJsonValue value = item.value(QLatin1String("_id"));
            const QString text = value.toString();
            // A value that is not a string gives an empty text, so it is unusable already; the
            // branches below only choose the message.
            bool usable = value.isString() && text.size() == 2 * kIdBytes;
            for (const QChar c : text)
                usable = usable && IsHexDigit(c);
            if (!usable) {
                if (value.isString())
                    Problem(key, QStringLiteral("\"%1\" is not an identifier of %2 hex digits")
                                     .arg(text)
                                     .arg(2 * kIdBytes));
                else if (value.isUndefined())
                    Problem(key, QStringLiteral("missing; the item needs an identifier of %1 hex "
                                                "digits")
                                     .arg(2 * kIdBytes));
                else
                    Problem(key, QStringLiteral("must be a string of %1 hex digits, not %2")
                                     .arg(2 * kIdBytes)
                                     .arg(TypeName(value.type())));
                // An unusable id is not remembered, so two items with the same bad id are each
                // reported as bad and not as repeats.
                continue;
            }
            const QByteArray id = QByteArray::fromHex(text.toLatin1());
            if (seen.contains(id)) {
                Problem(key, QStringLiteral("\"%1\" repeats the id of data[%2]")
                                 .arg(text)
                                 .arg(seen.value(id)));
                continue;
            }
            seen.insert(id, i);
        }
    }

    // Pictures are fetched into the course's "data" folder under their names and removed from
    // there with the course's files: a name must be a plain file name. An empty one is none.
    void Picture(const QString &key, const QJsonValue &value) {
        // A missing value reads as an empty string too, so items without a picture pass.
        const QString name = value.toString();
        if (!name.isEmpty() && !CourseFolder::IsSafePictureName(name))
            Problem(key, QStringLiteral("\"%1\" is not a plain file name").arg(name));
    }
    // Checks an item's own pictures and then those of its nested items, at any depth. The key
    // grows on the way down, so a message can name data[2].items[1].img. An item without "items"
    // gives an empty array, which ends the recursion.
    void Pictures(const QString &key, const QJsonObject &item) {
        Picture(key + QStringLiteral(".img"), item.value(QLatin1String("img")));
        const QJsonArray imgs = item.value(QLatin1String("imgs")).toArray();
        for (int i = 0; i < imgs.size(); ++i)
            Picture(key + QStringLiteral(".imgs[%1]").arg(i), imgs.at(i));
        const QJsonArray items = item.value(QLatin1String("items")).toArray();
        for (int i = 0; i < items.size(); ++i)
            Pictures(key + QStringLiteral(".items[%1]").arg(i), items.at(i).toObject());
    }

    // The folder may be missing, but it must be possible to create it and it must not be a place
    // shared with other files. Only the first problem is reported, and path is set only when there
    // is none.
    void Path(QString *path) {
        QJsonValue value;
        if (!Typed(QStringLiteral("path"), QJsonValue::String, &value))
            return;
        const QString text = value.toString();
        if (text.isEmpty()) {
            Problem(QStringLiteral("path"),
                    QStringLiteral("empty; it must name the course folder"));
            return;
        }
        const QFileInfo info(text);
        // A relative path counts from the current folder. This cleaned form is what gets stored
        // and shown in messages; the resolved one further down serves only for comparing.
        const QString absolute = QDir::cleanPath(info.absoluteFilePath());
        if (info.exists() && !info.isDir()) {
            Problem(QStringLiteral("path"),
                    QStringLiteral("\"%1\" exists and is not a folder").arg(absolute));
            return;
        }
        // The folder is made with its parents: the nearest one that exists must be a folder.
        for (QString parent = QFileInfo(absolute).path(); parent != absolute;) {
            const QFileInfo above(parent);
            if (above.exists()) {
                if (!above.isDir()) {
                    Problem(QStringLiteral("path"),
                            QStringLiteral("\"%1\" lies in \"%2\", which is not a folder")
                                .arg(absolute, parent));
                    return;
                }
                break;
            }
            const QString next = above.path();
            if (next == parent)
                break;
            parent = next;
        }
        // "Delete Files" removes the course's files from this folder: it must not be a folder
        // that holds the learner's own files or the player's library.
        const QString resolved = Bundle::Resolved(absolute);
        const QString home = Bundle::Resolved(QDir::homePath());
        const QString library = Bundle::Resolved(Store::DataDir());
        QString refusal;
        // Only these folders and the ones above them are refused; a folder inside the home folder
        // is accepted. The home folder is tested first, so a folder that holds both it and the
        // library is described by the home folder.
        if (QDir(resolved).isRoot())
            refusal = QStringLiteral("the root of the file system");
        else if (IsSameOrAncestor(resolved, home))
            refusal = resolved == home ? QStringLiteral("the home folder")
                                       : QStringLiteral("a folder that holds the home folder");
        else if (IsSameOrAncestor(resolved, library))
            refusal = resolved == library
                          ? QStringLiteral("the player's data folder")
                          : QStringLiteral("a folder that holds the player's data folder");
        if (!refusal.isEmpty()) {
            Problem(QStringLiteral("path"),
                    QStringLiteral("\"%1\" is %2; a course needs a folder of its own")
                        .arg(absolute, refusal));
            return;
        }
        *path = absolute;
    }

    // The page element becomes one segment of a web address: it must not be able to lead the
    // browser anywhere else on the site.
    void Page(QString *page) {
        QJsonValue value;
        if (!Typed(QStringLiteral("page"), QJsonValue::String, &value))
            return;
        const QString text = value.toString();
        // "." and ".." consist of allowed characters but mean the current and the parent level in
        // an address, so they are refused by name. Separators such as "/", "?", "#" and "%" fail
        // the loop below, while letters of any script pass it.
        bool usable = !text.isEmpty() && text != "." && text != "..";
        for (const QChar c : text)
            usable =
                usable && (c.isLetterOrNumber() || c == '-' || c == '_' || c == '.' || c == '~');
        if (!usable) {
            Problem(QStringLiteral("page"),
                    QStringLiteral("\"%1\" is not a page element (letters, digits, \"-\", \"_\", "
                                   "\".\" and \"~\" only)")
                        .arg(text));
            return;
        }
        *page = text;
    }
};

} // namespace

// A file that cannot be read or parsed gives a single message and leaves the bundle as it was.
QStringList Bundle::Read(const QString &file, Bundle *bundle) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {QStringLiteral("%1: cannot be read: %2").arg(file, in.errorString())};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return {QStringLiteral("%1: not JSON: %2 at byte %3")
                    .arg(file, error.errorString())
                    .arg(error.offset)};
    // An array at the top level is valid JSON and gets past the parser, so it is refused here.
    if (!doc.isObject())
        return {QStringLiteral("%1: not a JSON object").arg(file)};
    return Check(file, doc.object(), bundle);
}

// Runs every check whatever the earlier ones found. The bundle pointer must not be null; its
// fields are filled along the way, even when problems are returned.
QStringList Bundle::Check(const QString &file, const QJsonObject &object, Bundle *bundle) {
    Checker check{file, object, {}};
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!kKeys.contains(it.key()))
            check.Problem(it.key(), QStringLiteral("unknown key"));
    bundle->file = file;
    check.Hex(QStringLiteral("lid"), &bundle->lid);
    check.Hex(QStringLiteral("cid"), &bundle->cid);
    check.Path(&bundle->path);
    // Shared by the three Typed() calls below; each one overwrites it, and it is read only after a
    // call has succeeded.
    QJsonValue value;
    if (check.Typed(QStringLiteral("info"), QJsonValue::Object, &value)) {
        bundle->info = value.toObject();
        check.Picture(QStringLiteral("info.img"), bundle->info.value(QLatin1String("img")));
    }
    if (check.Typed(QStringLiteral("data"), QJsonValue::Array, &value)) {
        bundle->data = value.toArray();
        check.ItemIds(bundle->data);
        // The index is part of the key, so a message points to the item at fault, as in
        // data[3].img.
        for (int i = 0; i < bundle->data.size(); ++i)
            check.Pictures(QStringLiteral("data[%1]").arg(i), bundle->data.at(i).toObject());
    }
    if (check.Typed(QStringLiteral("learner"), QJsonValue::Object, &value))
        bundle->learner = value.toObject();
    check.Page(&bundle->page);
    return check.problems;
}
