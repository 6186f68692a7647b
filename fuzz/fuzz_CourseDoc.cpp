// Feeds arbitrary course documents to the course reader: the input holds the info document, the
// data document, the learner document and a query, separated by NUL bytes. Documents that do
// not parse, or parse to the wrong kind, go in empty, as the course opening passes them. The
// course's values are read and searched with the query, and what the course pane relies on is
// checked: every reference points at a segment or an earlier gating exam, numbers grow.
#include <cstddef>
#include <cstdint>

#include <sanitizer/lsan_interface.h>

#include <QJsonDocument>
#include <QList>

#include "library/CourseDoc.h"

namespace {
QByteArray Part(QList<QByteArray> const &parts, int i) {
    return i < parts.size() ? parts[i] : QByteArray();
}
} // namespace

// Each input allocates a few kilobytes; the sanitizer's default quarantine (256 MB, never given
// back) would make the memory grow for the whole run and hide a real growth. 16 MB still holds
// the freed memory of thousands of inputs for catching a use after free.
extern "C" char const *__asan_default_options() {
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<QByteArray> const parts =
        QByteArray::fromRawData(reinterpret_cast<char const *>(data), int(size)).split('\0');
    QJsonObject info;
    QJsonArray items;
    QJsonObject learner;
    {
        // Qt 5.15's JSON parser leaks the earlier value of a repeated key when that value is
        // an array or an object; that is the library's, not the course model's.
        __lsan::ScopedDisabler parserLeaks;
        info = QJsonDocument::fromJson(Part(parts, 0)).object();
        items = QJsonDocument::fromJson(Part(parts, 1)).array();
        learner = QJsonDocument::fromJson(Part(parts, 2)).object();
    }
    QString const query = QString::fromUtf8(Part(parts, 3)).toLower();

    CourseDoc::Course const course = CourseDoc::Read(info, items, learner);
    unsigned sum = 0;
    int number = 0;
    for (int i = 0; i < course.items.size(); ++i) {
        CourseDoc::Item const &item = course.items[i];
        if (item.number <= number || item.segment >= course.segments.size() || item.segment < -1)
            __builtin_trap();
        number = item.number;
        // Only an earlier prerequisite exam gates an item.
        if (item.prerequisite >= i || item.prerequisite < -1 ||
            (item.prerequisite >= 0 &&
             (course.items[item.prerequisite].kind != CourseDoc::Item::Exam ||
              !course.items[item.prerequisite].gates)))
            __builtin_trap();
        sum += unsigned(CourseDoc::Matches(item, query)) + unsigned(item.duration) +
               unsigned(item.sizes[1]) + unsigned(item.chapters.size()) +
               unsigned(item.body.size()) + unsigned(item.questions.size());
    }
    for (CourseDoc::Segment const &segment : course.segments)
        sum += unsigned(CourseDoc::Matches(segment, query));
    return sum == 0xdeadbeef ? 1 : 0;
}
