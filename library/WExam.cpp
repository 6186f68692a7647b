#include "library/WExam.h"

#include <algorithm>

#include <QDateTime>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include "library/Json.h"

namespace {
constexpr qint64 kMinuteSec = 60;
constexpr qint64 kHourMin = 60;
constexpr qint64 kDayMin = 24 * 60;
} // namespace

std::function<qint64()> WExam::now = [] { return QDateTime::currentSecsSinceEpoch(); };
int WExam::refreshMs = 60 * 1000; // the wait shows whole minutes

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

qint64 WExam::WaitLeft() const {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(Id());
    if (!q.exec() || !q.next())
        return 0;
    return qMax<qint64>(0, q.value(0).toLongLong() + qint64(m_wait) * kMinuteSec - now());
}

// Rounded up to whole minutes, so the row never says the wait is over before it is; hours and
// days to the nearest, halves up, as the exam screen tells the wait.
QString WExam::WaitText(qint64 seconds) {
    qint64 const minutes = (seconds + kMinuteSec - 1) / kMinuteSec;
    if (minutes <= kHourMin)
        return tr("Retake Minutes %1.").arg(minutes);
    if (minutes <= kDayMin)
        return tr("Retake Hours %1.").arg((2 * minutes + kHourMin) / (2 * kHourMin));
    return tr("Retake Days %1.").arg((2 * minutes + kDayMin) / (2 * kDayMin));
}

void WExam::ShowProgress(Progress::Item const &item) {
    WContent::ShowProgress(item);
    WMark::State state;
    qint64 const left = m_passed ? 0 : WaitLeft();
    if (m_passed) {
        state.look = WMark::Check;
        state.text = tr("Exam Passed.");
    } else if (left > 0) {
        state.look = WMark::Note;
        state.text = WaitText(left);
    }
    SetMark(state);
    if (left > 0) {
        if (!m_refresh) {
            m_refresh = new QTimer(this);
            m_refresh->setSingleShot(true);
            connect(m_refresh, &QTimer::timeout, this, &WExam::UpdateMark);
        }
        // Also when the wait ends, which need not fall on a refresh.
        m_refresh->start(int(qMin<qint64>(refreshMs, left * 1000)));
    } else if (m_refresh) {
        m_refresh->stop();
    }
}

void WExam::UpdateMark() {
    if (Tracked())
        ShowProgress(Tracking());
}

#include "moc_WExam.cpp"
