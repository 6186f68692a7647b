// The course values, read without a widget: the same tables the course pane is checked against
// (which items show, their numbers, locks, prerequisites and segments; ids in any case;
// malformed documents; search), and every field of each kind with its defaults.
#include <QTest>

#include "library/CourseDoc.h"
#include "library/CourseTables.h"

using CourseDoc::Item;

namespace {
// The table's summary of a course: number, kind (v a t e), "-" when locked, "<n" with its
// prerequisite's number.
QString Summary(CourseDoc::Course const &course) {
    QStringList parts;
    for (Item const &item : course.items) {
        QString s = QString::number(item.number);
        if (item.kind == Item::Media)
            s += item.audio ? QLatin1Char('a') : QLatin1Char('v');
        else
            s += QLatin1Char("vte"[item.kind]);
        if (!item.enabled)
            s += QLatin1Char('-');
        if (item.prerequisite >= 0)
            s += QLatin1Char('<') + QString::number(course.items[item.prerequisite].number);
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

CourseDoc::Course Read(QString const &data, QString const &learner) {
    return CourseDoc::Read(CourseTables::Info(), CourseTables::Arr(data),
                           CourseTables::Learner(learner));
}
} // namespace

class tst_CourseDoc : public QObject {
    Q_OBJECT

    static void CompareSummary() {
        QFETCH(QString, data);
        QFETCH(QString, learner);
        QFETCH(QString, rows);
        QCOMPARE(Summary(Read(data, learner)), rows);
    }

private slots:
    // The tree table and the malformed table have the same columns.
    void tree_data() { CourseTables::Tree(); }
    void tree() { CompareSummary(); }
    void malformed_data() { CourseTables::Malformed(); }
    void malformed() { CompareSummary(); }

    void idCase_data() { CourseTables::IdCase(); }
    void idCase() {
        QFETCH(QString, examId);
        QFETCH(QString, passed);
        QFETCH(QString, courseId);
        QFETCH(QString, limitKey);
        QFETCH(QString, rows);
        CourseDoc::Course const course =
            CourseDoc::Read(CourseTables::Obj(CourseTables::IdCaseInfo(courseId)),
                            CourseTables::Arr(CourseTables::IdCaseData(examId)),
                            CourseTables::Obj(CourseTables::IdCaseLearner(passed, limitKey)));
        QStringList summary;
        for (Item const &item : course.items) {
            QString s = QString::number(item.number) + QLatin1Char("vte"[item.kind]);
            if (!item.enabled)
                s += QLatin1Char('-');
            if (item.prerequisite >= 0 && !course.items[item.prerequisite].passed)
                s += QLatin1Char('<');
            summary << s;
        }
        QCOMPARE(summary.join(QLatin1Char(' ')), rows);
    }

    // A segment shows when it matches or any of its items does; items outside segments by
    // their own match.
    void search_data() { CourseTables::Search(); }
    void search() {
        QFETCH(QString, query);
        QFETCH(QString, visible);
        CourseDoc::Course const course = Read(CourseTables::SearchCourse(), "{}");
        QStringList names;
        for (Item const &item : course.items)
            if (item.segment < 0 && CourseDoc::Matches(item, query))
                names << item.name;
        for (int s = 0; s < course.segments.size(); ++s) {
            QStringList rows;
            for (Item const &item : course.items)
                if (item.segment == s && CourseDoc::Matches(item, query))
                    rows << item.name;
            if (rows.isEmpty() && !CourseDoc::Matches(course.segments[s], query))
                continue;
            names << QLatin1Char('[') + course.segments[s].name + QLatin1Char(']') << rows;
        }
        QCOMPARE(names.join(QLatin1Char(' ')), visible);
    }

    // Segments keep their text as written; items point at the segment they follow; the title
    // comes from the info document.
    void segments() {
        CourseDoc::Course const course =
            Read("[{'type': 'txt', 'stat': 1}, {'type': 'seg', 'stat': 1, 'name': 'One', "
                 "'desc': 'Desc <b>One</b>'}, {'type': 'txt', 'stat': 1}, {'type': 'seg', "
                 "'stat': 0, 'name': 'hidden'}, {'type': 'txt', 'stat': 1}, {'type': 'seg', "
                 "'stat': 1, 'name': 'Two'}]",
                 "{}");
        QCOMPARE(course.title, QStringLiteral("Course"));
        QCOMPARE(course.segments.size(), 2);
        QCOMPARE(course.segments[0].name, QStringLiteral("One"));
        QCOMPARE(course.segments[0].desc, QStringLiteral("Desc <b>One</b>"));
        QCOMPARE(course.items.size(), 3);
        QCOMPARE(course.items[0].segment, -1);
        QCOMPARE(course.items[1].segment, 0);
        QCOMPARE(course.items[2].segment, 0); // the hidden segment does not end the one before
    }

    // Every field of each kind, with the defaults for values of another type.
    void fields() {
        CourseDoc::Course const course = Read(
            "[{'type': 'vid', 'stat': 1, '_id': '5f01ab00112233445566778a', 'name': 'Intro "
            "Video', 'desc': '<p>About</p>', 'time': 61999, 'size': [1000, 400], 'cdn': [3, 4], "
            "'img': 'cover.png', 'items': [{'name': 'Start', 'time': 0}, {'name': 'Two', "
            "'time': 30.5}, 7]}, "
            "{'type': 'aud', 'stat': 1, 'time': 999, 'size': ['9', 5e9], 'cdn': [1]}, "
            "{'type': 'txt', 'stat': 1, 'time': 3, 'text': '<img src=\\'/img/a.png\\'>'}, "
            "{'type': 'exm', 'stat': 1, '_id': 'aa', 'name': 'Quiz', 'exam': {'time': 20, "
            "'mark': 60, 'wait': 5, 'preq': 1, 'online': 1}, 'items': [{}, {}, {}]}, "
            "{'type': 'exm', 'stat': 1, '_id': 'bb', 'exam': 'none', 'time': 1e12}]",
            "{'exams': ['aa', 'BB']}");
        QCOMPARE(course.items.size(), 5);
        Item const &video = course.items[0];
        QCOMPARE(video.kind, Item::Media);
        QCOMPARE(video.id, QByteArray::fromHex("5f01ab00112233445566778a"));
        QCOMPARE(video.nameKey, QStringLiteral("intro video"));
        QCOMPARE(video.descKey, QStringLiteral("<p>about</p>"));
        QCOMPARE(video.duration, 61);
        QCOMPARE(video.labelSeconds, 61);
        QCOMPARE(video.sizes[0], 1000);
        QCOMPARE(video.sizes[1], 400);
        QCOMPARE(video.servers[1], 4);
        QCOMPARE(video.image, QStringLiteral("cover.png"));
        QVERIFY(!video.audio);
        QCOMPARE(video.chapters.size(), 3);
        QCOMPARE(video.chapters[1].time, 0); // not a whole number
        QCOMPARE(video.chapters[2].name, QString());

        Item const &audio = course.items[1];
        QVERIFY(audio.audio);
        QCOMPARE(audio.duration, 0);                     // under a second
        QCOMPARE(audio.sizes[0], 0);                     // a string is no number
        QCOMPARE(audio.sizes[1], Q_INT64_C(5000000000)); // beyond 32 bits
        QCOMPARE(audio.servers[1], 0);                   // missing

        Item const &text = course.items[2];
        QCOMPARE(text.kind, Item::Text);
        QCOMPARE(text.duration, 180);
        QCOMPARE(text.body, QStringLiteral("<img src=\"/img/a.png\">")); // as written

        Item const &quiz = course.items[3];
        QCOMPARE(quiz.kind, Item::Exam);
        QCOMPARE(quiz.duration, 20); // minutes
        QCOMPARE(quiz.labelSeconds, 1200);
        QCOMPARE(quiz.minPercent, 60);
        QCOMPARE(quiz.waitMinutes, 5);
        QVERIFY(quiz.gates && quiz.online && quiz.passed);
        QCOMPARE(quiz.questions.size(), 3);

        Item const &other = course.items[4];
        QVERIFY(other.passed); // "BB" is "bb"
        QCOMPARE(other.duration, 0);
        QVERIFY(!other.gates);
        QCOMPARE(other.prerequisite, 3);
    }

    // Durations that do not fit the row's number are no duration, not a wrapped one.
    void durationOutOfRange_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("duration");
        QTest::newRow("media beyond int seconds")
            << "{'type': 'vid', 'stat': 1, 'cdn': [1], 'time': 4e15}" << 0;
        QTest::newRow("text beyond int seconds") << "{'type': 'txt', 'stat': 1, 'time': 4e7}" << 0;
        QTest::newRow("exam beyond int minutes")
            << "{'type': 'exm', 'stat': 1, 'exam': {'time': 3e9}}" << 0;
        QTest::newRow("negative text") << "{'type': 'txt', 'stat': 1, 'time': -2}" << -120;
    }
    void durationOutOfRange() {
        QFETCH(QString, item);
        QFETCH(int, duration);
        CourseDoc::Course const course = Read("[" + item + "]", "{}");
        QCOMPARE(course.items.size(), 1);
        QCOMPARE(course.items[0].duration, duration);
    }
};

QTEST_GUILESS_MAIN(tst_CourseDoc)
#include "tst_CourseDoc.moc"
