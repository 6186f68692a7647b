// A segment of an opened course: a header and a body with the segment's description and its
// content rows. Starts collapsed; a query hides it when neither it nor any of its rows match.
// GUI thread.
#pragma once

#include "library/WSearch.h"

class QLabel;
class QVBoxLayout;
class WSegHead;

class WSegment : public WSearch {
    Q_OBJECT
public:
    // name and desc are kept as given, not lower-cased: a segment matches them unchanged.
    WSegment(QString const &name, QString const &desc, QWidget *parent = nullptr);

    bool Search(QString const &query) override;

    // Shows or hides the body and turns the header's arrow to match.
    void SetExpanded(bool expanded);
    bool Expanded() const { return m_expanded; }
    bool HoldsCurrent() const { return m_holdsCurrent; }
    void SetHoldsCurrent(bool holds) { m_holdsCurrent = holds; }

    QString const &Name() const { return m_name; }
    QString const &Desc() const { return m_desc; }
    WSegHead *Head() const { return m_head; }
    QWidget *Body() const { return m_body; }
    QVBoxLayout *BodyLayout() const { return m_bodyLayout; }
    // Null when the description shows no text.
    QLabel *DescLabel() const { return m_descLabel; }

private:
    QString m_name;
    QString m_desc;
    bool m_expanded = false;
    bool m_holdsCurrent = false;
    WSegHead *m_head;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QLabel *m_descLabel = nullptr;
};
