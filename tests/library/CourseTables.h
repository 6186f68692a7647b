// The tables of course documents that both the course values and the course pane are checked
// against: which items become rows, their numbers, locks and prerequisites, ids in any case,
// malformed documents, and what a query shows. Documents are written inline with ' for ".
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace CourseTables {

// Takes the text by value because replace edits it in place. Every ' turns into ", so no name or
// description in these tables can hold an apostrophe. Text that fails to parse gives a null
// document, which Arr and Obj turn into an empty array or object.
inline QJsonDocument Doc(QString json) {
    return QJsonDocument::fromJson(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8());
}
inline QJsonArray Arr(QString const &json) {
    return Doc(json).array();
}
inline QJsonObject Obj(QString const &json) {
    return Doc(json).object();
}

// The learner document with access to the first 100 positions of the course unless it names
// its own limits.
inline QJsonObject Learner(QString const &learner) {
    QJsonObject doc = Obj(learner);
    // The default goes in only when the key is absent, so {'limit': 0} keeps its 0 and tests a
    // learner without access.
    if (!doc.contains(QLatin1String("limit")))
        doc.insert(QStringLiteral("limit"), Obj("{'c0ffee': [[1, 100]]}"));
    return doc;
}
inline QJsonObject Info() {
    // The _id has to equal the key of the default limit in Learner, and the limits written out in
    // Tree use it too.
    return Obj("{'_id': 'c0ffee', 'name': 'Course'}");
}

// Rows as number, kind (v a t e), "-" when locked, "<n" with its prerequisite's number.
inline void Tree() {
    // Columns come before the first newRow, and each row streams its values in column order. QTest
    // stores the string literals as QString, matching the column type.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("learner");
    QTest::addColumn<QString>("rows");
    // Has no limit of its own, so the unlocked rows expected below depend on the one that Learner
    // adds.
    QString const all = QStringLiteral("{'confs': 0}");
    QTest::newRow("unpublished left out")
        << "[{'type': 'vid', 'stat': 1, 'cdn': [1]}, {'type': 'txt', 'stat': 0}]" << all << "1v";
    // 3 is binary 11, so bit 0 is set and the text with stat 0 appears as row 2.
    QTest::newRow("unpublished shown with confs bit 0")
        << "[{'type': 'vid', 'stat': 1, 'cdn': [1]}, {'type': 'txt', 'stat': 0}]"
        << "{'confs': 3}"
        << "1v 2t";
    // 2 is binary 10, so bit 0 is clear: the text is dropped and the audio after it becomes number
    // 1.
    QTest::newRow("other confs bits show nothing more")
        << "[{'type': 'txt', 'stat': 0}, {'type': 'aud', 'stat': 1, 'cdn': [1]}]"
        << "{'confs': 2}"
        << "1a";
    QTest::newRow("empty cdn hides media even with confs")
        << "[{'type': 'vid', 'stat': 1, 'cdn': []}, {'type': 'aud', 'stat': 0, 'cdn': []}, "
           "{'type': 'txt', 'stat': 1}]"
        << "{'confs': 1}"
        << "1t";
    // Only the length of cdn counts: [0, 0] is enough to show the second video, which is number 1
    // because the dropped one uses no number.
    QTest::newRow("missing cdn reads as empty")
        << "[{'type': 'vid', 'stat': 1}, {'type': 'vid', 'stat': 1, 'cdn': [0, 0]}]" << all << "1v";
    // Limits count positions in the array, not row numbers. The segment is position 1, so [2, 3]
    // opens the video and the text, while the exam at position 4 is locked although its number is
    // 3.
    QTest::newRow("positions count every entry")
        << "[{'type': 'seg', 'stat': 1}, {'type': 'vid', 'stat': 1, 'cdn': [1]}, "
           "{'type': 'txt', 'stat': 1}, {'type': 'exm', 'stat': 1}]"
        << "{'limit': {'c0ffee': [[2, 3]]}}"
        << "1v 2t 3e-";
    // The hidden text still holds position 1, so [2, 2] opens the second entry, shown as row 1,
    // and leaves the third locked.
    QTest::newRow("hidden entries keep their positions")
        << "[{'type': 'txt', 'stat': 0}, {'type': 'txt', 'stat': 1}, {'type': 'txt', "
           "'stat': 1}]"
        << "{'limit': {'c0ffee': [[2, 2]]}}"
        << "1t 2t-";
    // A range may run past the end of the course: [4, 9] opens the fourth and last entry.
    QTest::newRow("several ranges, inclusive")
        << "[{'type': 'txt', 'stat': 1}, {'type': 'txt', 'stat': 1}, {'type': 'txt', "
           "'stat': 1}, {'type': 'txt', 'stat': 1}]"
        << "{'limit': {'c0ffee': [[1, 1], [4, 9]]}}"
        << "1t 2t- 3t- 4t";
    QTest::newRow("no entry for this course")
        << "[{'type': 'txt', 'stat': 1}, {'type': 'exm', 'stat': 1}]"
        << "{'limit': {'other': [[1, 9]]}}"
        << "1t- 2e-";
    QTest::newRow("no limit at all") << "[{'type': 'txt', 'stat': 1}]"
                                     << "{'limit': 0}"
                                     << "1t-";
    // A published entry of unknown type gets no row but uses up number 2, so the text is 3.
    QTest::newRow("unknown type leaves a gap")
        << "[{'type': 'vid', 'stat': 1, 'cdn': [1]}, {'type': 'pdf', 'stat': 1}, "
           "{'type': 'txt', 'stat': 1}]"
        << all << "1v 3t";
    // With stat 0 the unknown entry is dropped before numbering. The dls entry becomes row 2 and
    // is shown with the kind t.
    QTest::newRow("hidden unknown type leaves none")
        << "[{'type': 'vid', 'stat': 1, 'cdn': [1]}, {'type': 'pdf', 'stat': 0}, "
           "{'type': 'dls', 'stat': 1}]"
        << all << "1v 2t";
    QTest::newRow("segments take no number")
        << "[{'type': 'seg', 'stat': 1}, {'type': 'txt', 'stat': 1}, {'type': 'seg', "
           "'stat': 1}, {'type': 'txt', 'stat': 1}]"
        << all << "1t 2t";
    // An exam is gated by the one before it, then takes over for what follows: rows 2 and 3 wait
    // for exam 1, row 4 only for exam 3.
    QTest::newRow("prerequisite chain")
        << "[{'type': 'exm', 'stat': 1, 'exam': {'preq': 1}}, {'type': 'vid', 'stat': 1, "
           "'cdn': [1]}, {'type': 'exm', 'stat': 1, 'exam': {'preq': 1}}, {'type': 'txt', "
           "'stat': 1}]"
        << all << "1e 2v<1 3e<1 4t<3";
    // A preq of 7 gates just as 1 does, and the segment in between does not end the chain.
    QTest::newRow("chain runs across segments")
        << "[{'type': 'seg', 'stat': 1}, {'type': 'exm', 'stat': 1, 'exam': {'preq': 7}}, "
           "{'type': 'seg', 'stat': 1}, {'type': 'txt', 'stat': 1}]"
        << all << "1e 2t<1";
    QTest::newRow("skipped prerequisite gates nothing")
        << "[{'type': 'exm', 'stat': 0, 'exam': {'preq': 1}}, {'type': 'txt', 'stat': 1}]" << all
        << "1t";
    // A preq of 0.5 counts as none, the same as 0.
    QTest::newRow("exam without preq gates nothing")
        << "[{'type': 'exm', 'stat': 1, 'exam': {'preq': 0}}, {'type': 'txt', 'stat': 1}, "
           "{'type': 'exm', 'stat': 1, 'exam': {'preq': 0.5}}, {'type': 'txt', 'stat': 1}]"
        << all << "1e 2t 3e 4t";
}

// Documents of the wrong shape give an empty or partial tree.
inline void Malformed() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("learner");
    QTest::addColumn<QString>("rows");
    // The first four entries are not objects and have no stat, so bit 0 of confs is what keeps
    // them. They then act like unknown types and use numbers 1 to 4, leaving 5 for the text.
    QTest::newRow("entries of other types") << "[1, 'x', null, [], {'type': 'txt', 'stat': 1}]"
                                            << "{'confs': 1}"
                                            << "5t";
    // A stat given as the string '1' does not count as published.
    QTest::newRow("type not a string") << "[{'type': 5, 'stat': 1}, {'type': 'txt', 'stat': '1'}]"
                                       << "{}"
                                       << "";
    // The exam shows because its own stat is 1. A limit that is an array opens nothing, hence the
    // lock.
    QTest::newRow("learner of other types")
        << "[{'type': 'exm', 'stat': 1, '_id': 'a'}]"
        << "{'confs': 'all', 'limit': [1, 2], 'exams': {'a': 1}}"
        << "1e-";
    // None of these is a pair of numbers, so nothing opens; [1] alone does not open position 1.
    QTest::newRow("ranges of other shapes")
        << "[{'type': 'txt', 'stat': 1}, {'type': 'txt', 'stat': 1}]"
        << "{'limit': {'c0ffee': [2, [1], [3, 'x'], {'0': 1}]}}"
        << "1t- 2t-";
    QTest::newRow("numbers that are not whole")
        << "[{'type': 'txt', 'stat': 0.5}, {'type': 'txt', 'stat': 1e300}]"
        << "{}"
        << "";
}

