// A segment of an opened course: a header and a body with the segment's description and its
// content rows. Starts collapsed; a query hides it when neither it nor any of its rows match.
// GUI thread.
#pragma once

#include "library/CourseDoc.h"
#include "library/WSearch.h"

class QLabel;
class QVBoxLayout;
class WContent;
class WSegHead;

class WSegment : public WSearch {
    Q_OBJECT
public:
    explicit WSegment(CourseDoc::Segment const &segment, QWidget *parent = nullptr);

    bool Search(QString const &query) override;
    // Puts a row of the segment at the end of its body; while the row is the current one the
    // segment stays open and its head does not fold it.
    void Add(WContent *row);

    // Shows or hides the body and turns the header's arrow to match.
    void SetExpanded(bool expanded);
    bool Expanded() const { return m_expanded; }
    bool HoldsCurrent() const { return m_holdsCurrent; }

    QString const &Name() const { return m_value.name; }
    QString const &Desc() const { return m_value.desc; }
    WSegHead *Head() const { return m_head; }
    QWidget *Body() const { return m_body; }
    QVBoxLayout *BodyLayout() const { return m_bodyLayout; }
    // Null when the description shows no text.
    QLabel *DescLabel() const { return m_descLabel; }

private:
    void Hold(bool current);

    CourseDoc::Segment m_value;
    bool m_expanded = false;
    bool m_holdsCurrent = false;
    WSegHead *m_head;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QLabel *m_descLabel = nullptr;
};
