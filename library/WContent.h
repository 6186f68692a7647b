// A content row of an opened course: number, name, duration and type icon, with the item's
// description under it while the row is the current one. Carries the item's data for the
// screens that open it. GUI thread.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "app/Progress.h"
#include "library/WMark.h"
#include "library/WSearch.h"

class QLabel;
class Win;
class WExam;
class WSegment;

class WContent : public WSearch {
    Q_OBJECT
public:
    enum TYPE { Media = 0, Text = 1, Exam = 2 };

    // A row for the item, numbered rowNumber. enabled: the item lies in one of the learner's
    // access ranges; prerequisite: the exam to pass before the row opens (may be null).
    WContent(int rowNumber, QJsonObject const &item, WSegment *segment, WExam *prerequisite,
             bool enabled, TYPE kind);

    bool Search(QString const &query) override;
    // Highlights the row as the current one, or stops doing so; a current row's segment is
    // expanded and cannot be folded.
    void Mark(bool current);

    // A duration as "h:mm:ss" without a leading zero hour ("5:30", "1:02:03", "0:45"); empty
    // for a day or more, and for negative values.
    static QString DurationText(qint64 seconds);

    int Number() const { return m_number; }
    QString const &Name() const { return m_name; }
    QString const &NameKey() const { return m_nameKey; }
    QString const &DescKey() const { return m_descKey; }
    TYPE Kind() const { return m_kind; }
    bool Enabled() const { return m_enabled; }
    // Media: seconds; text: seconds; exam: minutes.
    int Duration() const { return m_duration; }
    QByteArray const &Id() const { return m_id; }
    WExam *Prerequisite() const { return m_prerequisite; }
    WSegment *Segment() const { return m_segment; }
    bool IsCurrent() const { return m_current; }
    // The hidden description label; null when the description shows no text.
    QLabel *DescLabel();
    QLabel *NameLabel();
    // Null when the duration is 0.
    QLabel *TimeLabel();

    // Makes the row's first line, once; the row shows nothing before.
    void Populate();

    // Shows the item's progress from now on: the share watched of a media item, a text read.
    // Rows of a database that keeps no progress are never given it and show none.
    virtual void ShowProgress(Progress::Item const &item);
    bool Tracked() const { return m_tracked; }
    Progress::Item const &Tracking() const { return m_progress; }
    // The watched spans of a media item changed (a stretch closed, marked, cleared).
    void SetSpans(Spans const &spans);
    // A text row was opened: kept as read.
    void SetRead();
    // What the row's mark shows, also before the row's first line exists.
    WMark::State const &MarkState() const { return m_markState; }
    // Null until the first line exists.
    WMark *ProgressMark() const { return m_mark; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void SetMark(WMark::State const &state);
    // The main window that opens rows; null while the row is not inside it.
    Win *Main() const;

private:
    int m_number;
    QString m_name;
    QString m_nameKey;
    QString m_descKey;
    QString m_desc; // until the description label is made
    TYPE m_kind;
    bool m_enabled;
    bool m_current = false;
    int m_duration = 0;
    QByteArray m_id;
    WExam *m_prerequisite;
    WSegment *m_segment;
    qint64 m_shown = 0; // seconds on the duration label
    QString m_type;
    QWidget *m_line = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_descLabel = nullptr;
    bool m_tracked = false;
    Progress::Item m_progress;
    WMark::State m_markState;
    WMark *m_mark = nullptr;
};
