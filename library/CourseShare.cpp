/*
 * Reduces a course's data document, learner document and local progress to a few totals in one
 * pass. Of asks ShowAll once for the learner's setting, then tests each entry with Shown; ids and
 * the started mark are taken before that test, the sums after it. No state is kept between calls.
 */
#include "library/CourseShare.h"

#include <climits>

#include "core/Json.h"

namespace {
constexpr qint64 kShowAllBit = 1; // learner confs: also show unpublished items
constexpr qint64 kMsPerSec = 1000;
} // namespace

bool CourseShare::ShowAll(QJsonObject const &learner) {
    return Json::Long(learner.value(QLatin1String("confs"))) & kShowAllBit;
}

bool CourseShare::Shown(QJsonObject const &item, bool showAll) {
    QString const type = Json::Str(item.value(QLatin1String("type")));
    bool const media = type == QLatin1String("vid") || type == QLatin1String("aud");
    if (!showAll && Json::Long(item.value(QLatin1String("stat"))) == 0)
        return false;
    return !media || !Json::Arr(item.value(QLatin1String("cdn"))).isEmpty();
}

CourseShare CourseShare::Of(QJsonArray const &data, QJsonObject const &learner,
                            Progress::Items const &progress) {
    CourseShare share;
    bool const showAll = ShowAll(learner);
    QJsonArray const passed = Json::Arr(learner.value(QLatin1String("exams")));
    for (QJsonValue const &value : data) {
        QJsonObject const item = Json::Obj(value);
        QJsonValue const idValue = item.value(QLatin1String("_id"));
        QByteArray const id = QByteArray::fromHex(Json::Str(idValue).toLatin1());
        // An id that does not decode to at least one byte is left out of the list, though its item
        // can still count below.
        if (!id.isEmpty())
            share.ids.append(id);
        Progress::Item const mine = progress.value(id);
        if (!mine.spans.isEmpty() || mine.read)
            share.started = true;
        if (!Shown(item, showAll))
            continue;
        QString const type = Json::Str(item.value(QLatin1String("type")));
        if (type == QLatin1String("vid") || type == QLatin1String("aud")) {
            // As the row takes it: whole seconds, and no duration when it does not fit.
            qint64 const seconds = Json::Long(item.value(QLatin1String("time"))) / kMsPerSec;
            int const duration = seconds > INT_MAX || seconds < 0 ? 0 : int(seconds);
            // A time of 90500 gives 90 seconds; 999 gives 0, and such an item adds to neither sum.
            if (duration > 0) {
                share.total += duration;
                share.watched += Progress::Seconds(mine.spans, duration);
            }
        } else if (type == QLatin1String("exm")) {
            ++share.exams;
            // Compared as JSON values, not as decoded bytes: the learner's list must spell the id
            // exactly as the item does, letter case included.
            if (passed.contains(idValue))
                ++share.passed;
        }
    }
    return share;
}
