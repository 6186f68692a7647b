// A video or audio row: the item's files (sizes and download servers of both variants), its
// chapters and cover picture, and a context menu that adds the file to the download list or
// deletes it. GUI thread.
#pragma once

#include <QDir>

#include "library/WContent.h"
#include "playback/MediaItem.h"
#include "player/NowPlaying.h"

class QMenu;
class SCourse;
class WAction;

class WMedia : public WContent {
    Q_OBJECT
public:
    WMedia(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite, SCourse *pane,
           QDir const &dir);

    // Builds the context menu and runs it at a global position.
    void Menu(QPoint const &globalPos);
    // The context menu, parented to the row: "Add to Download List" while the file on disk is
    // short of its variant's size, "Delete File" while it exists; where progress is kept,
    // "Mark as Watched" until all of it is, "Clear Progress" once some is.
    QMenu *BuildMenu();

    bool Audio() const { return Value().audio; }
    qint64 Size(int variant) const { return Value().sizes[variant]; }
    int Servers(int variant) const { return Value().servers[variant]; }
    QString const &Image() const { return Value().image; }
    SCourse *Pane() const { return m_pane; }
    QDir const &Dir() const { return m_dir; }
    Chapters const &ChapterList() const { return Value().chapters; }

    // What a playback run and the player screen need of the item.
    MediaItem Item() const;
    NowPlaying Info() const;

protected:
    bool event(QEvent *event) override;

private:
    void AddDownload(bool low, qint64 size);
    void ConfirmDelete();
    void MarkWatched();
    void ClearProgress();

    SCourse *m_pane;
    QDir m_dir;
};
