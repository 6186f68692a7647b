// Time to first frame for a media item that is not on disk: the decoder downloads it from the
// local course service, throttled to twice the media's bitrate, and plays it while it arrives.
// The peer is ffplay playing the same streams, remuxed to an MP4 with its index in front, over
// HTTP from the same throttled server. Prints each run and the ratio of the medians.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/frame.h>
}

#include "downloads/DownloadAddress.h"
#include "playback/Decoder.h"
#include "playback/ThreadOrder.h"

namespace {

constexpr int kRuns = 5;
constexpr int kSeconds = 20;
constexpr int kRunTimeoutMs = 30000; // bounds a run that never shows a frame
const QByteArray kLid = QByteArray::fromHex("0a0b");
const QByteArray kCid = QByteArray::fromHex("0c0d");
const QByteArray kId = QByteArray::fromHex("5f01ab00112233445566778a");
WMedia *const kMedia = reinterpret_cast<WMedia *>(quintptr(1)); // never dereferenced

bool Run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double Median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Milliseconds from Start to the first painted frame; -1 when none came.
double DecoderRun(const QString &folder, const QString &base, const MediaItem &item) {
    QFile::remove(QDir(folder).filePath(CourseFolder::MediaFileName(kId, {})));
    Decoder decoder;
    decoder.SetCourseFolder(QDir(folder));
    decoder.SetDownloadBase(base);
    decoder.SetOutputSize(640, 360);
    QEventLoop loop;
    double ms = -1;
    QElapsedTimer t;
    QObject::connect(&decoder, &Decoder::Paint, &loop, [&](AVFrame *frame) {
        ThreadOrder::Acquire(frame);
        av_frame_free(&frame);
        if (ms < 0) {
            ms = t.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&decoder, qOverload<int, int, const QString &>(&Decoder::Error), &loop,
                     [&](int code, int sub, const QString &) {
                         std::fprintf(stderr, "decoder error %d/%d\n", code, sub);
                         loop.quit();
                     });
    QTimer::singleShot(kRunTimeoutMs, &loop, &QEventLoop::quit);
    t.start();
    decoder.Start(kMedia, item, PlaybackSettings());
    loop.exec();
    decoder.Stop();
    return ms;
}

// Milliseconds from ffplay's start to its first frame through the video filter graph.
double FfplayRun(const QString &url) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start("ffplay", {"-hide_banner", "-loglevel", "info", "-autoexit", "-vf", "showinfo", "-x",
                       "640", "-y", "360", url});
    QByteArray out;
    double ms = -1;
    while (ms < 0 && t.elapsed() < kRunTimeoutMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        out += p.readAll();
        if (out.contains("n:   0") || out.contains("n:0 "))
            ms = t.nsecsElapsed() / 1e6;
    }
    p.kill();
    p.waitForFinished();
    return ms;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString content = dir.filePath("content/0a0b/0c0d");
    QDir().mkpath(content);
    QDir().mkpath(dir.filePath("course"));
    const QString mp4 = dir.filePath("clip.mp4");
    const QString name = CourseFolder::MediaFileName(kId, {});
    if (!Run("ffmpeg", {"-v",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc2=size=640x360:rate=30",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=frequency=440:sample_rate=48000",
                        "-t",
                        QString::number(kSeconds),
                        "-pix_fmt",
                        "yuv420p",
                        "-c:v",
                        "libx264",
                        "-preset",
                        "veryfast",
                        "-b:v",
                        "800k",
                        "-g",
                        "60",
                        "-c:a",
                        "aac",
                        "-b:a",
                        "128k",
                        "-movflags",
                        "+faststart",
                        mp4}) ||
        !Run(KORVANE_BIN_DIR "/lumo", {"pack", mp4, content + "/" + name}) ||
        !QFile::copy(mp4, content + "/clip.mp4")) {
        std::fprintf(stderr, "could not make the media (ffmpeg and the lumo tool)\n");
        return 1;
    }
    const qint64 size = QFileInfo(content + "/" + name).size();
    const qint64 throttle = 2 * size / kSeconds; // bytes per second: twice the media bitrate

    QJsonObject config{{"servicePort", 0},
                       {"downloadPort", 0},
                       {"servers", QJsonArray{0, 1}},
                       {"faults", QJsonArray{QJsonObject{{"throttleBps", throttle}}}}};
    QFile cf(dir.filePath("config.json"));
    cf.open(QIODevice::WriteOnly);
    cf.write(QJsonDocument(config).toJson());
    cf.close();
    QProcess service;
    service.start(KORVANE_BIN_DIR "/korvane-service", {"--die-with-parent", cf.fileName()});
    if (!service.waitForReadyRead(10000)) {
        std::fprintf(stderr, "korvane-service did not start\n");
        return 1;
    }
    const QJsonObject ready = QJsonDocument::fromJson(service.readLine()).object();
    const int port = ready.value("downloadPort").toInt();

    MediaItem item;
    item.id = kId;
    item.size = size;
    item.servers = 1;
    const QString base = DownloadAddress::PlaybackBase(kLid, kCid, QStringLiteral(":%1").arg(port));
    const QString url = QStringLiteral("http://127.0.0.10:%1/0a0b/0c0d/clip.mp4?bytes=0").arg(port);

    std::printf("media %lld bytes, %d s; served at %lld B/s (twice its bitrate)\n", size, kSeconds,
                throttle);
    QList<double> ours, peer;
    for (int i = 0; i < kRuns; ++i) {
        const double a = DecoderRun(dir.filePath("course"), base, item);
        const double b = FfplayRun(url);
        std::printf("run %d: decoder %.0f ms, ffplay %.0f ms\n", i + 1, a, b);
        if (a > 0)
            ours << a;
        if (b > 0)
            peer << b;
    }
    service.terminate();
    service.waitForFinished();
    const double mo = Median(ours), mp = Median(peer);
    std::printf("median: decoder %.0f ms, ffplay %.0f ms, ratio %.2f\n", mo, mp,
                mp > 0 ? mo / mp : 0.0);
    return ours.size() == kRuns && peer.size() == kRuns ? 0 : 1;
}
