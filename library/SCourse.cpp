#include "library/SCourse.h"

#include <QLabel>
#include <QVBoxLayout>

#include "library/CourseDoc.h"
#include "library/CourseHost.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "player/BButton.h"
#include "player/LElide.h"

SCourse::SCourse(QWidget *parent) : WSPane(parent) {
    // Back to the course list, through the host, which keeps a running exam on screen.
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_host)
            m_host->LeaveCourse();
    });
}

void SCourse::Course(QDir const &dir, QJsonObject const &info, QJsonArray const &data,
                     QJsonObject const &learner) {
    CourseDoc::Course const course = CourseDoc::Read(info, data, learner);
    m_title->SetFullText(course.title);
    m_title->setToolTip(course.title);

    auto *content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 10);

    Progress::Items progress;
    bool const tracked = Progress::Load(&progress); // a database that keeps none shows none

    QVector<WSegment *> segments;
    segments.reserve(course.segments.size());
    for (CourseDoc::Segment const &value : course.segments)
        segments.append(new WSegment(value));
    QVector<WContent *> rows(course.items.size(), nullptr);
    int placed = 0; // segments already in the layout, which keeps the document's order
    for (int i = 0; i < course.items.size(); ++i) {
        CourseDoc::Item const &item = course.items[i];
        // Segments without rows still show, in their place.
        int const upTo = item.segment < 0 ? placed : item.segment + 1;
        for (; placed < upTo; ++placed)
            m_layout->addWidget(segments[placed]);
        WSegment *segment = item.segment < 0 ? nullptr : segments[item.segment];
        auto *prerequisite =
            item.prerequisite < 0 ? nullptr : qobject_cast<WExam *>(rows[item.prerequisite]);
        WContent *row = nullptr;
        switch (item.kind) {
        case CourseDoc::Item::Text:
            row = new WText(item, segment, prerequisite, dir);
            break;
        case CourseDoc::Item::Exam:
            row = new WExam(item, segment, prerequisite);
            break;
        case CourseDoc::Item::Media:
            row = new WMedia(item, segment, prerequisite, this, dir);
            break;
        }
        rows[i] = row;
        row->SetHost(m_host);
        if (tracked)
            row->ShowProgress(progress.value(row->Id()));
        if (segment) {
            segment->Add(row);
        } else {
            row->Populate();
            m_layout->addWidget(row);
        }
    }
    for (; placed < segments.size(); ++placed)
        m_layout->addWidget(segments[placed]);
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
