// Benchmark of the download list's worker: one large media file from korvane-service on
// loopback into a course folder, through SDownloader (network thread, unbuffered appends, a
// report per block), next to curl writing the same file to disk. Prints the medians and ratio.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "core/CourseFolder.h"
#include "core/DownloadAddress.h"
#include "downloads/SDownloader.h"

#include "../common/BenchFiles.h"

namespace {

// Serves one generated file from korvane-service and times three ways of fetching it in each
// round: curl to disk, Qt with the bytes dropped, and the SDownloader worker to disk. The helpers
// return seconds, with 0 for failure, and main turns the medians into MB/s. Curl and the worker
// write to the same target, so each deletes it first and main checks its hash before the next
// step. The worker's listener hands its last code and the report count to the main thread through
// two atomics.
constexpr qint64 kBytes = 200LL * 1000 * 1000;
constexpr int kRuns = 5;
const QByteArray kLid = QByteArray::fromHex("0a0b0c0d0e0f101112131415");
const QByteArray kCid = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
const QByteArray kMid = QByteArray::fromHex("5f01ab5f01ab5f01ab5f01ab");

using BenchFiles::MakeFile;

// Reads through the device, so the 200 MB are never held in memory as one array.
QByteArray Hash(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// curl's wall time for the file into target, in seconds; 0 when it failed.
double Curl(const QString &url, const QString &target) {
    // A full-sized file left by the previous run would otherwise satisfy the size check even if
    // curl wrote nothing.
    QFile::remove(target);
    QElapsedTimer t;
    t.start();
    QProcess p;
    // With -f an HTTP error gives a non-zero exit code instead of a saved error page.
    p.start("curl", {"-s", "-f", "-o", target, url});
    p.waitForFinished(300000);
    const double seconds = t.nsecsElapsed() / 1e9;
    return p.exitCode() == 0 && QFileInfo(target).size() == kBytes ? seconds : 0;
}

// Qt's network classes alone on this thread, the bytes dropped: what the worker builds on.
double Plain(const QString &url) {
    // A new manager for each call, so no open connection is carried over from an earlier run.
    QNetworkAccessManager network;
    return BenchFiles::QtGet(network, QUrl(url), kBytes);
}

// The worker's wall time from Start to its final report, in seconds; 0 when it failed.
double Worker(SDownloader &worker, const std::atomic<int> &code, const QString &base,
              const QString &target) {
    QFile::remove(target);
    QElapsedTimer t;
    t.start();
    // The size is passed as an int: 200 000 000 fits below 2 147 483 647, but a kBytes beyond that
    // would not.
    worker.Start(base, target, int(kBytes));
    // Polling notices the end about 1 ms late at worst in normal scheduling, some 0.5 % of a 200
    // ms run. No event loop turns on this thread meanwhile.
    while (worker.busy)
        QThread::msleep(1);
    const double seconds = t.nsecsElapsed() / 1e9;
    // The listener has stored the last reported code; -1 is the one accepted here as a finished
    // download.
    return code == -1 && QFileInfo(target).size() == kBytes ? seconds : 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString name = CourseFolder::MediaFileName(kMid, CourseFolder::Variant::Normal);
    const QString served =
        dir.path() + "/content/" + DownloadAddress::CoursePath(kLid, kCid) + "/" + name;
    MakeFile(served, kBytes);
    // Taken once from the served file, as the reference for both copies on disk.
    const QByteArray hash = Hash(served);
    QDir(dir.path()).mkpath("course");
    const QString target = dir.path() + "/course/" + name;

    QFile config(dir.path() + "/config.json");
    config.open(QIODevice::WriteOnly);
    config.write(R"({"servicePort":0,"downloadPort":0,"servers":[0]})");
    config.close();
    QProcess service;
    service.start(KORVANE_BIN_DIR "/korvane-service", {"--die-with-parent", config.fileName()});
    while (!service.canReadLine() && service.waitForReadyRead(10000)) {
    }
    const QJsonObject ready = QJsonDocument::fromJson(service.readLine()).object();
    if (!ready.value("ready").toBool()) {
        fprintf(stderr, "korvane-service did not start\n");
        return 1;
    }
    const QString suffix = ":" + QString::number(ready.value("downloadPort").toInt());
    const QString base = DownloadAddress::QueueBase(kLid, kCid, name, suffix);
    // Built by the worker's own address function, so curl and plain Qt request the file in the
    // form SDownloader uses.
    const QString url = SDownloader::Address(base, 3, 0, 0, 0).toString();

    std::atomic<int> code{0};
    std::atomic<long> reports{0};
    // The listener refers to code and reports, so both are declared before the worker and outlive
    // it.
    SDownloader worker(SDownloader::Listener{[&](double, int c, int) {
                                                 code = c;
                                                 ++reports;
                                             },
                                             {}});
    std::vector<double> curl, ours, plain;
    bool whole = true;
    for (int i = 0; i < kRuns; ++i) {
        curl.push_back(Curl(url, target));
        // The hash is computed outside the timed part, and skipped once a step has failed, since
        // whole then stays false.
        whole = whole && curl.back() > 0 && Hash(target) == hash;
        plain.push_back(Plain(url));
        whole = whole && plain.back() > 0;
        // Reset each round, so the printed count covers the last run alone.
        reports = 0;
        ours.push_back(Worker(worker, code, base, target));
        whole = whole && ours.back() > 0 && Hash(target) == hash;
    }
    // The median is taken over seconds and then inverted: 0.4 s for 200 MB is 500 MB/s.
    const double mbCurl = kBytes / Median(curl) / 1e6;
    const double mbOurs = kBytes / Median(ours) / 1e6;
    const double mbPlain = kBytes / Median(plain) / 1e6;
    printf("download list worker benchmark (loopback, 200 MB to disk, median of %d runs)\n", kRuns);
    printf("  curl -o file        %8.0f MB/s\n", mbCurl);
    printf("  SDownloader         %8.0f MB/s  (%ld reports in the last run)\n", mbOurs,
           reports.load());
    printf("  Qt network, dropped %8.0f MB/s\n", mbPlain);
    // Above 1 the worker was faster than curl.
    printf("  worker / curl       %8.2f\n", mbOurs / mbCurl);
    printf("  files whole         %s\n", whole ? "yes" : "NO");
    service.terminate();
    service.waitForFinished(10000);
    return whole ? 0 : 1;
}
