// The course pane: the opened course as segments holding content rows, built in one pass from
// the course's info, data and learner documents, and searchable. GUI thread.
#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "player/WSPane.h"

class CourseHost;
class QVBoxLayout;

class SCourse : public WSPane {
    Q_OBJECT
public:
    explicit SCourse(QWidget *parent = nullptr);

    // Whom the pane and its rows ask to leave the course, open a row, act on files.
    void SetHost(CourseHost *host) { m_host = host; }

    // Replaces the tree with the course's and shows the pane. dir: the course folder, whose
    // "data" holds the course's pictures. Malformed documents give an empty or partial tree.
    void Course(QDir const &dir, QJsonObject const &info, QJsonArray const &data,
                QJsonObject const &learner);
    // Applies a lower-cased query to the segments and to the rows outside any segment.
    void Search(QString const &query) override;

    QVBoxLayout *ContentLayout() const { return m_layout; }

private:
    QVBoxLayout *m_layout = nullptr;
    CourseHost *m_host = nullptr;
};
