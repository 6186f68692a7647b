// A text row (text and downloadable-text items): carries the HTML body for the text viewer,
// with its picture references pointing into the course's "data" folder. GUI thread.
#pragma once

#include <QDir>

#include "library/WContent.h"

class WText : public WContent {
    Q_OBJECT
public:
    WText(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite, QDir const &dir);

    // Every "/img" of a body (case-sensitive) becomes the file address of the data folder,
    // percent-encoded, so that any folder name reads back as the same path.
    static QString Pictures(QString const &html, QDir const &dir);

    QString const &Body() const { return m_body; }
    // The course's picture folder, which the body's pictures point into.
    QDir const &DataDir() const { return m_data; }

private:
    QString m_body;
    QDir m_data;
};