// Ids of exams and courses match in any case; a row behind an exam not passed ends in "<".
inline void IdCase() {
    QTest::addColumn<QString>("examId");
    QTest::addColumn<QString>("passed");
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<QString>("limitKey");
    QTest::addColumn<QString>("rows");
    QTest::newRow("same case") << "5f01ab00112233445566778a"
                               << "5f01ab00112233445566778a"
                               << "c0ffee"
                               << "c0ffee"
                               << "1e 2t";
    QTest::newRow("exam in capitals") << "5F01AB00112233445566778A"
                                      << "5f01ab00112233445566778a"
                                      << "c0ffee"
                                      << "c0ffee"
                                      << "1e 2t";
    QTest::newRow("pass in capitals") << "5f01ab00112233445566778a"
                                      << "5F01AB00112233445566778A"
                                      << "c0ffee"
                                      << "c0ffee"
                                      << "1e 2t";
    // The ids differ only in their last digit, so the pass does not count and the text stays
    // behind the exam.
    QTest::newRow("another exam passed") << "5f01ab00112233445566778a"
                                         << "5f01ab00112233445566778b"
                                         << "c0ffee"
                                         << "c0ffee"
                                         << "1e 2t<";
    QTest::newRow("course in capitals") << "aa"
                                        << "aa"
                                        << "C0FFEE"
                                        << "c0ffee"
                                        << "1e 2t";
    QTest::newRow("limit key in capitals") << "aa"
                                           << "aa"
                                           << "c0ffee"
                                           << "C0FFEE"
                                           << "1e 2t";
    // The exam is passed, so no "<" appears, but the limit belongs to c0ffef and both rows are
    // locked.
    QTest::newRow("another course") << "aa"
                                    << "aa"
                                    << "c0ffee"
                                    << "c0ffef"
                                    << "1e- 2t-";
}

