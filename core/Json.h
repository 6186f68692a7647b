// Reading course documents: every value falls back to its JSON default when it is missing or of
// another type, so a malformed document gives an empty or partial tree instead of a failure.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace Json {

// A whole number; 0 for anything else, a fraction included.
qint64 Long(QJsonValue const &value);
// Long when it fits an int; 0 otherwise.
int Int(QJsonValue const &value);
inline QString Str(QJsonValue const &value) {
    return value.toString();
}
inline QJsonArray Arr(QJsonValue const &value) {
    return value.toArray();
}
inline QJsonObject Obj(QJsonValue const &value) {
    return value.toObject();
}
// Identifiers are hexadecimal text that may come in either case: two name the same thing when
// they match ignoring case. Anything but a string matches nothing.
bool SameId(QJsonValue const &a, QJsonValue const &b);
// The value under key in object, the key matched as an identifier: an exact match first, then
// one in another case.
QJsonValue ById(QJsonObject const &object, QString const &key);

} // namespace Json
