// Playing an item that is not on disk while it downloads, side by side: the decoder with its
// measured read-ahead rule, the decoder with the fixed rule (the whole cache at every wait),
// ffplay and mpv (both over HTTP from the same throttled server, default cache settings). One
// 720p item of 60 s, served by korvane-service throttled to a few multiples of its bitrate. For
// each rate and player: time to the first picture, the stalls after it (pictures more than
// kStallGapMs apart) and their total, and the time from a seek to the edge of what has arrived
// to the next picture. Prints a Markdown table with ratios to ffplay and mpv; see README.md.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

extern "C" {
#include <libavutil/frame.h>
}

#include "core/DownloadAddress.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/ThreadOrder.h"

namespace {

constexpr int kStallGapMs = 250;   // 30 pictures a second: a gap this long is a visible stop
constexpr int kSeekAtSec = 2;      // the seek runs jump once this much has played
constexpr int kFfplaySeekSec = 10; // ffplay's seek key jumps this far, past its read-ahead
constexpr int kGraceMs = 30000;    // a run may take this much longer than the item plays
const QByteArray kLid = QByteArray::fromHex("0a0b");
const QByteArray kCid = QByteArray::fromHex("0c0d");
const QByteArray kId = QByteArray::fromHex("5f01ab00112233445566778a");
WMedia *const kMedia = reinterpret_cast<WMedia *>(quintptr(1)); // never dereferenced

// mpv reports its first picture, each picture time as it advances, and the seek to the end of
// its cache (demuxer-cache-time) once KB_SEEK_AT seconds have played.
const char *kMpvScript = R"(
local seek_at = tonumber(os.getenv("KB_SEEK_AT") or "-1")
local restarts, seeking, asked = 0, false, false
local function say(s) io.stdout:write(s .. "\n"); io.stdout:flush() end
mp.register_event("playback-restart", function()
  restarts = restarts + 1
  if restarts == 1 then say("first")
  elseif seeking then seeking = false; say("seeked") end
end)
mp.observe_property("time-pos", "number", function(_, v)
  if not v then return end
  say("pos " .. v)
  if seek_at >= 0 and not asked and v >= seek_at then
    asked = true; seeking = true
    local edge = mp.get_property_number("demuxer-cache-time", v)
    say("seek " .. edge)
    mp.commandv("seek", tostring(edge), "absolute+keyframes")
  end
end)
mp.register_event("end-file", function() say("end") end)
)";

struct Result {
    double first = -1; // ms from the start to the first picture
    int stalls = 0;
    double stalled = 0; // ms of all stalls
    double seek = -1;   // ms from the seek to the next picture at the new place
    bool complete = false;
    int waits = -1;     // ours: waits for data after the first picture (the loading overlay)
    double waited = 0;  // ours: their total ms
};

bool Run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

// Picture times of one run, in ms from its start.
class Timeline {
public:
    void Picture(double ms) {
        if (m_last >= 0 && ms - m_last > kStallGapMs && !m_paused) {
            ++m_result.stalls;
            m_result.stalled += ms - m_last;
            if (qEnvironmentVariableIsSet("KB_DEBUG"))
                std::fprintf(stderr, "stall at %.0f ms for %.0f ms\n", m_last, ms - m_last);
        }
        if (m_result.first < 0)
            m_result.first = ms;
        m_last = ms;
        m_paused = false;
    }
    // A seek is not a stall: the gap it makes is timed on its own.
    void Seeking() { m_paused = true; }
    Result &result() { return m_result; }

private:
    Result m_result;
    double m_last = -1;
    bool m_paused = false;
};

struct Setup {
    QString folder;   // the decoder's course folder
    QString base;     // its download base
    MediaItem item;
    QString url;      // the MP4 for the peers
    QString mpvScript;
    int seconds = 60;
};

