// An opened course as plain values: its info, data and learner documents read once into the
// segments and items the course pane shows, every field resolved and defaulted, with the
// learner's access and the chain of prerequisite exams worked out. No widget is involved, so
// the rules are tested (and fuzzed) on their own; the pane builds its rows from these values.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include "player/Chapter.h"

namespace CourseDoc {

struct Segment {
    // Kept as written, not lower-cased: a segment matches a query against them unchanged.
    QString name;
    QString desc;
};

struct Item {
    enum Kind { Media = 0, Text = 1, Exam = 2 };

    Kind kind = Media;
    QString type;        // "vid", "aud", "txt", "dls" or "exm"
    int number = 0;      // the row number; unknown types leave a gap
    qint64 position = 0; // 1-based place in the data document, which access ranges count
    QByteArray id;       // the 12 bytes of "_id"; empty when it is not hexadecimal
    QString name;
    QString desc;    // HTML
    QString nameKey; // lower-cased, for search
    QString descKey;
    int duration = 0;        // media and text: seconds; exam: minutes; 0 when out of range
    qint64 labelSeconds = 0; // what the row's duration label shows
    bool enabled = false;    // inside one of the learner's access ranges
    int segment = -1;        // index into Course::segments; -1 outside any segment
    int prerequisite = -1;   // index into Course::items of the exam to pass first; -1 none

    // Media items.
    bool audio = false;
    qint64 sizes[2] = {0, 0}; // bytes of the normal and the low variant
    int servers[2] = {0, 0};  // download servers of each variant
    QString image;            // the item's own picture; empty uses the course's
    Chapters chapters;

    // Text items: the HTML body as written ("/img" not yet pointed at the course folder).
    QString body;

    // Exam items.
    bool passed = false; // named in the learner document's "exams"
    bool gates = false;  // a prerequisite: later items need it passed
    bool online = false; // the service is asked before each attempt
    int minPercent = 0;
    int waitMinutes = 0;
    QJsonArray questions;
};

struct Course {
    QString title;
    QVector<Segment> segments;
    QVector<Item> items; // only the shown ones, in document order
};

// Reads the three documents as the course opening passes them (malformed ones come in empty):
// never fails; what is missing or of another type takes its default.
Course Read(QJsonObject const &info, QJsonArray const &data, QJsonObject const &learner);

// Whether an item or a segment matches a lower-cased query; the empty query matches all.
bool Matches(Item const &item, QString const &query);
bool Matches(Segment const &segment, QString const &query);

} // namespace CourseDoc
