// A course's share from its documents and the local progress: watched seconds of the visible
// media items over their total, exams passed over exams; hidden items left out, locked ones
// counted. Documents are written inline with ' for " to keep the tables readable.
#include <QJsonDocument>

#include "common/TestSupport.h"
#include "library/CourseShare.h"

namespace {
// The text is taken by value because replace() edits it in place. Apostrophes all become quotes,
// so no value written here can contain one. Text that does not parse gives a null document, whose
// array() and object() are empty, so a typing slip in a row reads as an empty course.
QJsonDocument Doc(QString json) {
    return QJsonDocument::fromJson(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8());
}

// Items a to f: ids "...0a" to "...0f".
QByteArray Id(char letter) {
    // The 22 fixed digits, '0' and the letter make 24 digits, or 12 bytes: 'a' ends in the byte
    // 0x0a. The digits must stay the same as in Item(), or progress would no longer meet its item.
    return QByteArray::fromHex(QByteArray("5f01ab0011223344556677") + '0' + letter);
}

// "a:0-60 b:r" as progress: spans of item a, item b read.
Progress::Items Parse(QString const &text) {
    Progress::Items items;
    // Skipping empty parts turns "" into an empty map; otherwise one empty part would reach at(0).
    for (QString const &part : text.split(' ', Qt::SkipEmptyParts)) {
        // The entry is created on first mention, so a later part with the same letter adds to the
        // same item.
        Progress::Item &item = items[Id(part.at(0).toLatin1())];
        QString const what = part.mid(2);
        if (what == "r") {
            item.read = true;
            continue;
        }
        // A span needs both ends, as ends[1] is read unchecked.
        QStringList const ends = what.split('-');
        item.spans = Progress::Merge(item.spans, Span{ends[0].toInt(), ends[1].toInt()}, 0);
    }
    return items;
}

QString Item(char letter, QString const &rest) {
    // rest is spliced in as further members, without braces. It goes in last, so a percent sign
    // inside it is not taken for a placeholder.
    return QStringLiteral("{'_id': '5f01ab00112233445566770%1', %2}").arg(letter).arg(rest);
}
} // namespace

class tst_CourseShare : public QObject {
    Q_OBJECT
private slots:
    void share_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("learner");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("expected"); // watched/total passed/exams percent started

        // Stops after the time key so that a row can append its own milliseconds: "100000" is 100
        // seconds.
        QString const video = QStringLiteral("'type': 'vid', 'stat': 1, 'cdn': [1], 'time': ");
        QString const twoVideos =
            "[" + Item('a', video + "100000") + ", " + Item('b', video + "300000") + "]";
        QTest::newRow("nothing watched") << twoVideos << "{}"
                                         << ""
                                         << "0/400 0/0 0% no";
        QTest::newRow("parts of two") << twoVideos << "{}"
                                      << "a:0-50 b:100-150"
                                      << "100/400 0/0 25% yes";
        // Item a lasts 100 seconds, so 50-500 counts as 50-100. 50 of 400 is 12.5 percent, which
        // is rounded down to 12.
        QTest::newRow("past the end counts to the end") << twoVideos << "{}"
                                                        << "a:50-500"
                                                        << "50/400 0/0 12% yes";
        QTest::newRow("all") << twoVideos << "{}"
                             << "a:0-100 b:0-300"
                             << "400/400 0/0 100% yes";
        // Reading adds no seconds but still marks the course as started; a total of 0 gives 0
        // percent.
        QTest::newRow("a text read only") << "[" + Item('c', "'type': 'txt', 'stat': 1") + "]"
                                          << "{}"
                                          << "c:r"
                                          << "0/0 0/0 0% yes";

