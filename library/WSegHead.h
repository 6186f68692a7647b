// The clickable header of a segment: its name and an arrow that says whether the body is shown.
// A click folds or unfolds the segment unless the segment holds the current row. GUI thread.
#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

class WSegHead : public QWidget {
    Q_OBJECT
public:
    explicit WSegHead(QString const &name);

    // Shows the expanded or the collapsed arrow.
    void Expand(bool expanded);

    bool Clickable() const { return m_clickable; }
    void SetClickable(bool clickable) { m_clickable = clickable; }
    QLabel *Arrow() const { return m_arrow; }
    QLabel *Name() const { return m_name; }
    QGraphicsOpacityEffect *ArrowOpacity() const { return m_opacity; }

signals:
    // A left click while the head is clickable: the segment folds or unfolds.
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_clickable = true;
    QLabel *m_name;
    QLabel *m_arrow;
    QGraphicsOpacityEffect *m_opacity;
};
