#include "player/LTime.h"

#include <algorithm>

#include <QTime>

LTime::LTime(QWidget *parent) : QLabel(QStringLiteral("00:00:00"), parent) {
    setFixedSize(110, 18);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("font-size: 14px"));
}

QString LTime::FormatFor(int seconds) {
    if (seconds <= 59)
        return QStringLiteral("ss");
    if (seconds <= 599)
        return QStringLiteral("m:ss");
    if (seconds <= 3599)
        return QStringLiteral("mm:ss");
    return QStringLiteral("h:mm:ss");
}

void LTime::SetDuration(int seconds) {
    m_duration = seconds;
    m_format = FormatFor(seconds);
}

QString LTime::Text(int seconds) const { return QTime(0, 0).addSecs(seconds).toString(m_format); }

void LTime::Playing(int position) {
    m_position = position;
    // Positions may pass the duration the course document gives; the remaining time then
    // stays at zero rather than wrapping round midnight.
    QString const first = m_remaining
                              ? QStringLiteral("-") + Text(std::max(0, m_duration - position))
                              : Text(position);
    setText(first + QStringLiteral("/") + Text(m_duration));
}

void LTime::mouseReleaseEvent(QMouseEvent *) {
    m_remaining = !m_remaining;
    Playing(m_position);
}
