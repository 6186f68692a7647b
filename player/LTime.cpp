#include "player/LTime.h"

#include <algorithm>

#include <QEvent>
#include <QLocale>
#include <QTime>

LTime::LTime(QWidget *parent) : QLabel(QStringLiteral("00:00:00"), parent) {
    setFixedSize(kWidthPx, 18);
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
    m_sized = true;
    Fit();
}

QString LTime::Text(int seconds) const {
    return Text(seconds, m_format);
}

QString LTime::Text(int seconds, QString const &format) const {
    return locale().toString(QTime(0, 0).addSecs(seconds), format);
}

// The longest text of the format is the remaining form with the duration's digit count: measured
// with every digit of the first part at the widest digit of the locale (Persian digits differ in
// width), it bounds every text this item can show.
void LTime::Fit() {
    if (!m_sized)
        return; // the initial "00:00:00" fits; no item's texts to measure yet
    ensurePolished();
    QFontMetrics const metrics = fontMetrics();
    QChar const zero = locale().zeroDigit();
    QChar widest = zero;
    for (ushort d = 1; d < 10; ++d) {
        QChar const digit(ushort(zero.unicode() + d));
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    }
    QString const total = Text(m_duration);
    QString first = total;
    for (QChar &c : first) {
        if (c.isDigit())
            c = widest;
    }
    QMargins const margins = contentsMargins();
    int const needed =
        metrics.horizontalAdvance(QStringLiteral("-") + first + QStringLiteral("/") + total) +
        margins.left() + margins.right();
    setFixedWidth(std::max(kWidthPx, needed));
}

void LTime::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange)
        Fit();
}

void LTime::Playing(int position) {
    m_position = position;
    // Positions may pass the duration the course document gives; the remaining time then
    // stays at zero rather than wrapping round midnight, and a position the duration's format
    // cannot hold (an hour in "mm:ss") is shown in the format its own length needs.
    QString const first =
        m_remaining ? QStringLiteral("-") + Text(std::max(0, m_duration - position))
                    : Text(position, position > m_duration ? FormatFor(position) : m_format);
    setText(first + QStringLiteral("/") + Text(m_duration));
}

void LTime::mouseReleaseEvent(QMouseEvent *) {
    m_remaining = !m_remaining;
    Playing(m_position);
}

#include "moc_LTime.cpp"
