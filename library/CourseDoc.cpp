/*
 * Turns a course's three JSON documents into one flat value: a list of segments and a list of
 * items that refer to their segment and gating exam by index. Read walks the data array once,
 * carrying the current segment, the latest gating exam and the running number, so the order of the
 * entries decides what each item belongs to. The helpers fill in what depends on the item's kind
 * or on the learner. The searches work on the finished value alone.
 */
#include "library/CourseDoc.h"

#include <algorithm>
#include <climits>

#include "core/Json.h"
#include "library/CourseShare.h"

namespace CourseDoc {

namespace {

// Both ends are inclusive and count entries of the data array from 1.
struct Range {
    qint64 from;
    qint64 to;
};

// The learner's access ranges for this course: "limit" keyed by the course id, in any case.
QVector<Range> Ranges(QJsonObject const &learner, QJsonObject const &info) {
    QJsonObject const limits = Json::Obj(learner.value(QLatin1String("limit")));
    QVector<Range> ranges;
    for (QJsonValue const &entry :
         Json::Arr(Json::ById(limits, Json::Str(info.value(QLatin1String("_id")))))) {
        QJsonArray const pair = Json::Arr(entry);
        ranges.append(Range{Json::Long(pair.at(0)), Json::Long(pair.at(1))});
    }
    return ranges;
}

// Without ranges nothing matches, so a learner with no limits entry for the course gets every item
// disabled. A range of 3 to 5 admits positions 3, 4 and 5.
bool InRange(QVector<Range> const &ranges, qint64 position) {
    return std::any_of(ranges.begin(), ranges.end(), [position](Range const &r) {
        return r.from <= position && position <= r.to;
    });
}

// A value that does not fit an int becomes 0, not the nearest limit: 2147483648 gives 0.
int Clamped(qint64 value) {
    return value > INT_MAX || value < INT_MIN ? 0 : int(value);
}

// Media times are milliseconds, text times minutes, exam times minutes.
qint64 LabelSeconds(QJsonObject const &item, Item::Kind kind) {
    switch (kind) {
    case Item::Media:
        // Whole seconds only, the rest is dropped: 90500 ms gives 90.
        return Json::Long(item.value(QLatin1String("time"))) / 1000;
    case Item::Text:
        return Json::Long(item.value(QLatin1String("time"))) * 60;
    case Item::Exam:
        return Json::Long(
                   Json::Obj(item.value(QLatin1String("exam"))).value(QLatin1String("time"))) *
               60;
    }
    return 0;
}

void ReadMedia(QJsonObject const &json, Item *item) {
    item->audio = item->type == QLatin1String("aud");
    QJsonArray const sizes = Json::Arr(json.value(QLatin1String("size")));
    QJsonArray const servers = Json::Arr(json.value(QLatin1String("cdn")));
    // An index past the end of a QJsonArray reads as an undefined value, so short or absent lists
    // need no check here.
    for (int v = 0; v < 2; ++v) {
        item->sizes[v] = Json::Long(sizes.at(v));
        item->servers[v] = Json::Int(servers.at(v));
    }
    item->image = Json::Str(json.value(QLatin1String("img")));
    for (QJsonValue const &entry : Json::Arr(json.value(QLatin1String("items")))) {
        QJsonObject const chapter = Json::Obj(entry);
        item->chapters.append(Chapter{Json::Str(chapter.value(QLatin1String("name"))),
                                      Json::Int(chapter.value(QLatin1String("time")))});
    }
}

void ReadExam(QJsonObject const &json, QJsonArray const &passed, Item *item) {
    QJsonObject const exam = Json::Obj(json.value(QLatin1String("exam")));
    // Passes are stored in lower case; the document may write its ids in capitals.
    QJsonValue const id = json.value(QLatin1String("_id"));
    item->passed = std::any_of(passed.begin(), passed.end(),
                               [&id](QJsonValue const &pass) { return Json::SameId(pass, id); });
    item->gates = Json::Long(exam.value(QLatin1String("preq"))) != 0;
    item->online = Json::Long(exam.value(QLatin1String("online"))) != 0;
    item->minPercent = Json::Int(exam.value(QLatin1String("mark")));
    item->waitMinutes = Json::Int(exam.value(QLatin1String("wait")));
    // The questions stay as raw JSON; nothing in them is checked here.
    item->questions = Json::Arr(json.value(QLatin1String("items")));
}

} // namespace

Course Read(QJsonObject const &info, QJsonArray const &data, QJsonObject const &learner) {
    Course course;
    course.title = Json::Str(info.value(QLatin1String("name")));
    bool const showAll = CourseShare::ShowAll(learner);
    QVector<Range> const ranges = Ranges(learner, info);
    QJsonArray const passed = Json::Arr(learner.value(QLatin1String("exams")));

    // An index of -1 means none: items before the first segment, or before the first gating exam,
    // keep it.
    int segment = -1;
    int prerequisite = -1;
    int number = 0;
    for (int i = 0; i < data.size(); ++i) {
        // Access ranges are matched against this, not the number. For a segment, a video, a hidden
        // entry and an exam, the video has position 2 and number 1, the exam position 4 and number
        // 2.
        qint64 const position = i + 1; // every entry counts, whatever it shows
        QJsonObject const json = Json::Obj(data.at(i));
        if (!CourseShare::Shown(json, showAll))
            continue;
        QString const type = Json::Str(json.value(QLatin1String("type")));
        if (type == QLatin1String("seg")) {
            course.segments.append(Segment{Json::Str(json.value(QLatin1String("name"))),
                                           Json::Str(json.value(QLatin1String("desc")))});
            segment = course.segments.size() - 1;
            continue;
        }
        ++number; // unknown types leave a gap in the numbering
        Item item;
        if (type == QLatin1String("txt") || type == QLatin1String("dls"))
            item.kind = Item::Text;
        else if (type == QLatin1String("exm"))
            item.kind = Item::Exam;
        else if (type == QLatin1String("vid") || type == QLatin1String("aud"))
            item.kind = Item::Media;
        else
            continue;
        item.type = type;
        item.number = number;
        item.position = position;
        // fromHex skips characters that are not hex digits, so a malformed id gives other or fewer
        // bytes instead of an error.
        item.id = QByteArray::fromHex(Json::Str(json.value(QLatin1String("_id"))).toLatin1());
        item.name = Json::Str(json.value(QLatin1String("name")));
        item.desc = Json::Str(json.value(QLatin1String("desc")));
        item.nameKey = item.name.toLower();
        item.descKey = item.desc.toLower();
        item.labelSeconds = LabelSeconds(json, item.kind);
        // The unit depends on the kind: an exam keeps its minutes, the others hold seconds. An
        // exam of 45 has a duration of 45 but labelSeconds of 2700.
        item.duration = Clamped(
            item.kind == Item::Exam
                ? Json::Long(
                      Json::Obj(json.value(QLatin1String("exam"))).value(QLatin1String("time")))
                : item.labelSeconds);
        item.enabled = InRange(ranges, position);
        item.segment = segment;
        // Taken before this item can become the prerequisite itself, so an exam never gates itself
        // and the index is always an earlier one.
        item.prerequisite = prerequisite;
        switch (item.kind) {
        case Item::Media:
            ReadMedia(json, &item);
            break;
        case Item::Text:
            item.body = Json::Str(json.value(QLatin1String("text")));
            break;
        case Item::Exam:
            ReadExam(json, passed, &item);
            break;
        }
        // The item must be in the list before its index is taken below as size minus one.
        course.items.append(item);
        // A prerequisite exam gates every later item, and keeps the one before it: a chain.
        if (item.kind == Item::Exam && item.gates)
            prerequisite = course.items.size() - 1;
    }
    return course;
}

// The keys are in lower case and the comparison is case-sensitive, so the caller must lower the
// query first. An empty query matches everything.
bool Matches(Item const &item, QString const &query) {
    return query.isEmpty() || item.nameKey.contains(query) || item.descKey.contains(query);
}

bool Matches(Segment const &segment, QString const &query) {
    return query.isEmpty() || segment.name.contains(query) || segment.desc.contains(query);
}

} // namespace CourseDoc
