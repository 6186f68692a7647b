// Opens a course of 2 000 items (100 segments of 20 rows: videos, texts and exams, half of them
// with a description) into the course pane with the application's style sheet and font, then
// searches it. Each step is timed until the pane has been laid out and painted.
// Usage: bench_course_pane [runs]   (runs on the offscreen platform unless QT_QPA_PLATFORM says)
// BENCH_DETAIL=1 prints each opening's build and show times; BENCH_NOSTYLE=1 leaves the
// application style sheet out. Processor time is the measure: wall time follows the machine's load.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "player/WPane.h"
#include "core/Icon.h"
#include "core/Startup.h"
#include "library/SCourse.h"
#include "library/WSegment.h"

namespace {
constexpr int kSegments = 100;
constexpr int kRowsPerSegment = 20;

QJsonArray Course() {
    QJsonArray data;
    int n = 0;
    for (int s = 0; s < kSegments; ++s) {
        data.append(QJsonObject{{"type", "seg"},
                                {"stat", 1},
                                {"name", QStringLiteral("Chapter %1: Foundations").arg(s + 1)},
                                {"desc", QStringLiteral("<p>What chapter %1 covers.</p>").arg(s)}});
        for (int r = 0; r < kRowsPerSegment; ++r, ++n) {
            char const *type = r % 10 == 9 ? "exm" : r % 3 == 2 ? "txt" : "vid";
            QJsonObject item{
                {"type", type},
                {"stat", 1},
                {"_id", QStringLiteral("5f01ab0011223344%1").arg(n, 8, 16, QLatin1Char('0'))},
                {"name",
                 QStringLiteral("Lesson %1 — working with the tools, part %2").arg(n).arg(r)},
                {"time", 60000 + n * 997},
                {"size", QJsonArray{10000000 + n, 4000000}},
                {"cdn", QJsonArray{3, 3}},
                {"exam", QJsonObject{{"time", 20}, {"preq", r == 19 ? 1 : 0}}}};
            if (n % 2)
                item.insert("desc", QStringLiteral("<p>In this lesson <b>%1</b> we look at the "
                                                   "<a href='https://example.org'>example</a>.</p>")
                                        .arg(n));
            data.append(item);
        }
    }
    return data;
}

// Processor time of this process: the machine may be shared, and waiting for a processor is
// not the pane's cost. Wall time is printed beside it.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Clock {
    QElapsedTimer wall;
    double cpu = 0;
    void start() {
        wall.start();
        cpu = CpuMs();
    }
};

struct Sample {
    double wall;
    double cpu;
};

Sample Ms(Clock const &t) {
    return Sample{t.wall.nsecsElapsed() / 1e6, CpuMs() - t.cpu};
}

void Print(char const *what, std::vector<Sample> v) {
    std::sort(v.begin(), v.end(), [](Sample a, Sample b) { return a.cpu < b.cpu; });
    Sample const m = v[v.size() / 2];
    std::printf("%-34s %8.1f %8.1f\n", what, m.cpu, m.wall);
}

void Settle(QWidget *pane) {
    QCoreApplication::processEvents();
    pane->repaint();
}
} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int const runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    Startup::RegisterFonts();
    if (!qEnvironmentVariableIsSet("BENCH_NOSTYLE"))
        app.setStyleSheet(Startup::StyleSheet());
    // The interface font at about 7.8 px a character, as the main window makes it.
    QFont font(QStringLiteral("lmfont"), 100);
    font.setPointSize(int(std::floor(780.0 / QFontMetrics(font).averageCharWidth())));
    WPane::fmetrics = new QFontMetrics(font);
    Icon::Fill();

    QTemporaryDir dir;
    QJsonArray const data = Course();
    QJsonObject const info{{"_id", "c"}, {"name", "A course of 2000 items"}};
    QJsonObject const learner{{"limit", QJsonObject{{"c", QJsonArray{QJsonArray{1, 1500}}}}}};

    SCourse pane;
    pane.resize(350, 900);
    std::vector<Sample> open, search, searchOpen, clear;
    for (int i = 0; i < runs; ++i) {
        Clock t;
        t.start();
        pane.Course(QDir(dir.path()), info, data, learner);
        Sample const built = Ms(t);
        Settle(&pane);
        open.push_back(Ms(t));
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("built %.1f, shown %.1f ms of processor time\n", built.cpu,
                        open.back().cpu);

        t.start();
        pane.Search(QStringLiteral("part 7"));
        Settle(&pane);
        search.push_back(Ms(t));

        // Worst case for a search: every segment open, so every row is laid out.
        for (WSegment *s : pane.Content()->findChildren<WSegment *>())
            s->SetExpanded(true);
        pane.Search(QString());
        Settle(&pane);
        t.start();
        pane.Search(QStringLiteral("lesson 1"));
        Settle(&pane);
        searchOpen.push_back(Ms(t));

        t.start();
        pane.Search(QString());
        Settle(&pane);
        clear.push_back(Ms(t));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("course of %d items in %d segments, %d runs, median ms\n",
                kSegments * kRowsPerSegment, kSegments, runs);
    std::printf("%-34s %8s %8s\n", "", "cpu", "wall");
    Print("open into the pane", open);
    Print("search, segments collapsed", search);
    Print("search, every segment expanded", searchOpen);
    Print("empty query, every row back", clear);
    Icon::Clear();
    return 0;
}
