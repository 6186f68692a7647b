// The course model: which items of the course documents become rows, their numbers, locks and
// prerequisite exams, the data read from each item, picture references in text bodies, and what
// a query shows. Documents are written inline with ' for " to keep the tables readable.
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <QTextLayout>
#include <QVBoxLayout>

#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Icon.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "library/CourseTables.h"
#include "library/SCourse.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "player/BButton.h"
#include "player/WPane.h"

namespace {
QJsonDocument Doc(QString json) {
    return QJsonDocument::fromJson(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8());
}
QJsonArray Arr(QString const &json) {
    return Doc(json).array();
}
QJsonObject Obj(QString const &json) {
    return Doc(json).object();
}

QString const kCourseId = QStringLiteral("c0ffee");

// A label shows its text whole or cut with an ellipsis at the end of its reading direction,
// inside its own room; the tooltip keeps the whole name.
void CheckElided(QLabel *label, QString const &full, bool rightToLeft) {
    QString const text = label->text();
    QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text));
    QVERIFY(text.size() < full.size() + 2);
    QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px of text in %2 px")
                            .arg(label->fontMetrics().horizontalAdvance(text))
                            .arg(label->contentsRect().width())));
    QCOMPARE(label->toolTip(), full);
    // Where the ellipsis stands on the line against the first letter.
    QTextLayout line(text, label->font());
    line.beginLayout();
    QTextLine const first = line.createLine();
    line.endLayout();
    qreal const ellipsis = first.cursorToX(text.size());
    qreal const start = first.cursorToX(1);
    QVERIFY2(rightToLeft ? ellipsis < start : ellipsis > start,
             qPrintable(QStringLiteral("ellipsis at %1, start at %2").arg(ellipsis).arg(start)));
}
} // namespace

class tst_SCourse : public QObject {
    Q_OBJECT

    std::unique_ptr<SCourse> m_pane;
    QTemporaryDir m_dir;

    // Builds a course; limits default to "everything enabled" for the first 100 positions.
    void Build(QString const &data, QString const &learner = QStringLiteral("{'confs': 0}"),
               QString const &info = QString()) {
        QJsonObject doc = Obj(learner);
        if (!doc.contains(QLatin1String("limit")))
            doc.insert(QStringLiteral("limit"), Obj("{'c0ffee': [[1, 100]]}"));
        m_pane->Course(QDir(m_dir.path()),
                       info.isNull() ? Obj("{'_id': 'c0ffee', 'name': 'Course'}") : Obj(info),
                       Arr(data), doc);
    }

    QList<WContent *> Rows() const { return m_pane->Content()->findChildren<WContent *>(); }
    QList<WSegment *> Segments() const { return m_pane->Content()->findChildren<WSegment *>(); }

    // Each row as number, kind (v a t e), "-" when locked, "<n" with its prerequisite's number.
    QString Summary() const {
        QStringList parts;
        for (WContent *row : Rows()) {
            QString s = QString::number(row->Number());
            if (auto *media = qobject_cast<WMedia *>(row))
                s += media->Audio() ? QLatin1Char('a') : QLatin1Char('v');
            else
                s += QLatin1Char("vte"[row->Kind()]);
            if (!row->Enabled())
                s += QLatin1Char('-');
            if (row->Prerequisite())
                s += QLatin1Char('<') + QString::number(row->Prerequisite()->Number());
            parts << s;
        }
        return parts.join(QLatin1Char(' '));
    }

