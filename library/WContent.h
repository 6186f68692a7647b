// A content row of an opened course: number, name, duration and type icon, with the item's
// description under it while the row is the current one. Carries the item's data for the
// screens that open it. GUI thread.
#pragma once

#include <QByteArray>
#include <QString>

#include "core/Progress.h"
#include "library/CourseDoc.h"
#include "library/WMark.h"
#include "library/WSearch.h"

class QLabel;
class CourseHost;
class WExam;
class WSegment;

class WContent : public WSearch {
    Q_OBJECT
public:
    enum TYPE {
        Media = CourseDoc::Item::Media,
        Text = CourseDoc::Item::Text,
        Exam = CourseDoc::Item::Exam
    };

    // A row for the item; prerequisite: the row of the exam to pass before the row opens (may
    // be null).
    WContent(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite);

    bool Search(QString const &query) override;
    // Highlights the row as the current one, or stops doing so; a current row's segment is
    // expanded and cannot be folded.
    void Mark(bool current);

    // A duration as "h:mm:ss" without a leading zero hour ("5:30", "1:02:03", "0:45"); empty
    // for a day or more, and for negative values.
    static QString DurationText(qint64 seconds);

    // The item the row shows, as read from the course's documents.
    CourseDoc::Item const &Value() const { return m_item; }
    int Number() const { return m_item.number; }
    QString const &Name() const { return m_item.name; }
    QString const &NameKey() const { return m_item.nameKey; }
    QString const &DescKey() const { return m_item.descKey; }
    TYPE Kind() const { return TYPE(m_item.kind); }
    bool Enabled() const { return m_item.enabled; }
    // Media: seconds; text: seconds; exam: minutes.
    int Duration() const { return m_item.duration; }
    QByteArray const &Id() const { return m_item.id; }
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
    // The course pane gives its rows its host when it builds them.
    void SetHost(CourseHost *host) { m_host = host; }

signals:
    // The row became the current one or stopped being it; its segment holds itself open.
    void Marked(bool current);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void SetMark(WMark::State const &state);
    // Whom the row asks to open it and act on its files; null outside a course pane.
    CourseHost *Host() const { return m_host; }

private:
    CourseDoc::Item m_item;
    QString m_desc; // until the description label is made
    bool m_current = false;
    WExam *m_prerequisite;
    WSegment *m_segment;
    QWidget *m_line = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_descLabel = nullptr;
    bool m_tracked = false;
    Progress::Item m_progress;
    WMark::State m_markState;
    WMark *m_mark = nullptr;
    CourseHost *m_host = nullptr;
};
