#include "core/Json.h"

#include <cmath>
#include <limits>

namespace Json {

qint64 Long(QJsonValue const &value) {
    if (!value.isDouble())
        return 0;
    double const d = value.toDouble();
    // Beyond 2^53 doubles are all integral but no longer exact; such sizes and times are not
    // real, and the range check keeps the conversion defined.
    constexpr double kLimit = 9007199254740992.0;
    if (!std::isfinite(d) || std::trunc(d) != d || d > kLimit || d < -kLimit)
        return 0;
    return qint64(d);
}

int Int(QJsonValue const &value) {
    qint64 const n = Long(value);
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return 0;
    return int(n);
}

bool SameId(QJsonValue const &a, QJsonValue const &b) {
    return a.isString() && b.isString() &&
           a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

QJsonValue ById(QJsonObject const &object, QString const &key) {
    auto const exact = object.constFind(key);
    if (exact != object.constEnd())
        return exact.value();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace Json
