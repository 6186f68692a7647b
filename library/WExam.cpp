#include "library/WExam.h"

#include <algorithm>

#include "library/Json.h"

WExam::WExam(int rowNumber, QJsonObject const &item, WSegment *segment, WExam *prerequisite,
             bool enabled, QJsonArray const &passed)
    : WContent(rowNumber, item, segment, prerequisite, enabled, Exam) {
    QJsonObject const exam = Json::Obj(item.value(QLatin1String("exam")));
    // Passes are stored in lower case; the document may write its ids in capitals.
    QJsonValue const id = item.value(QLatin1String("_id"));
    m_passed = std::any_of(passed.begin(), passed.end(),
                           [&id](QJsonValue const &pass) { return Json::SameId(pass, id); });
    m_preq = Json::Long(exam.value(QLatin1String("preq"))) != 0;
    m_online = Json::Long(exam.value(QLatin1String("online"))) != 0;
    m_mark = Json::Int(exam.value(QLatin1String("mark")));
    m_wait = Json::Int(exam.value(QLatin1String("wait")));
    m_questions = Json::Arr(item.value(QLatin1String("items")));
}

#include "moc_WExam.cpp"
