// The course list: the sidebar's home pane, every stored course with the most recently opened
// first, searchable, with buttons to the download list and the settings. GUI thread.
#pragma once

#include <QList>

#include "core/Progress.h"
#include "player/WSPane.h"

class BButton;
class QLabel;
class QVBoxLayout;
class WCourse;
class CourseHost;

class SCourses : public WSPane {
    Q_OBJECT
public:
    explicit SCourses(CourseHost *host, QWidget *parent = nullptr);

    // Rebuilds the rows from the database, newest opening first; with no course the list holds
    // the notice that tells how courses are added. A failed query goes to the window's database
    // error report and gives false, leaving the list empty.
    bool Load();

    void Search(QString const &query) override;

    BButton *DownloadsButton() const { return m_downloads; }
    BButton *SettingsButton() const { return m_settings; }
    // The notice of an empty library; null while the list has courses.
    QLabel *EmptyNotice() const { return m_empty; }
    QList<WCourse *> Courses() const;

private:
    // The course's share, from its data document, its package's learner document and the
    // local progress.
    void ShowShare(WCourse *row, Progress::Items const &progress);

    CourseHost *m_host;
    BButton *m_downloads;
    BButton *m_settings;
    QLabel *m_empty = nullptr;
};