// The documents of an id-case row: an exam that gates a text, the pass and the limit of the row.
inline QString IdCaseData(QString const &examId) {
    // The id is pasted in unescaped, so it must not contain quotes. The exam is position 1 and the
    // text position 2, the two that the limit in IdCaseLearner covers.
    return "[{'type': 'exm', 'stat': 1, '_id': '" + examId +
           "', 'exam': {'preq': 1}}, {'type': 'txt', 'stat': 1}]";
}
inline QString IdCaseLearner(QString const &passed, QString const &limitKey) {
    return "{'exams': ['" + passed + "'], 'limit': {'" + limitKey + "': [[1, 2]]}}";
}
inline QString IdCaseInfo(QString const &courseId) {
    return "{'_id': '" + courseId + "', 'name': 'Course'}";
}

// The course the search table queries.
inline QString SearchCourse() {
    // Loose comes before the first segment and so belongs to none. Intro names both a segment and
    // a video in the other segment, which lets the table tell the two kinds of match apart.
    return "[{'type': 'exm', 'stat': 1, 'name': 'Loose'}, {'type': 'seg', 'stat': 1, 'name': "
           "'Intro'}, {'type': 'txt', 'stat': 1, 'name': 'Lesson', 'desc': 'First Chapter'}, "
           "{'type': 'seg', 'stat': 1, 'name': 'Parts', 'desc': 'All the basics'}, {'type': "
           "'vid', 'stat': 1, 'cdn': [1], 'name': 'Intro'}, {'type': 'txt', 'stat': 1, "
           "'name': 'Notes', 'desc': '<strong>Read</strong>'}]";
}

// What a query shows: rows by their lower-cased keys, markup included; segments by their name
// and description unchanged, or by any of their rows.
inline void Search() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("visible");
    QTest::newRow("empty") << ""
                           << "Loose [Intro] Lesson [Parts] Intro Notes";
    // The video's key is lower-cased and matches, bringing its segment Parts along. The segment
    // Intro keeps its capital and does not match.
    QTest::newRow("row found lower-cased, segment not") << "intro"
                                                        << "[Parts] Intro";
    // The query is not lower-cased, so it misses the video's key and finds only the segment, whose
    // row Lesson stays hidden.
    QTest::newRow("segment by its own case") << "Intro"
                                             << "[Intro]";
    QTest::newRow("segment description, rows stay filtered") << "basics"
                                                             << "[Parts]";
    // The match is inside the <strong> tag of the description of Notes, not in its visible text.
    QTest::newRow("markup of a row description") << "strong"
                                                 << "[Parts] Notes";
    QTest::newRow("row description text") << "chapter"
                                          << "[Intro] Lesson";
    QTest::newRow("row outside any segment") << "loo"
                                             << "Loose";
    QTest::newRow("nothing") << "zzz"
                             << "";
}

} // namespace CourseTables
