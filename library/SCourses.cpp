/*
 * Builds one row per stored course from a database query and filters the rows by visibility. Load
 * makes a fresh content widget, reads the local progress once and hands it to ShowShare for each
 * row, which fetches that course's documents and computes its share. Search works on the rows the
 * last Load left, found through Courses rather than a kept list.
 */
#include "library/SCourses.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/Store.h"
#include "library/CourseHost.h"
#include "library/CourseShare.h"
#include "library/WCourse.h"
#include "player/BButton.h"

namespace {
constexpr int kListMarginPx = 15;
constexpr int kListSpacingPx = 15;
} // namespace

SCourses::SCourses(CourseHost *host, QWidget *parent) : WSPane(parent), m_host(host) {
    Back()->hide();
    Title()->setText(tr("Courses List"));
    m_downloads = new BButton(HeadIcon(QStringLiteral("download")), tr("Scheduled Downloads"),
                              kButtonIconPx, kButtonPx);
    m_settings =
        new BButton(HeadIcon(QStringLiteral("setting")), tr("Settings"), kButtonIconPx, kButtonPx);
    TitleLayout()->addWidget(m_downloads);
    TitleLayout()->addWidget(m_settings);
}

bool SCourses::Load() {
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(kListMarginPx, kListMarginPx, kListMarginPx, kListMarginPx);
    layout->setSpacing(kListSpacingPx);
    // Swapped in before the query runs, so a failed query leaves an empty list instead of the
    // previous rows. The notice pointer is cleared next, since the old notice belonged to the
    // replaced content.
    SetContent(list);
    m_empty = nullptr;

    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT lid, cid, path, info FROM courses ORDER BY last DESC"))) {
        if (m_host)
            m_host->DbError(q.lastError());
        return false;
    }
    Progress::Items progress;
    bool const tracked = Progress::Load(&progress); // a database that keeps none shows none
    while (q.next()) {
        QJsonObject const info = QJsonDocument::fromJson(q.value(3).toByteArray()).object();
        auto *row = new WCourse(m_host, q.value(0).toByteArray(), q.value(1).toByteArray(),
                                q.value(2).toString(), info, list);
        if (tracked)
            ShowShare(row, progress);
        layout->addWidget(row);
    }
    if (layout->isEmpty()) {
        // Nothing to browse yet: say how courses get here rather than show a blank pane.
        m_empty = new QLabel(tr("Courses Empty."), list);
        m_empty->setObjectName(QStringLiteral("desc"));
        m_empty->setTextFormat(Qt::RichText);
        m_empty->setWordWrap(true);
        m_empty->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_empty);
    }
    layout->addStretch();
    return true;
}

void SCourses::ShowShare(WCourse *row, Progress::Items const &progress) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT data FROM courses WHERE lid = ? AND cid = ?"));
    q.addBindValue(row->Lid());
    q.addBindValue(row->Cid());
    QJsonObject learner;
    // The tests run in order, so the learner document is loaded only once the course's record is
    // found; if any of them fails, the row stays without a share.
    if (!q.exec() || !q.next() || !Store::LoadLearner(row->Lid(), &learner))
        return;
    QJsonArray const data = QJsonDocument::fromJson(q.value(0).toByteArray()).array();
    row->SetShare(CourseShare::Of(data, learner, progress));
}

void SCourses::Search(QString const &query) {
    // Rows are hidden, not removed, so a later query can bring them back; the empty-library notice
    // is not a row and is left alone.
    for (WCourse *course : Courses())
        course->setVisible(course->Matches(query));
}

QList<WCourse *> SCourses::Courses() const {
    // Searching direct children is enough, because the layout parents each row to the content
    // widget itself.
    return Content()->findChildren<WCourse *>(QString(), Qt::FindDirectChildrenOnly);
}

#include "moc_SCourses.cpp"
