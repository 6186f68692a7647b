#include "library/SCourse.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Win.h"
#include "library/CourseShare.h"
#include "library/Json.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "player/BButton.h"
#include "player/LElide.h"

namespace {
struct Range {
    qint64 from;
    qint64 to;
};

QVector<Range> Ranges(QJsonObject const &learner, QJsonObject const &info) {
    QJsonObject const limits = Json::Obj(learner.value(QLatin1String("limit")));
    QVector<Range> ranges;
    for (QJsonValue const &entry :
         Json::Arr(Json::ById(limits, Json::Str(info.value(QLatin1String("_id")))))) {
        QJsonArray const pair = Json::Arr(entry);
        ranges.append(Range{Json::Long(pair.at(0)), Json::Long(pair.at(1))});
    }
    return ranges;
}

bool InRange(QVector<Range> const &ranges, qint64 position) {
    for (Range const &r : ranges)
        if (r.from <= position && position <= r.to)
            return true;
    return false;
}
} // namespace

SCourse::SCourse(QWidget *parent) : WSPane(parent) {
    // Back to the course list, through the window, which keeps a running exam on screen.
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (auto *win = qobject_cast<Win *>(window()))
            win->LeaveCourse();
    });
}

void SCourse::Course(QDir const &dir, QJsonObject const &info, QJsonArray const &data,
                     QJsonObject const &learner) {
    QString const title = Json::Str(info.value(QLatin1String("name")));
    m_title->SetFullText(title);
    m_title->setToolTip(title);

    auto *content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 10);

    bool const showAll = CourseShare::ShowAll(learner);
    QVector<Range> const ranges = Ranges(learner, info);
    QJsonArray const passed = Json::Arr(learner.value(QLatin1String("exams")));
    Progress::Items progress;
    bool const tracked = Progress::Load(&progress); // a database that keeps none shows none

    WSegment *segment = nullptr;
    WExam *prerequisite = nullptr;
    int number = 0;
    for (int i = 0; i < data.size(); ++i) {
        qint64 const position = i + 1; // every entry counts, whatever it shows
        QJsonObject const item = Json::Obj(data.at(i));
        QString const type = Json::Str(item.value(QLatin1String("type")));
        bool const media = type == QLatin1String("vid") || type == QLatin1String("aud");
        if (!CourseShare::Shown(item, showAll))
            continue;
        if (type == QLatin1String("seg")) {
            segment = new WSegment(Json::Str(item.value(QLatin1String("name"))),
                                   Json::Str(item.value(QLatin1String("desc"))));
            m_layout->addWidget(segment);
            continue;
        }
        bool const enabled = InRange(ranges, position);
        ++number; // unknown types leave a gap in the numbering
        WContent *row = nullptr;
        if (type == QLatin1String("txt") || type == QLatin1String("dls"))
            row = new WText(number, item, segment, prerequisite, enabled, dir);
        else if (type == QLatin1String("exm"))
            row = new WExam(number, item, segment, prerequisite, enabled, passed);
        else if (media)
            row = new WMedia(number, item, segment, prerequisite, enabled, this, dir);
        if (!row)
            continue;
        if (tracked)
            row->ShowProgress(progress.value(row->Id()));
        if (segment) {
            segment->BodyLayout()->addWidget(row);
        } else {
            row->Populate();
            m_layout->addWidget(row);
        }
        // A prerequisite exam gates every later row, and keeps the one before it: a chain.
        auto *exam = qobject_cast<WExam *>(row);
        if (exam && exam->IsPrerequisite())
            prerequisite = exam;
    }
    m_layout->addStretch();
    SetContent(content);
    show();
}

void SCourse::Search(QString const &query) {
    if (!m_layout)
        return; // no course yet
    // Each row shown in a visible tree would lay the whole tree out again; with the tree's
    // layout held, it is laid out once at the end.
    m_layout->setEnabled(false);
    for (QObject *child : m_content->children())
        if (auto *entry = qobject_cast<WSearch *>(child))
            entry->Search(query);
    m_layout->setEnabled(true);
    m_layout->activate();
}

#include "moc_SCourse.cpp"