Result Ours(const Setup &s, bool fixed, bool seek) {
    QFile::remove(QDir(s.folder).filePath(CourseFolder::MediaFileName(kId, {})));
    Decoder decoder;
    decoder.SetCourseFolder(QDir(s.folder));
    decoder.SetDownloadBase(s.base);
    decoder.SetOutputSize(640, 360);
    QEventLoop loop;
    Timeline line;
    QElapsedTimer t;
    double seekAsked = -1;
    bool seekLanded = false;
    QObject::connect(&decoder, &Decoder::Paint, &loop, [&](AVFrame *frame) {
        ThreadOrder::Acquire(frame);
        av_frame_free(&frame);
        const double now = t.nsecsElapsed() / 1e6;
        if (seekLanded && line.result().seek < 0) {
            line.result().seek = now - seekAsked;
            loop.quit();
        }
        if (seekAsked < 0)
            line.Picture(now);
    });
    QObject::connect(&decoder, qOverload<int, bool>(&Decoder::Playing), &loop,
                     [&](int position, bool seeked) {
                         if (position == -2) {
                             line.result().complete = true;
                             loop.quit();
                         }
                         if (seek && seekAsked < 0 && position >= kSeekAtSec) {
                             const int edge = std::min(decoder.DownloadedTime(), s.seconds - 5);
                             seekAsked = t.nsecsElapsed() / 1e6;
                             line.Seeking();
                             decoder.Jump(edge, 0);
                         }
                         if (seekAsked >= 0 && seeked)
                             seekLanded = true;
                     });
    // Stalls for data, as against pictures late for other reasons (a busy machine).
    double waitBegan = -1;
    line.result().waits = 0;
    QObject::connect(&decoder, qOverload<double, const QString &>(&Decoder::Loading), &loop,
                     [&](double fraction, const QString &) {
                         const double now = t.nsecsElapsed() / 1e6;
                         if (line.result().first < 0 || seekAsked >= 0)
                             return;
                         if (fraction < 1 && waitBegan < 0) {
                             waitBegan = now;
                             ++line.result().waits;
                         } else if (fraction >= 1 && waitBegan >= 0) {
                             line.result().waited += now - waitBegan;
                             waitBegan = -1;
                         }
                     });
    QObject::connect(&decoder, qOverload<int, int, const QString &>(&Decoder::Error), &loop,
                     [&](int code, int sub, const QString &) {
                         std::fprintf(stderr, "decoder error %d/%d\n", code, sub);
                         loop.quit();
                     });
    QTimer::singleShot(s.seconds * 1000 * 2 + kGraceMs, &loop, &QEventLoop::quit);
    PlaybackSettings settings;
    settings.fixedReadAhead = fixed;
    t.start();
    decoder.Start(kMedia, s.item, settings);
    loop.exec();
    decoder.Stop();
    return line.result();
}

// Runs a peer, handing each line it prints (stdout and stderr merged) with its time in ms from
// the process start to `onLine`, until onLine returns false or the process ends.
void Peer(const QString &program, const QStringList &args, const QProcessEnvironment &env,
          int timeoutMs, const std::function<bool(const QByteArray &, double)> &onLine) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray pending;
    bool going = true;
    while (going && t.elapsed() < timeoutMs) {
        if (!p.waitForReadyRead(20) && p.state() == QProcess::NotRunning)
            break;
        const double now = t.nsecsElapsed() / 1e6;
        pending += p.readAll();
        for (int nl; going && (nl = pending.indexOf('\n')) >= 0;) {
            // ffplay ends its status lines with carriage returns; they carry no picture.
            const QByteArray one = pending.left(nl);
            pending.remove(0, nl + 1);
            for (const QByteArray &part : one.split('\r'))
                if (going && !part.isEmpty())
                    going = onLine(part, now);
        }
    }
    p.kill();
    p.waitForFinished();
}

