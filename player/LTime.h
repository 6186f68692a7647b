// Time label of the bottom bar: position and duration, or remaining time when clicked. Digits
// follow the label's locale. User-interface thread only.
#pragma once

#include <QLabel>

class LTime : public QLabel {
    Q_OBJECT
public:
    explicit LTime(QWidget *parent = nullptr);

    static constexpr int kWidthPx = 110;

    // The item's duration in seconds; also chooses the time format by it, and widens the label
    // beyond 110 px when the longest text of that format would not fit in its font.
    void SetDuration(int seconds);
    // "ss" up to 59 s, "m:ss" up to 599 s, "mm:ss" up to 3599 s, "h:mm:ss" beyond.
    static QString FormatFor(int seconds);

    void Playing(int position);

    int Duration() const { return m_duration; }
    QString Format() const { return m_format; }
    bool Remaining() const { return m_remaining; }

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString Text(int seconds) const;
    QString Text(int seconds, QString const &format) const;
    void Fit();

    int m_duration = 0;
    int m_position = 0;
    bool m_remaining = false;
    bool m_sized = false; // a duration was set, so Fit has texts to measure
    QString m_format = QStringLiteral("hh:mm:ss");
};
