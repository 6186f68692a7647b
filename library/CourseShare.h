// How far the learner has come in a course, from its documents and the local progress: watched
// seconds of its visible media items over their total, and exams passed over exams. Pure values;
// the course list shows them.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include "core/Progress.h"

struct CourseShare {
    qint64 watched = 0; // seconds, each item counted up to its duration
    qint64 total = 0;   // seconds of the visible media items
    int passed = 0;
    int exams = 0;
    bool started = false;  // something of the course is watched or read
    QList<QByteArray> ids; // every item of the course, shown or not

    // Whether an item of a data document appears in the course pane: an unpublished item only
    // when the learner's settings show everything, a media item only with download servers.
    static bool Shown(QJsonObject const &item, bool showAll);
    // Whether the learner document shows unpublished items.
    static bool ShowAll(QJsonObject const &learner);

    // Hidden items are left out; locked ones count, since they are part of the course still to
    // be done.
    static CourseShare Of(QJsonArray const &data, QJsonObject const &learner,
                          Progress::Items const &progress);

    int Percent() const { return Progress::Percent(watched, total); }
};
