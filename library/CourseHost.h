// What the course list, the course pane and its rows ask of the program that holds them: open
// a course or a row, leave the course, fetch or remove an item's files, report a failed query.
// The main window implements it; the panes are given it when they are built, and rows reach it
// through their course pane. GUI thread.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QSqlError;
class WContent;
class WMedia;

class CourseHost {
public:
    virtual ~CourseHost() = default;

    // Opens a course of the library into the course pane.
    virtual void Course(QByteArray const &lid, QByteArray const &cid) = 0;
    // Leaves the open course for the course list (unless an exam runs).
    virtual void LeaveCourse() = 0;
    // Opens a content row of the open course, as a click on it does.
    virtual void Start(WContent *content) = 0;
    // Deletes both local files of a media item, stopping it first when it plays.
    virtual void Remove(WMedia *media) = 0;
    // Adds a variant of a media item of the open course (0 normal, 1 low) to the download list.
    virtual void Download(WMedia *media, int variant, qint64 size) = 0;
    // Before a course's files (or one item's, when mid is not empty) are removed: whatever
    // fetches them lets go.
    virtual void ReleaseFiles(QByteArray const &lid, QByteArray const &cid,
                              QByteArray const &mid) = 0;
    // The library's courses changed: the course list is built again once the event that
    // changed them has returned (the card whose menu asked goes with the old list).
    virtual void CoursesChanged() = 0;
    // Reports a failed query; false when there was no error.
    virtual bool DbError(QSqlError const &error) = 0;
};
