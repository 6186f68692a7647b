/*
 * Turns clicks and holds on a media row into playback, downloads, deletion and progress changes. A
 * left release goes straight to the CourseHost; a right release or a tap-and-hold builds a fresh
 * menu from the variant chosen, the file on disk and the watched spans at that moment. The menu's
 * handlers then call the host or Progress, and deletion asks first.
 */
#include "library/WMedia.h"

#include <QFileInfo>
#include <QGestureEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTapAndHoldGesture>

#include "core/Configs.h"
#include "core/CourseFolder.h"
#include "core/WDialog.h"
#include "library/CourseHost.h"
#include "library/WAction.h"

WMedia::WMedia(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite,
               SCourse *pane, QDir const &dir)
    : WContent(item, segment, prerequisite), m_pane(pane), m_dir(dir) {
    // Without this grab Qt sends the row no gesture events, and event() could not open the menu on
    // a hold.
    grabGesture(Qt::TapAndHoldGesture);
}

MediaItem WMedia::Item() const {
    MediaItem item;
    item.id = Id();
    // Index 0 is the normal variant and index 1 the low one, for sizes and servers alike.
    item.size = Value().sizes[0];
    item.lowSize = Value().sizes[1];
    item.servers = Value().servers[0];
    item.lowServers = Value().servers[1];
    return item;
}

NowPlaying WMedia::Info() const {
    NowPlaying info;
    info.name = Name();
    info.duration = Duration();
    info.chapters = Value().chapters;
    info.video = !Value().audio;
    info.image = Value().image;
    return info;
}

bool WMedia::event(QEvent *event) {
    if (!isEnabled())
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (CourseHost *host = Host())
                host->Start(this);
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            Menu(mapToGlobal(mouse->localPos().toPoint()));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        auto *hold = static_cast<QTapAndHoldGesture *>(gestures->gesture(Qt::TapAndHoldGesture));
        // The gesture arrives again as it changes and ends; opening only at its start gives one
        // menu per hold. Its position is already global, unlike the mouse's.
        if (hold && hold->state() == Qt::GestureStarted)
            Menu(hold->position().toPoint());
        return true;
    }
    return false;
}

QMenu *WMedia::BuildMenu() {
    auto *menu = new QMenu(this);
    // A low size of 0 means there is no low file, so the normal variant is used even when the
    // setting asks for low.
    bool const low = CONFS && CONFS->vlow && Value().sizes[1] != 0;
    CourseFolder::Variant const variant =
        low ? CourseFolder::Variant::Low : CourseFolder::Variant::Normal;
    CourseFolder const folder(m_dir.path());
    qint64 const size = Value().sizes[low ? 1 : 0];
    // With a size of 100 and 40 bytes stored, both this entry and the delete entry appear; at 100
    // only the latter does.
    if (folder.StoredLength(Id(), variant) < size) {
        auto *add = new WAction(tr("Add to Download List"), menu);
        connect(add, &QAction::triggered, this, [this, low, size] { AddDownload(low, size); });
        menu->addAction(add);
    }
    if (QFileInfo::exists(folder.MediaPath(Id(), variant))) {
        auto *remove = new WAction(tr("Delete File"), menu);
        connect(remove, &QAction::triggered, this, &WMedia::ConfirmDelete);
        menu->addAction(remove);
    }
    if (Tracked()) {
        Spans const &spans = Tracking().spans;
        if (Duration() > 0 && Progress::Share(spans, Duration()) < 100) {
            auto *watched = new WAction(tr("Mark as Watched"), menu);
            connect(watched, &QAction::triggered, this, &WMedia::MarkWatched);
            menu->addAction(watched);
        }
        if (!spans.isEmpty()) {
            auto *clear = new WAction(tr("Clear Progress"), menu);
            connect(clear, &QAction::triggered, this, &WMedia::ClearProgress);
            menu->addAction(clear);
        }
    }
    return menu;
}

void WMedia::Menu(QPoint const &globalPos) {
    QMenu *menu = BuildMenu();
    // A complete document never leaves both entries out; a size of 0 with no file would.
    if (!menu->actions().isEmpty())
        menu->exec(globalPos);
    // Each opening builds a new menu, which would otherwise stay with the row as its child.
    menu->deleteLater();
}

// The download list inserts the row, shows it and starts it when the queue may run; a variant
// already queued adds nothing.
void WMedia::AddDownload(bool low, qint64 size) {
    if (CourseHost *host = Host())
        host->Download(this, low ? 1 : 0, size);
}

void WMedia::MarkWatched() {
    Spans spans;
    // The row takes the new spans only when Progress returns true; otherwise it keeps its old
    // ones.
    if (Progress::SetWatched(Id(), Duration(), &spans))
        SetSpans(spans);
}

void WMedia::ClearProgress() {
    if (Progress::Clear({Id()}))
        SetSpans(Spans());
}

void WMedia::ConfirmDelete() {
    auto *dialog = new WDialog(window());
    dialog->Button(tr("Cancel"));
    // The dialog hangs on the window and can outlive the row; this pointer turns null when the row
    // is deleted.
    QPointer<WMedia> self(this);
    dialog->Button(tr("Delete File"), [self] {
        if (self)
            if (CourseHost *host = self->Host())
                host->Remove(self);
    });
    dialog->Message(tr("Delete %1 File?").arg(Name().toHtmlEscaped()), true);
}

#include "moc_WMedia.cpp"
