/*
 * Builds a course row from its info document and turns input into requests: event() sends a left
 * click to the host and opens the menu for a right click or a long press. The menu's actions work
 * on the folder path and on the two ids that key the courses table. Deleting and clearing wait for
 * a dialog button, whose callback holds copies or a guarded pointer instead of the bare row.
 * SetShare makes the progress widgets on its first call, and ClearProgress goes back through it to
 * refresh them.
 */
#include "library/WCourse.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGestureEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTapAndHoldGesture>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/CourseFolder.h"
#include "core/Progress.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "core/WDialog.h"
#include "library/CourseHost.h"
#include "library/WAction.h"
#include "library/WSearch.h"
#include "player/WPane.h"

namespace {
constexpr int kSpacingPx = 5;
constexpr int kShareBarPx = 4;
QString const kShareBarSheet =
    QStringLiteral("QProgressBar {background: rgba(0, 0, 0, 25); border: 0}"
                   "QProgressBar::chunk {background: #e7d131}");
QString const kShareLabelSheet = QStringLiteral("font-size: 12px");
} // namespace

// Cancelling the system dialog gives an empty string, which ChangeStorage takes as no change.
WCourse::FolderChooser WCourse::chooseFolder = [](QWidget *parent, QString const &title,
                                                  QString const &start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
};

WCourse::WCourse(CourseHost *host, QByteArray const &lid, QByteArray const &cid, QString const &path,
                 QJsonObject const &info, QWidget *parent)
    : QWidget(parent), m_host(host), m_path(path), m_lid(lid), m_cid(cid) {
    setObjectName(QStringLiteral("course"));
    // Without this grab, event() would get no gesture events and a long press would open no menu.
    grabGesture(Qt::TapAndHoldGesture);
    QString const name = info.value(QStringLiteral("name")).toString();
    QString const desc = info.value(QStringLiteral("desc")).toString();
    m_nameKey = name.toLower();
    m_descKey = desc.toLower();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacingPx);

    m_name = new QLabel(WPane::Elide(WPane::DirMark() + name), this);
    m_name->setCursor(Qt::PointingHandCursor);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setToolTip(m_nameKey);
    // The elided text is far wider than the pane: it wraps, and only extreme lengths are cut.
    m_name->setWordWrap(true);
    layout->addWidget(m_name);

    m_desc = new QLabel(this);
    m_desc->setTextFormat(Qt::RichText);
    // The mark goes inside the first paragraph, where it sets that line's direction without
    // making an empty line of its own; every paragraph is laid out in the interface's direction.
    m_desc->setText(
        QStringLiteral("<div dir='%1' style='line-height: 1.1;'>").arg(WPane::Direction()) +
        WSearch::InFirstBlock(WPane::DirMark(), desc) + QStringLiteral("</div>"));
    m_desc->setObjectName(QStringLiteral("desc"));
    // A label without text interaction ignores mouse events, so a click on the description travels
    // up to the row and opens the course.
    m_desc->setTextInteractionFlags(Qt::NoTextInteraction);
    m_desc->setContentsMargins(0, 0, 0, 0);
    m_desc->setOpenExternalLinks(true);
    m_desc->setWordWrap(true);
    layout->addWidget(m_desc);
}

// The comparison is case-sensitive against lower-cased keys, so the caller has to lower-case the
// query: the name "Algebra" is found by "alg" but not by "Alg".
bool WCourse::Matches(QString const &query) const {
    return query.isEmpty() || m_nameKey.contains(query) || m_descKey.contains(query);
}

bool WCourse::event(QEvent *event) {
    // A disabled row takes no input; the base class refuses it and still handles the rest.
    if (!isEnabled())
        return QWidget::event(event);
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            Menu(mapToGlobal(mouse->localPos().toPoint()));
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            if (m_host)
                m_host->Course(m_lid, m_cid);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        // The result is null when the event carries only other gestures. The menu opens in the
        // started state alone, so later states of the same hold do not open it again.
        if (auto *hold =
                static_cast<QTapAndHoldGesture *>(gestures->gesture(Qt::TapAndHoldGesture)))
            if (hold->state() == Qt::GestureStarted)
                Menu(hold->position().toPoint());
        return true;
    }
    return QWidget::event(event);
}

