#include "library/WExam.h"


#include <QDateTime>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>


namespace {
constexpr qint64 kMinuteSec = 60;
constexpr qint64 kHourMin = 60;
constexpr qint64 kDayMin = 24 * 60;
} // namespace

std::function<qint64()> WExam::now = [] { return QDateTime::currentSecsSinceEpoch(); };
int WExam::refreshMs = 60 * 1000; // the wait shows whole minutes

WExam::WExam(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite)
    : WContent(item, segment, prerequisite), m_passed(item.passed) {}

qint64 WExam::WaitLeft() const {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(Id());
    if (!q.exec() || !q.next())
        return 0;
    return qMax<qint64>(0, q.value(0).toLongLong() + qint64(Value().waitMinutes) * kMinuteSec - now());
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