    // Names of the visible rows and segments, in order.
    QString Visible() const {
        QStringList names;
        for (QObject *child : m_pane->Content()->findChildren<WSearch *>()) {
            auto *w = static_cast<WSearch *>(child);
            if (w->isHidden())
                continue;
            if (auto *seg = qobject_cast<WSegment *>(w))
                names << QLatin1Char('[') + seg->Name() + QLatin1Char(']');
            else
                names << static_cast<WContent *>(w)->Name();
        }
        return names.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase() {
        QVERIFY(Store::Open());
        Store::Prepare();
        CONFS = Configs::Load();
        Startup::RegisterFonts();
        Icon::Fill();
    }
    void cleanupTestCase() { Icon::Clear(); }

    void init() { m_pane = std::make_unique<SCourse>(); }

    // Which items make rows, how they are numbered, which are locked and which exam gates them.
    void tree_data() { CourseTables::Tree(); }
    void tree() {
        QFETCH(QString, data);
        QFETCH(QString, learner);
        QFETCH(QString, rows);
        Build(data, learner);
        QCOMPARE(Summary(), rows);
        QVERIFY(!m_pane->isHidden());
    }

    // Segments hold the rows after them up to the next segment; rows before the first one go
    // straight into the pane; segments start collapsed.
    void segments() {
        Build("[{'type': 'txt', 'stat': 1, 'name': 'loose'}, {'type': 'seg', 'stat': 1, "
              "'name': 'One', 'desc': 'Desc <b>One</b>'}, {'type': 'txt', 'stat': 1}, "
              "{'type': 'seg', 'stat': 0, 'name': 'hidden'}, {'type': 'txt', 'stat': 1}, "
              "{'type': 'seg', 'stat': 1, 'name': 'Two'}, {'type': 'vid', 'stat': 1, 'cdn': "
              "[1]}]");
        QList<WSegment *> const segs = Segments();
        QCOMPARE(segs.size(), 2);
        QCOMPARE(segs[0]->Name(), QStringLiteral("One"));
        QCOMPARE(segs[0]->Desc(), QStringLiteral("Desc <b>One</b>"));
        QList<WContent *> const rows = Rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->parentWidget(), m_pane->Content());
        QCOMPARE(rows[0]->Segment(), nullptr);
        // The hidden segment does not end the one before it.
        QCOMPARE(rows[1]->Segment(), segs[0]);
        QCOMPARE(rows[2]->Segment(), segs[0]);
        QCOMPARE(rows[2]->parentWidget(), segs[0]->Body());
        QCOMPARE(rows[3]->Segment(), segs[1]);
        for (WSegment *seg : segs) {
            QVERIFY(!seg->Expanded());
            QVERIFY(seg->Body()->isHidden());
        }
        QVBoxLayout *layout = m_pane->ContentLayout();
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 10));
        QVERIFY(layout->itemAt(layout->count() - 1)->spacerItem());
    }

    // Each field read from the item, with the defaults for values of another type.
    void itemData() {
        Build("[{'type': 'vid', 'stat': 1, '_id': '5f01ab00112233445566778a', 'name': 'Intro "
              "Video', 'desc': '<p>About</p>', 'time': 61999, 'size': [1000, 400], 'cdn': [3, "
              "4], 'img': 'cover.png', 'items': [{'name': 'Start', 'time': 0}, {'name': 'Two', "
              "'time': 30.5}, 7]}, "
              "{'type': 'aud', 'stat': 1, 'time': 999, 'size': ['9', 5e9], 'cdn': [1]}, "
              "{'type': 'txt', 'stat': 1, 'time': 3, 'text': 'x'}, "
              "{'type': 'exm', 'stat': 1, '_id': 'aa', 'name': 'Quiz', 'exam': {'time': 20, "
              "'mark': 60, 'wait': 5, 'preq': 1, 'online': 1}, 'items': [{}, {}, {}]}, "
              "{'type': 'exm', 'stat': 1, '_id': 'bb', 'exam': 'none'}]",
              "{'exams': ['aa', 'BB']}");
        QList<WContent *> const rows = Rows();
        QCOMPARE(rows.size(), 5);
        auto *video = qobject_cast<WMedia *>(rows[0]);
        QVERIFY(video);
        QCOMPARE(video->Id(), QByteArray::fromHex("5f01ab00112233445566778a"));
        QCOMPARE(video->Name(), QStringLiteral("Intro Video"));
        QCOMPARE(video->NameKey(), QStringLiteral("intro video"));
        QCOMPARE(video->DescKey(), QStringLiteral("<p>about</p>"));
        QCOMPARE(video->Duration(), 61);
        QCOMPARE(video->Size(0), 1000);
        QCOMPARE(video->Size(1), 400);
        QCOMPARE(video->Servers(0), 3);
        QCOMPARE(video->Servers(1), 4);
        QCOMPARE(video->Image(), QStringLiteral("cover.png"));
        QVERIFY(!video->Audio());
        QCOMPARE(video->Pane(), m_pane.get());
        QCOMPARE(video->Dir().path(), m_dir.path());
        QCOMPARE(video->ChapterList().size(), 3);
        QCOMPARE(video->ChapterList()[0].name, QStringLiteral("Start"));
        QCOMPARE(video->ChapterList()[1].time, 0); // not a whole number
        QCOMPARE(video->ChapterList()[2].name, QString());
        MediaItem const item = video->Item();
        QCOMPARE(item.id, video->Id());
        QCOMPARE(item.lowSize, 400);
        QCOMPARE(item.lowServers, 4);

        auto *audio = qobject_cast<WMedia *>(rows[1]);
        QVERIFY(audio && audio->Audio());
        QCOMPARE(audio->Duration(), 0); // under a second
        QVERIFY(!audio->TimeLabel());
        QCOMPARE(audio->Size(0), 0);                     // a string is no number
        QCOMPARE(audio->Size(1), Q_INT64_C(5000000000)); // beyond 32 bits
        QCOMPARE(audio->Servers(1), 0);                  // missing

        QCOMPARE(rows[2]->Kind(), WContent::Text);
        QCOMPARE(rows[2]->Duration(), 180);

        auto *quiz = qobject_cast<WExam *>(rows[3]);
        QVERIFY(quiz);
        QCOMPARE(quiz->Duration(), 20); // minutes
        QCOMPARE(quiz->TimeLabel()->text(), QStringLiteral("20:00"));
        QCOMPARE(quiz->MinPercent(), 60);
        QCOMPARE(quiz->WaitMinutes(), 5);
        QVERIFY(quiz->IsPrerequisite());
        QVERIFY(quiz->Online());
        QVERIFY(!quiz->Running());
        QCOMPARE(quiz->QuestionCount(), 3);
        QVERIFY(quiz->Passed());
        // Ids compare ignoring case: "BB" is "bb".
        auto *other = qobject_cast<WExam *>(rows[4]);
        QVERIFY(other && other->Passed());
        QCOMPARE(other->Duration(), 0);
        QVERIFY(!other->IsPrerequisite());
        QCOMPARE(other->Prerequisite(), quiz);
    }

    // The learner document names exams and courses by ids that may differ in case from the
    // course documents' (passes are stored in lower case): they still match.
    void idCase_data() { CourseTables::IdCase(); }
    void idCase() {
        QFETCH(QString, examId);
        QFETCH(QString, passed);
        QFETCH(QString, courseId);
        QFETCH(QString, limitKey);
        QFETCH(QString, rows);
        Build(CourseTables::IdCaseData(examId), CourseTables::IdCaseLearner(passed, limitKey),
              CourseTables::IdCaseInfo(courseId));
        // A row behind an exam that is not passed ends in "<".
        QStringList summary;
        for (WContent *row : Rows()) {
            QString s = QString::number(row->Number()) + QLatin1Char("vte"[row->Kind()]);
            if (!row->Enabled())
                s += QLatin1Char('-');
            if (row->Prerequisite() && !row->Prerequisite()->Passed())
                s += QLatin1Char('<');
            summary << s;
        }
        QCOMPARE(summary.join(QLatin1Char(' ')), rows);
    }

    // "/img" in a text body becomes the data folder's file address; other cases are left
    // alone.
    void pictures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QString const data =
            QUrl::fromLocalFile(QDir(m_dir.path()).absoluteFilePath("data")).toString();
        QTest::newRow("reference") << "<img src='/img/x.png'>"
                                   << "<img src='" + data + "/x.png'>";
        QTest::newRow("upper case kept") << "<img src='/IMG/x.png'>"
                                         << "<img src='/IMG/x.png'>";
        QTest::newRow("every occurrence")
            << "/img/a.png /img/b.png" << data + "/a.png " + data + "/b.png";
        QTest::newRow("none") << "plain"
                              << "plain";
    }
    void pictures() {
        QFETCH(QString, text);
        QFETCH(QString, body);
        QJsonArray data{QJsonObject{{"type", "txt"}, {"stat", 1}, {"text", text}}};
        m_pane->Course(QDir(m_dir.path()), QJsonObject(), data, QJsonObject());
        auto *row = qobject_cast<WText *>(Rows().value(0));
        QVERIFY(row);
        QCOMPARE(row->Body(), body);
    }

    // What a query shows: rows by their lower-cased keys, markup included; segments by their
    // name and description unchanged, or by any of their rows.
    void search_data() { CourseTables::Search(); }
    void search() {
        QFETCH(QString, query);
        QFETCH(QString, visible);
        Build(CourseTables::SearchCourse());
        m_pane->Search(query);
        QCOMPARE(Visible(), visible);
    }

    // Searches neither fold nor unfold segments; the empty query brings every row back.
    void searchKeepsExpanded() {
        Build("[{'type': 'seg', 'stat': 1, 'name': 'A'}, {'type': 'txt', 'stat': 1, 'name': "
              "'one'}, {'type': 'seg', 'stat': 1, 'name': 'B'}, {'type': 'txt', 'stat': 1, "
              "'name': 'two'}]");
        QList<WSegment *> const segs = Segments();
        segs[1]->SetExpanded(true);
        m_pane->Search("one");
        QCOMPARE(Visible(), QStringLiteral("[A] one"));
        m_pane->Search(QString());
        QCOMPARE(Visible(), QStringLiteral("[A] one [B] two"));
        QVERIFY(!segs[0]->Expanded());
        QVERIFY(segs[0]->Body()->isHidden());
        QVERIFY(segs[1]->Expanded());
        QVERIFY(!segs[1]->Body()->isHidden());
    }

    // A new course replaces the old tree, which goes with the next turn of the event loop.
    void rebuild() {
        Build("[{'type': 'txt', 'stat': 1}]");
        QPointer<QWidget> old = m_pane->Content();
        QPointer<WContent> row = Rows().value(0);
        Build("[{'type': 'exm', 'stat': 1}, {'type': 'exm', 'stat': 1}]");
        QCOMPARE(Summary(), QStringLiteral("1e 2e"));
        QVERIFY(m_pane->Content() != old);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        QVERIFY(!row);
    }

    // The title is the course name, elided only at extreme lengths; names in any script.
    void title() {
        QFontMetrics *saved = WPane::fmetrics;
        QFont font(QStringLiteral("lmfont"));
        font.setPixelSize(13);
        WPane::fmetrics = new QFontMetrics(font);
        Build("[{'type': 'txt', 'stat': 1, 'name': 'درس اول'}]", "{}",
              "{'_id': 'c0ffee', 'name': 'آموزش برنامه‌نویسی'}");
        QCOMPARE(m_pane->Title()->text(), QStringLiteral("آموزش برنامه‌نویسی"));
        QCOMPARE(Rows()[0]->NameKey(), QStringLiteral("درس اول"));
        QVERIFY(Rows()[0]->NameLabel()->text().endsWith(QStringLiteral("1. درس اول")));
        QString const extreme(1000, QLatin1Char('m'));
        m_pane->Course(QDir(m_dir.path()), QJsonObject{{"name", extreme}}, QJsonArray(),
                       QJsonObject());
        QString const shown = m_pane->Title()->text();
        QVERIFY(shown.size() < extreme.size());
        QVERIFY(shown.endsWith(QChar(0x2026)));
        delete WPane::fmetrics;
        WPane::fmetrics = saved;
    }

    // Long names in a sidebar of its usual width, in both directions: the course title beside
    // the header's buttons, a segment name beside its arrow and a row name beside its duration.
    void namesElideInTheirRoom_data() {
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<QString>("words");
        QTest::newRow("left to right") << true << "a long tour of the studio, with a detour";
        QTest::newRow("right to left")
            << false << QString::fromUtf8("گشتی طولانی در استودیو همراه با یک مسیر فرعی");
    }
    void namesElideInTheirRoom() {
        QFETCH(bool, ltr);
        QFETCH(QString, words);
        bool const saved = CONFS->ltr;
        CONFS->ltr = ltr;
        QString const title = words + QStringLiteral(" ") + words;
        QString const segment = words + QStringLiteral(" (segment)");
        QString const item = words + QStringLiteral(" ") + words;
        QJsonArray const data{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", segment}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"cdn", QJsonArray{1}},
                        {"time", 330000}, {"name", item}}};
        m_pane = std::make_unique<SCourse>();
        m_pane->setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
        m_pane->Course(QDir(m_dir.path()), QJsonObject{{"_id", kCourseId}, {"name", title}},
                       data, Obj("{'limit': {'c0ffee': [[1, 100]]}}"));
        m_pane->resize(350, 600);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        Segments().first()->SetExpanded(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        CONFS->ltr = saved;

        QLabel *titleLabel = m_pane->Title();
        CheckElided(titleLabel, title, !ltr);
        QWidget *row = titleLabel->parentWidget();
        QRect const search = m_pane->SearchButton()->geometry();
        QVERIFY(!titleLabel->geometry().intersects(search));
        QVERIFY(row->rect().contains(titleLabel->geometry()));

        CheckElided(Segments().first()->Head()->Name(), segment, !ltr);

        WContent *content = Rows().first();
        QLabel *name = content->NameLabel();
        CheckElided(name, item, !ltr);
        QLabel *time = content->TimeLabel();
        QVERIFY(time && time->isVisible());
        QCOMPARE(time->text(), QStringLiteral("5:30"));
        QVERIFY(!name->geometry().intersects(time->geometry()));
        QVERIFY(name->parentWidget()->rect().contains(name->geometry()));
    }

    // Documents of the wrong shape give an empty or partial tree.
    void malformed_data() { CourseTables::Malformed(); }
    void malformed() {
        QFETCH(QString, data);
        QFETCH(QString, learner);
        QFETCH(QString, rows);
        Build(data, learner);
        QCOMPARE(Summary(), rows);
    }
};

KORVANE_TEST_MAIN(tst_SCourse)
#include "tst_SCourse.moc"