// The entries are children of the menu, and the menu is also the context of their connections, so
// both end with it. The actions use the row, which owns the menu.
QMenu *WCourse::BuildMenu() {
    auto *menu = new QMenu(this);
    auto add = [menu](QString const &text, std::function<void()> const &action) {
        auto *entry = new WAction(text, menu);
        QObject::connect(entry, &QAction::triggered, menu, action);
        menu->addAction(entry);
        return entry;
    };
    add(tr("Support Page"), [this] { OpenUrl(SupportPage()); });
    add(tr("Download Page"), [this] {
        OpenUrl(DownloadPage());
    })->setEnabled(!DownloadPage().isEmpty());
    add(tr("Show Storage Location"), [this] { ShowStorage(); });
    add(tr("Change Storage Location"), [this] { ChangeStorage(); });
    add(tr("Delete Files"), [this] { DeleteFiles(); });
    add(tr("Delete Course"), [this] { DeleteCourse(); });
    // Needs a share from SetShare with something started; ClearProgress resets that flag, so the
    // next menu built lacks the entry.
    if (m_hasShare && m_share.started)
        add(tr("Clear Progress"), [this] { ClearProgress(); });
    return menu;
}

void WCourse::Menu(QPoint const &globalPos) {
    QMenu *menu = BuildMenu();
    menu->exec(globalPos);
    // Each call builds a new menu; without this they would pile up as children of the row.
    menu->deleteLater();
}

QString WCourse::SupportPage() const {
    return QStringLiteral("https://%1/%2/%3")
        .arg(domain, QString::fromLatin1(m_lid.toHex()), QString::fromLatin1(m_cid.toHex()));
}

QString WCourse::DownloadPage() const {
    QString page;
    // A failed lookup and an empty page give the same empty address, which greys out the menu
    // entry and which OpenUrl ignores.
    if (!Store::LoadPage(m_lid, &page) || page.isEmpty())
        return QString();
    // One arg call with all four strings fills the places in a single pass, so a "%1" inside the
    // page text is not replaced.
    return QStringLiteral("https://%1/%2/%3/#%4")
        .arg(domain, QString::fromLatin1(m_lid.toHex()), page, QString::fromLatin1(m_cid.toHex()));
}

void WCourse::OpenUrl(QString const &url) {
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

void WCourse::ShowStorage() {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(m_path)))
        return;
    auto *dialog = new WDialog(window());
    QString const path = m_path;
    dialog->Button(tr("Copy"), [path] { QApplication::clipboard()->setText(path); });
    dialog->Message(path.toHtmlEscaped(), true);
}

// Changes only where the course is looked for: no file is moved or copied here. m_path follows the
// table, so the row's later actions use the new folder.
void WCourse::ChangeStorage() {
    QString const chosen = chooseFolder(window(), tr("Choose New Location"), m_path);
    if (chosen.isEmpty())
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?"));
    q.addBindValue(chosen);
    q.addBindValue(m_lid);
    q.addBindValue(m_cid);
    q.exec();
    m_path = chosen;
}

void WCourse::DeleteFiles() {
    auto *dialog = new WDialog(window());
    QString const path = m_path;
    dialog->Button(tr("Cancel"));
    QByteArray const lid = m_lid;
    QByteArray const cid = m_cid;
    CourseHost *host = m_host;
    dialog->Button(tr("Delete Files"), [path, lid, cid, host] {
        // The download list's worker lets go of the course's files before they go.
        if (host)
            host->ReleaseFiles(lid, cid, QByteArray());
        // Only what the course's documents name goes: the folder may be the learner's home or
        // shared with another course, so it is never removed with what else it holds.
        QSqlQuery q;
        // The documents are read when the button is pressed, not when the dialog opens. Without a
        // row for these ids there is no list of files to go by, and nothing is removed.
        q.prepare(QStringLiteral("SELECT info, data FROM courses WHERE lid = ? AND cid = ?"));
        q.addBindValue(lid);
        q.addBindValue(cid);
        if (!q.exec() || !q.next())
            return;
        CourseFolder(path).RemoveCourse(QJsonDocument::fromJson(q.value(0).toByteArray()).object(),
                                        QJsonDocument::fromJson(q.value(1).toByteArray()).array());
    });
    dialog->Message(tr("Delete %1 Files?").arg(m_nameKey.toHtmlEscaped()), true);
}

