// Feeds arbitrary course documents to the course pane: the input holds the info document, the
// data document, the learner document and a query, separated by NUL bytes. Documents that do
// not parse, or parse to the wrong kind, go in empty, as the course opening passes them. The
// tree is built, searched with the query and with the empty query, and its rows are read.
#include <cstddef>
#include <cstdint>

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QList>

#include "app/Icon.h"
#include "library/SCourse.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WText.h"

namespace {
SCourse *g_pane = nullptr;

QByteArray Part(QList<QByteArray> const &parts, int i) {
    return i < parts.size() ? parts[i] : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    Icon::Fill();
    g_pane = new SCourse;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<QByteArray> const parts =
        QByteArray::fromRawData(reinterpret_cast<char const *>(data), int(size)).split('\0');
    QJsonObject const info = QJsonDocument::fromJson(Part(parts, 0)).object();
    QJsonArray const items = QJsonDocument::fromJson(Part(parts, 1)).array();
    QJsonObject const learner = QJsonDocument::fromJson(Part(parts, 2)).object();
    QString const query = QString::fromUtf8(Part(parts, 3)).toLower();

    g_pane->Course(QDir(QStringLiteral("/nonexistent-course")), info, items, learner);
    g_pane->Search(query);
    unsigned sum = 0;
    for (WContent *row : g_pane->Content()->findChildren<WContent *>()) {
        sum += unsigned(row->Number() + row->Duration() + row->isHidden());
        if (auto *media = qobject_cast<WMedia *>(row))
            sum += unsigned(media->Size(1) + media->ChapterList().size());
        else if (auto *text = qobject_cast<WText *>(row))
            sum += unsigned(text->Body().size());
        else if (auto *exam = qobject_cast<WExam *>(row))
            sum += unsigned(exam->QuestionCount() + exam->Passed());
        if (row->Prerequisite() && !row->Prerequisite()->IsPrerequisite())
            __builtin_trap(); // only prerequisite exams gate rows
    }
    g_pane->Search(QString());
    // The old tree goes now, as the next turn of the event loop would take it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sum == 0xdeadbeef ? 1 : 0;
}
