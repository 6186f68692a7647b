#include "tools/korvane-import/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

const QStringList kKeys = {"lid", "cid", "path", "info", "data", "learner", "page"};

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

struct Checker {
    const QString &file;
    const QJsonObject &object;
    QStringList problems;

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
        QJsonValue value;
        if (!Typed(key, QJsonValue::String, &value))
            return;
        const QString text = value.toString();
        if (text.isEmpty()) {
            Problem(key, QStringLiteral("empty; it must hold the identifier in hex"));
            return;
        }
        for (const QChar c : text) {
            const bool hex =
                (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex) {
                Problem(key, QStringLiteral("\"%1\" holds \"%2\", which is not a hex digit")
                                 .arg(text, QString(c)));
                return;
            }
        }
        if (text.size() % 2) {
            Problem(key, QStringLiteral("\"%1\" has an odd number of hex digits (%2)")
                             .arg(text)
                             .arg(text.size()));
            return;
        }
        *raw = QByteArray::fromHex(text.toLatin1());
    }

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
        if (info.exists() && !info.isDir()) {
            Problem(
                QStringLiteral("path"),
                QStringLiteral("\"%1\" exists and is not a folder").arg(info.absoluteFilePath()));
            return;
        }
        *path = QDir::cleanPath(info.absoluteFilePath());
    }

    // The page element becomes one segment of a web address: it must not be able to lead the
    // browser anywhere else on the site.
    void Page(QString *page) {
        QJsonValue value;
        if (!Typed(QStringLiteral("page"), QJsonValue::String, &value))
            return;
        const QString text = value.toString();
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
    if (!doc.isObject())
        return {QStringLiteral("%1: not a JSON object").arg(file)};
    return Check(file, doc.object(), bundle);
}

QStringList Bundle::Check(const QString &file, const QJsonObject &object, Bundle *bundle) {
    Checker check{file, object, {}};
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!kKeys.contains(it.key()))
            check.Problem(it.key(), QStringLiteral("unknown key"));
    bundle->file = file;
    check.Hex(QStringLiteral("lid"), &bundle->lid);
    check.Hex(QStringLiteral("cid"), &bundle->cid);
    check.Path(&bundle->path);
    QJsonValue value;
    if (check.Typed(QStringLiteral("info"), QJsonValue::Object, &value))
        bundle->info = value.toObject();
    if (check.Typed(QStringLiteral("data"), QJsonValue::Array, &value))
        bundle->data = value.toArray();
    if (check.Typed(QStringLiteral("learner"), QJsonValue::Object, &value))
        bundle->learner = value.toObject();
    check.Page(&bundle->page);
    return check.problems;
}