// Takes the course out of the table and removes no files itself. DeleteFiles needs that table row,
// so it has to come first if both are wanted.
void WCourse::DeleteCourse() {
    auto *dialog = new WDialog(window());
    QByteArray const lid = m_lid;
    QByteArray const cid = m_cid;
    CourseHost *host = m_host;
    dialog->Button(tr("Cancel"));
    dialog->Button(tr("Delete Course"), [lid, cid, host] {
        if (host)
            host->ReleaseFiles(lid, cid, QByteArray());
        QSqlQuery q;
        q.prepare(QStringLiteral("DELETE FROM courses WHERE lid=? AND cid=?"));
        q.addBindValue(lid);
        q.addBindValue(cid);
        q.exec();
        // Comes after the DELETE, so that a list rebuilt from the table no longer finds the
        // course.
        if (host)
            host->CoursesChanged();
    });
    dialog->Message(tr("Delete %1 Course?").arg(m_nameKey.toHtmlEscaped()), true);
}

void WCourse::SetShare(CourseShare const &share) {
    m_hasShare = true;
    m_share = share;
    if (!m_shareBar) {
        m_shareBar = new QProgressBar(this);
        m_shareBar->setObjectName(QStringLiteral("share"));
        m_shareBar->setStyleSheet(kShareBarSheet);
        m_shareBar->setFixedHeight(kShareBarPx);
        m_shareBar->setTextVisible(false);
        m_shareBar->setRange(0, 100);
        m_shareLabel = new QLabel(this);
        m_shareLabel->setObjectName(QStringLiteral("share"));
        m_shareLabel->setStyleSheet(kShareLabelSheet);
        m_shareLabel->setWordWrap(true);
        layout()->addWidget(m_shareBar);
        layout()->addWidget(m_shareLabel);
    }
    // The bar stands for media only, while the label covers media, exams or both. With total 0,
    // exams 3 and passed 1, the label gets the exam text with 1 and 3 and the bar is hidden; with
    // neither media nor exams, both are hidden.
    bool const media = share.total > 0;
    QString text;
    if (media && share.exams > 0)
        text = tr("Share Both %1 %2 %3.").arg(share.Percent()).arg(share.passed).arg(share.exams);
    else if (media)
        text = tr("Share Watched %1.").arg(share.Percent());
    else if (share.exams > 0)
        text = tr("Share Exams %1 %2.").arg(share.passed).arg(share.exams);
    m_shareLabel->setText(WPane::DirMark() + text);
    // Tests the bare text, because the label's own text starts with the direction mark even when
    // there is nothing to say.
    m_shareLabel->setVisible(!text.isEmpty());
    m_shareBar->setValue(share.Percent());
    m_shareBar->setVisible(media);
}

void WCourse::ClearProgress() {
    auto *dialog = new WDialog(window());
    // The row may be destroyed while the dialog is open; the pointer then turns null and the
    // callback stops before clearing anything.
    QPointer<WCourse> self(this);
    dialog->Button(tr("Cancel"));
    dialog->Button(tr("Clear Progress"), [self] {
        if (!self || !Progress::Clear(self->m_share.ids))
            return;
        // Reached only once Progress::Clear has succeeded, so a failure leaves the display as it
        // was. The copy keeps the exam counts and the ids; only watched and started are reset.
        CourseShare share = self->m_share;
        share.watched = 0;
        share.started = false;
        self->SetShare(share);
    });
    dialog->Message(tr("Clear %1 Progress?").arg(m_nameKey.toHtmlEscaped()), true);
}

#include "moc_WCourse.cpp"
