// The sidebar: the container of the panes (course list, course, download list, settings), one
// of which shows at a time. The panes join it as they are built. GUI thread.
#pragma once

#include <QFrame>

class QVBoxLayout;
class SCourses;
class SDownloads;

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
    // Clears the player area and shows the download list.
    void Download();
    // Clears the player area and shows the settings page, once it exists.
    void Setting();
    // The settings page joins here when it is built (after the download list).
    void SetSettings(QWidget *settings);

    // The download list; null before Init.
    SDownloads *Downloads() const { return m_downloads; }

signals:
    // Another pane than the course list is about to show: the player area goes back to the logo.
    void Clearing();

private:
    QVBoxLayout *m_layout;
    void Show(QWidget *pane);

    QWidget *m_home = nullptr; // the course list, once it exists
    SDownloads *m_downloads = nullptr;
    QWidget *m_settings = nullptr;
};
