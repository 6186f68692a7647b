// The demo courses' documents (tools/demo-course --documents) read by the player's own course
// model: the rows, locks and prerequisite exams the demo promises, the media data the player
// needs, every picture named being one the demo makes, and the import tool taking the bundles.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/Configs.h"
#include "core/Icon.h"
#include "core/Startup.h"
#include "core/Store.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WExam.h"
#include "library/WMedia.h"

namespace {

QJsonDocument ReadJson(QString const &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll());
}

// Every picture name a course's documents refer to.
void Pictures(QJsonValue const &value, QSet<QString> *names) {
    if (value.isArray()) {
        for (QJsonValue const &v : value.toArray())
            Pictures(v, names);
        return;
    }
    if (!value.isObject())
        return;
    QJsonObject const o = value.toObject();
    if (o.contains("img"))
        names->insert(o["img"].toString());
    for (QJsonValue const &v : o["imgs"].toArray())
        names->insert(v.toString());
    Pictures(o["items"], names);
}

} // namespace

class tst_DemoCourse : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QVERIFY(Store::Open());
        Store::Prepare();
        CONFS = Configs::Load();
        Startup::RegisterFonts();
        Icon::Fill();
        QByteArray err;
        QCOMPARE(TestSupport::Run("python3",
                                  {KORVANE_SOURCE_DIR "/tools/demo-course/demo-course",
                                   "--documents", m_dir.path()},
                                  nullptr, &err),
                 0);
    }
    void cleanupTestCase() { Icon::Clear(); }

    void course_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Farsi") << "fa";
    }
    void course() {
        QFETCH(QString, language);
        QJsonObject const bundle =
            ReadJson(m_dir.filePath("bundle-" + language + ".json")).object();
        QVERIFY(!bundle.isEmpty());
        SCourse pane;
        pane.Course(QDir(m_dir.path()), bundle["info"].toObject(), bundle["data"].toArray(),
                    bundle["learner"].toObject());
        QList<WContent *> const rows = pane.Content()->findChildren<WContent *>();

        // Number, kind, "-" when locked, "<n" for the prerequisite exam: the checkpoint (4)
        // gates everything after it, the last row lies outside the access range.
        QStringList summary;
        for (WContent *row : rows) {
            auto *media = qobject_cast<WMedia *>(row);
            QString s = QString::number(row->Number()) +
                        (media ? QChar(media->Audio() ? 'a' : 'v') : QChar("vte"[row->Kind()]));
            if (!row->Enabled())
                s += '-';
            if (row->Prerequisite())
                s += '<' + QString::number(row->Prerequisite()->Number());
            summary << s;
        }
        QCOMPARE(summary.join(' '), QString("1v 2t 3a 4e 5v<4 6t<4 7e<4 8v-<4"));

        auto *welcome = qobject_cast<WMedia *>(rows[0]);
        auto *tones = qobject_cast<WMedia *>(rows[2]);
        auto *check = qobject_cast<WExam *>(rows[3]);
        auto *lecture = qobject_cast<WMedia *>(rows[4]);
        auto *quiz = qobject_cast<WExam *>(rows[6]);
        QVERIFY(welcome && tones && check && lecture && quiz);

        // Media: a low-complexity variant on the first video only, servers for every file,
        // chapters inside the item, the long time format on the lecture, a cover on the audio.
        for (WMedia *m : pane.Content()->findChildren<WMedia *>()) {
            QVERIFY(m->Size(0) > 0);
            QVERIFY(m->Servers(0) > 0);
            QCOMPARE(m->Size(1) > 0, m == welcome);
            QCOMPARE(m->Servers(1) > 0, m == welcome);
            for (auto const &chapter : m->ChapterList())
                QVERIFY2(chapter.time >= 0 && chapter.time < m->Duration(), qPrintable(m->Name()));
        }
        QCOMPARE(WContent::DurationText(lecture->Duration()), QString("1:05:00"));
        QCOMPARE(lecture->ChapterList().size(), 7);
        QVERIFY(!tones->Image().isEmpty());
        QVERIFY(tones->ChapterList().size() > 1);

        // Exams: the timed online prerequisite, the untimed one with a retake wait.
        QVERIFY(check->IsPrerequisite() && check->Online() && !check->Passed());
        QVERIFY(check->Duration() > 0);
        QVERIFY(!quiz->IsPrerequisite() && !quiz->Online());
        QCOMPARE(quiz->Duration(), 0);
        QVERIFY(quiz->WaitMinutes() > 0);
        for (WExam *exam : {check, quiz}) {
            QVERIFY(exam->QuestionCount() > 0);
            for (QJsonValue const &q : exam->Questions()) {
                QCOMPARE(q["_id"].toString().size(), 24);
                QVERIFY(q["opts"].toArray().size() >= 2 && q["opts"].toArray().size() <= 4);
            }
        }

        // Every picture named is one the demo makes and serves.
        QSet<QString> named{bundle["info"]["img"].toString()};
        Pictures(bundle["data"], &named);
        QSet<QString> made;
        for (QJsonValue const &v : ReadJson(m_dir.filePath("pictures.json")).array())
            made.insert(v.toString());
        QVERIFY(!named.contains(QString()));
        QVERIFY2(made.contains(named), qPrintable(QStringList(named.values()).join(' ')));
    }

    // Resume positions and exam waits are keyed by item id alone, so the two courses of the
    // package share no id; and the import tool takes both bundles.
    void bundles() {
        QSet<QString> ids;
        int items = 0;
        for (QString const language : {"en", "fa"}) {
            QJsonObject const bundle =
                ReadJson(m_dir.filePath("bundle-" + language + ".json")).object();
            QCOMPARE(bundle["lid"].toString(), QString("6b6f7276616e6564656d6f01"));
            for (QJsonValue const &item : bundle["data"].toArray()) {
                for (QJsonValue const &v : QJsonArray{item} + item["items"].toArray()) {
                    QString const id = v["_id"].toString();
                    if (!id.isEmpty()) {
                        ids.insert(id);
                        ++items;
                    }
                }
            }
        }
        QCOMPARE(ids.size(), items);

        QByteArray out, err;
        QCOMPARE(
            TestSupport::Run(TestSupport::ToolsDir() + "/korvane-import",
                             {m_dir.filePath("bundle-en.json"), m_dir.filePath("bundle-fa.json")},
                             &out, &err),
            0);
        QVERIFY2(out.contains("Korvane Demo"), out.constData());
    }
};

KORVANE_TEST_MAIN(tst_DemoCourse)
#include "tst_DemoCourse.moc"
