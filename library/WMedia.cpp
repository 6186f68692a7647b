#include "library/WMedia.h"

#include <QFileInfo>
#include <QGestureEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTapAndHoldGesture>

#include "app/Configs.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "app/WSide.h"
#include "downloads/CourseFolder.h"
#include "downloads/SDownloads.h"
#include "library/Json.h"
#include "library/WAction.h"

WMedia::WMedia(int rowNumber, QJsonObject const &item, WSegment *segment, WExam *prerequisite,
               bool enabled, SCourse *pane, QDir const &dir)
    : WContent(rowNumber, item, segment, prerequisite, enabled, Media), m_pane(pane), m_dir(dir) {
    m_audio = Json::Str(item.value(QLatin1String("type"))) == QLatin1String("aud");
    QJsonArray const sizes = Json::Arr(item.value(QLatin1String("size")));
    QJsonArray const servers = Json::Arr(item.value(QLatin1String("cdn")));
    for (int v = 0; v < 2; ++v) {
        m_sizes[v] = Json::Long(sizes.at(v));
        m_servers[v] = Json::Int(servers.at(v));
    }
    m_image = Json::Str(item.value(QLatin1String("img")));
    for (QJsonValue const &entry : Json::Arr(item.value(QLatin1String("items")))) {
        QJsonObject const chapter = Json::Obj(entry);
        m_chapters.append(Chapter{Json::Str(chapter.value(QLatin1String("name"))),
                                  Json::Int(chapter.value(QLatin1String("time")))});
    }
    grabGesture(Qt::TapAndHoldGesture);
}

MediaItem WMedia::Item() const {
    MediaItem item;
    item.id = Id();
    item.size = m_sizes[0];
    item.lowSize = m_sizes[1];
    item.servers = m_servers[0];
    item.lowServers = m_servers[1];
    return item;
}

NowPlaying WMedia::Info() const {
    NowPlaying info;
    info.name = Name();
    info.duration = Duration();
    info.chapters = m_chapters;
    info.video = !m_audio;
    info.image = m_image;
    return info;
}

bool WMedia::event(QEvent *event) {
    if (!isEnabled())
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (Win *win = Main())
                win->Start(this);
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
        if (hold && hold->state() == Qt::GestureStarted)
            Menu(hold->position().toPoint());
        return true;
    }
    return false;
}

QMenu *WMedia::BuildMenu() {
    auto *menu = new QMenu(this);
    bool const low = CONFS && CONFS->vlow && m_sizes[1] != 0;
    CourseFolder::Variant const variant =
        low ? CourseFolder::Variant::Low : CourseFolder::Variant::Normal;
    CourseFolder const folder(m_dir.path());
    qint64 const size = m_sizes[low ? 1 : 0];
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
    menu->deleteLater();
}

// The download list inserts the row, shows it and starts it when the queue may run; a variant
// already queued adds nothing.
void WMedia::AddDownload(bool low, qint64 size) {
    Win *win = Main();
    if (!win || !win->Side()->Downloads())
        return;
    win->Side()->Downloads()->Add(win->Lid(), win->Cid(), Id(), low ? 1 : 0, size, Name());
}

void WMedia::MarkWatched() {
    Spans spans;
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
    QPointer<WMedia> self(this);
    dialog->Button(tr("Delete File"), [self] {
        if (self)
            if (Win *win = self->Main())
                win->Remove(self);
    });
    dialog->Message(tr("Delete %1 File?").arg(Name().toHtmlEscaped()), true);
}

#include "moc_WMedia.cpp"
