// The sidebar: the container of the panes (course list, course, download list, settings), one
// of which shows at a time. The panes join it as they are built. GUI thread.
#pragma once

#include <QFrame>

class QVBoxLayout;
class SCourses;

class WSide : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidthPx = 350;

    explicit WSide(QWidget *parent = nullptr);

    // Adds a pane below the others, hidden until it is shown.
    void Add(QWidget *pane);
    // The panes' own set-up once the window is on screen.
    void Init();
    // Hides every pane, then rebuilds the course list from the database and shows it; after a
    // failed query the window's database-error dialog shows instead.
    void Home();
    // The course list: the first pane added.
    SCourses *Courses() const;

private:
    QVBoxLayout *m_layout;
    QWidget *m_home = nullptr; // the course list, once it exists
};