double PtsTime(const QByteArray &line) {
    static const QRegularExpression re(QStringLiteral("pts_time:\\s*([-0-9.]+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// ffplay shows every picture through showinfo, which logs it with its time; the seek is its
// Right key (ten seconds on), pressed through the X test extension into its window.
Result Ffplay(const Setup &s, bool seek) {
    Timeline line;
    double seekAsked = -1;
    double seekFrom = 0;
    Peer(QStringLiteral("ffplay"),
         {"-hide_banner", "-loglevel", "info", "-autoexit", "-vf", "showinfo", "-x", "640", "-y",
          "360", "-window_title", "kbench-ffplay", s.url},
         QProcessEnvironment::systemEnvironment(), s.seconds * 1000 * 2 + kGraceMs,
         [&](const QByteArray &l, double now) {
             if (!l.contains("pts_time:"))
                 return true;
             const double pts = PtsTime(l);
             if (seekAsked >= 0) {
                 if (pts >= seekFrom + kFfplaySeekSec / 2) {
                     line.result().seek = now - seekAsked;
                     return false;
                 }
                 return true;
             }
             line.Picture(now);
             if (pts >= s.seconds - 0.5)
                 line.result().complete = true;
             if (seek && pts >= kSeekAtSec) {
                 seekAsked = now;
                 seekFrom = pts;
                 QProcess::startDetached(QStringLiteral("sh"),
                                         {"-c", "xdotool search --name kbench-ffplay windowfocus "
                                                "%1 mousemove --window %1 10 10 key Right"});
             }
             return true;
         });
    return line.result();
}

Result Mpv(const Setup &s, bool seek) {
    Timeline line;
    double seekAsked = -1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (seek)
        env.insert(QStringLiteral("KB_SEEK_AT"), QString::number(kSeekAtSec));
    bool first = false;
    Peer(QStringLiteral("mpv"),
         {"--no-config", "--vo=x11", "--ao=pulse", "--really-quiet", "--geometry=640x360",
          "--script=" + s.mpvScript, s.url},
         env, s.seconds * 1000 * 2 + kGraceMs, [&](const QByteArray &l, double now) {
             if (qEnvironmentVariableIsSet("KB_DEBUG") && !l.startsWith("pos"))
                 std::fprintf(stderr, "mpv: %s\n", l.constData());
             if (l == "first") {
                 first = true;
                 line.Picture(now);
             } else if (l.startsWith("pos ") && first && seekAsked < 0) {
                 line.Picture(now);
             } else if (l.startsWith("seek ")) {
                 seekAsked = now;
                 line.Seeking();
             } else if (l == "seeked") {
                 line.result().seek = now - seekAsked;
                 return false;
             } else if (l == "end") {
                 line.result().complete = true;
                 return false;
             }
             return true;
         });
    return line.result();
}

QString Ms(double ms) {
    return ms < 0 ? QStringLiteral("-") : QString::number(ms, 'f', 0);
}

QString Ratio(double a, double b) {
    return a < 0 || b <= 0 ? QStringLiteral("-") : QString::number(a / b, 'f', 2);
}

bool Control(const QString &service, const QJsonObject &rules) {
    return Run(QStringLiteral("curl"),
               {"-sf", "-o", "/dev/null", "-d",
                QString::fromUtf8(QJsonDocument(rules).toJson(QJsonDocument::Compact)),
                "http://" + service + "/control"});
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto option = [&](const QString &name, const QString &fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
    const QString work = option("--work", QDir::temp().filePath("korvane-bench-progressive"));
    const int seconds = option("--seconds", "60").toInt();
    const QStringList rates = option("--rates", "0.8,1.2,2,10").split(',');
    const QStringList players = option("--players", "new,fixed,ffplay,mpv").split(',');
    const bool seeks = !args.contains("--no-seek");

    QTemporaryDir dir;
    const QString content = dir.filePath("content/0a0b/0c0d");
    QDir().mkpath(content);
    QDir().mkpath(dir.filePath("course"));
    QDir().mkpath(work);
    const QString mp4 = QDir(work).filePath(QStringLiteral("clip720-%1.mp4").arg(seconds));
    const QString lumo = QDir(work).filePath(QStringLiteral("clip720-%1.lumo").arg(seconds));
    const QString name = CourseFolder::MediaFileName(kId, {});
    // Pictures under moving grain cost the encoder about what filmed material does; the bitrate
    // is held near 2 Mbit/s, a course video's.
    if (!QFile::exists(mp4) &&
        !Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=1280x720:rate=30,noise=alls=12:allf=t+u", "-f", "lavfi",
                        "-i", "sine=frequency=440:sample_rate=44100", "-t",
                        QString::number(seconds), "-pix_fmt", "yuv420p", "-c:v", "libx264",
                        "-preset", "veryfast", "-b:v", "2000k", "-maxrate", "2500k", "-bufsize",
                        "2500k", "-g", "60", "-c:a", "aac", "-ac", "2", "-b:a", "128k",
                        "-movflags", "+faststart", mp4 + ".part.mp4"})) {
        std::fprintf(stderr, "could not make the media with ffmpeg\n");
        return 1;
    }
    if (QFile::exists(mp4 + ".part.mp4"))
        QFile::rename(mp4 + ".part.mp4", mp4);
    if (!QFile::exists(lumo) && !Run(KORVANE_BIN_DIR "/lumo", {"pack", mp4, lumo})) {
        std::fprintf(stderr, "could not pack the media with the lumo tool\n");
        return 1;
    }
    QFile::copy(lumo, content + "/" + name);
    QFile::copy(mp4, content + "/clip.mp4");
    const qint64 size = QFileInfo(lumo).size();
    const double bitrate = double(size) / seconds;
    const QString script = dir.filePath("kbench.lua");
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(kMpvScript);
    }

    QJsonObject config{{"servicePort", 0}, {"downloadPort", 0}, {"servers", QJsonArray{0, 1}}};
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
    const QString serviceHost = ready.value("service").toString();

    Setup s;
    s.folder = dir.filePath("course");
    s.base = DownloadAddress::PlaybackBase(kLid, kCid, QStringLiteral(":%1").arg(port));
    s.item.id = kId;
    s.item.size = size;
    s.item.servers = 1;
    s.url = QStringLiteral("http://127.0.0.10:%1/0a0b/0c0d/clip.mp4?bytes=0").arg(port);
    s.mpvScript = script;
    s.seconds = seconds;

    std::printf("media: %lld bytes (MP4 %lld), %d s, %.0f B/s\n", size, QFileInfo(mp4).size(),
                seconds, bitrate);
    struct Row {
        QString rate, player;
        Result play, seek;
    };
    QList<Row> rows;
    for (const QString &rate : rates) {
        const qint64 throttle = qint64(rate.toDouble() * bitrate);
        if (!Control(serviceHost, {{"faults", QJsonArray{QJsonObject{{"throttleBps", throttle}}}}})) {
            std::fprintf(stderr, "korvane-service refused the throttle\n");
            return 1;
        }
        for (const QString &who : players) {
            Row r{rate, who, {}, {}};
            auto one = [&](bool seek) {
                if (who == "new" || who == "fixed")
                    return Ours(s, who == "fixed", seek);
                if (who == "ffplay")
                    return Ffplay(s, seek);
                return Mpv(s, seek);
            };
            r.play = one(false);
            // The course service serves byte offsets through its query, not through Range
            // headers; mpv's seek then ends the file, so it has no seek figure.
            if (seeks && who != "mpv")
                r.seek = one(true);
            std::fprintf(stderr,
                         "%sx %s: first %s ms, %d stalls %s ms%s, %d waits %s ms, seek %s ms\n",
                         qPrintable(rate), qPrintable(who), qPrintable(Ms(r.play.first)),
                         r.play.stalls, qPrintable(Ms(r.play.stalled)),
                         r.play.complete ? "" : " (not to the end)", r.play.waits,
                         qPrintable(Ms(r.play.waited)), qPrintable(Ms(r.seek.seek)));
            rows.append(r);
        }
    }
    service.terminate();
    service.waitForFinished();

    auto find = [&](const QString &rate, const QString &who) -> const Row * {
        for (const Row &r : rows)
            if (r.rate == rate && r.player == who)
                return &r;
        return nullptr;
    };
    std::printf("\n| link / bitrate | player | first picture ms | to ffplay | to mpv | stalls | "
                "stalled ms | of them waiting for data | seek to the edge ms | to ffplay | to mpv |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row &r : rows) {
        const Row *ff = find(r.rate, "ffplay");
        const Row *mpv = find(r.rate, "mpv");
        const QString waits = r.play.waits < 0 ? QStringLiteral("-")
                                               : QStringLiteral("%1 in %2 ms")
                                                     .arg(r.play.waits)
                                                     .arg(Ms(r.play.waited));
        std::printf("| %sx | %s | %s | %s | %s | %d%s | %s | %s | %s | %s | %s |\n",
                    qPrintable(r.rate),
                    qPrintable(r.player), qPrintable(Ms(r.play.first)),
                    qPrintable(ff ? Ratio(r.play.first, ff->play.first) : "-"),
                    qPrintable(mpv ? Ratio(r.play.first, mpv->play.first) : "-"), r.play.stalls,
                    r.play.complete ? "" : " (cut)", qPrintable(Ms(r.play.stalled)),
                    qPrintable(waits), qPrintable(Ms(r.seek.seek)),
                    qPrintable(ff ? Ratio(r.seek.seek, ff->seek.seek) : "-"),
                    qPrintable(mpv ? Ratio(r.seek.seek, mpv->seek.seek) : "-"));
    }
    return 0;
}