        // Hidden: unpublished, without servers; an item of the learner's hidden ones when the
        // learner sees everything. Its progress is still the course's to clear.
        QString const hidden = "[" + Item('a', video + "100000") + ", " +
                               Item('b', "'type': 'vid', 'stat': 0, 'cdn': [1], 'time': 300000") +
                               ", " +
                               Item('c', "'type': 'aud', 'stat': 1, 'cdn': [], 'time': "
                                         "300000") +
                               ", " + Item('d', "'type': 'exm', 'stat': 0, 'exam': {}") + "]";
        // Item a alone makes up the total; the 300 seconds recorded for b and for c are ignored,
        // and the unpublished exam d is not counted.
        QTest::newRow("hidden rows not counted") << hidden << "{}"
                                                 << "a:0-10 b:0-300 c:0-300"
                                                 << "10/100 0/0 10% yes";
        // Now b and the exam d count, but c stays out for want of servers: 10 + 300 of 400 is 77.5
        // percent, shown as 77.
        QTest::newRow("unpublished shown to this learner") << hidden << "{'confs': 1}"
                                                           << "a:0-10 b:0-300"
                                                           << "310/400 0/1 77% yes";

        // Locked rows (outside the access ranges, behind an exam) are part of the course.
        QString const locked = "[" + Item('a', "'type': 'exm', 'stat': 1, 'exam': {'preq': 1}") +
                               ", " + Item('b', video + "100000") + ", " +
                               Item('c', video + "100000") + ", " +
                               Item('d', "'type': 'exm', 'stat': 1, 'exam': {}") + "]";
        QTest::newRow("locked rows counted") << locked << "{'limit': {'c1': [[1, 1]]}}"
                                             << "b:0-50"
                                             << "50/200 0/2 25% yes";
        // Percent follows watched seconds alone, so a passed exam leaves it at 0.
        QTest::newRow("exams passed") << locked << "{'exams': ['5f01ab00112233445566770a']}"
                                      << ""
                                      << "0/200 1/2 0% no";
        // Unlike CourseDoc::Read, where a passed 'BB' matches the exam 'bb', the upper-case id
        // passes nothing here.
        QTest::newRow("exam ids compare exactly")
            << locked << "{'exams': ['5F01AB00112233445566770A', 5]}"
            << ""
            << "0/200 0/2 0% no";

        // 999 milliseconds are under one whole second, so the total is 0 and the percentage must
        // not divide by it. The recorded span still makes the course started.
        QTest::newRow("no duration, no share")
            << "[" + Item('a', "'type': 'vid', 'stat': 1, 'cdn': [1], 'time': 999") + "]"
            << "{}"
            << "a:0-60"
            << "0/0 0/0 0% yes";
        QTest::newRow("malformed") << "[1, 'x', null, {'type': 'vid'}]"
                                   << "{'exams': 3}"
                                   << ""
                                   << "0/0 0/0 0% no";
    }
    void share() {
        QFETCH(QString, data);
        QFETCH(QString, learner);
        QFETCH(QString, progress);
        QFETCH(QString, expected);
        CourseShare const share =
            CourseShare::Of(Doc(data).array(), Doc(learner).object(), Parse(progress));
        // The six values are compared as one string, so a failing row shows them together.
        QCOMPARE(QStringLiteral("%1/%2 %3/%4 %5% %6")
                     .arg(share.watched)
                     .arg(share.total)
                     .arg(share.passed)
                     .arg(share.exams)
                     .arg(share.Percent())
                     .arg(share.started ? "yes" : "no"),
                 expected);
    }

    // Every item of the course is named for clearing, shown or hidden.
    void ids() {
        CourseShare const share = CourseShare::Of(Doc("[" + Item('a', "'type': 'seg'") + ", " +
                                                      Item('b', "'type': 'vid', 'stat': 0") +
                                                      ", {'type': 'seg', 'name': 'no id'}]")
                                                      .array(),
                                                  {}, {});
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(share.ids, (QList<QByteArray>{Id('a'), Id('b')}));
    }
};

KORVANE_TEST_MAIN(tst_CourseShare)
#include "tst_CourseShare.moc"
