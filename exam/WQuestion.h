// One question of the exam screen: its id and the group of its answer buttons, whose ids are
// the answers' indexes in the course document (0 is the correct one). User-interface thread.
#pragma once

#include <QByteArray>
#include <QWidget>

class QButtonGroup;

class WQuestion : public QWidget {
    Q_OBJECT
public:
    explicit WQuestion(QByteArray const &id, QWidget *parent = nullptr);

    QByteArray const &Id() const { return m_id; }
    QButtonGroup *Group() const { return m_group; }
    // The chosen answer's index, or -1 when none is chosen.
    int Answer() const;
    // Leaves no answer chosen (an exclusive group cannot uncheck its button by itself).
    void Clear();

protected:
    // Lets the style sheet draw the dotted rule above the question.
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray m_id;
    QButtonGroup *m_group;
};
