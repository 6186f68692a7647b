#include "Runs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>

extern "C" {
#include <libavutil/frame.h>
}

#include "playback/Decoder.h"
#include "playback/ThreadOrder.h"

namespace Runs {

namespace {

constexpr double kPtsSeconds = 1e-6; // the course container's timestamps are microseconds
constexpr int kFfplaySeekSec = 10;   // ffplay's Right key jumps this far
// The items have a key frame every 2 s and each player lands on one near the target.
constexpr double kPlaceSlackSec = 2.5;
constexpr int kGraceMs = 30000; // a run may take this much longer than it plays
constexpr int kTickMs = 20;     // how often a run looks at its time limits
constexpr int kWindowWidth = 640, kWindowHeight = 360;
WMedia *const kMedia = reinterpret_cast<WMedia *>(quintptr(1)); // never dereferenced

bool Debug() {
    return qEnvironmentVariableIsSet("KB_DEBUG");
}

// Picture times of one run, in ms from its start, with their media times.
class Timeline {
public:
    void Picture(double ms, double pts) {
        Result &r = m_result;
        if (m_last >= 0 && !m_paused) {
            const double gap = ms - m_last;
            if (gap <= kStallGapMs) {
                m_moving = true;
            } else if (!m_moving) {
                r.held += gap; // the first picture held still while the reserve fills
            } else {
                ++r.stalls;
                r.stalled += gap;
                if (Debug())
                    std::fprintf(stderr, "stall at %.0f ms for %.0f ms\n", m_last, gap);
            }
        }
        if (r.first < 0)
            r.first = ms;
        if (pts >= 0)
            r.late = ms - pts * 1000;
        m_last = ms;
        m_paused = false;
    }
    // Pictures after the one at the new place; every gap counts, a still picture's too.
    void After(double ms) {
        if (m_afterLast >= 0 && ms - m_afterLast > kStallGapMs) {
            ++m_result.afterStalls;
            m_result.afterStalled += ms - m_afterLast;
            if (Debug())
                std::fprintf(stderr, "stall after the seek at %.0f ms for %.0f ms\n", m_afterLast,
                             ms - m_afterLast);
        }
        m_afterLast = ms;
    }
    Result &result() { return m_result; }

private:
    Result m_result;
    double m_last = -1, m_afterLast = -1;
    bool m_paused = false, m_moving = false;
};

// Where a run stands with its seek, and when it is done with it.
struct SeekState {
    const Plan &plan;
    double asked = -1;  // ms
    double landed = -1; // ms
    double target = -1; // media seconds the picture at the new place lies near
    double from = 0;    // media seconds when asked (ffplay's Right key counts from there)

    bool Asked() const { return asked >= 0; }
    bool Landed() const { return landed >= 0; }
    bool AtNewPlace(double pts) const {
        if (plan.seek == Seek::Edge && target < 0)
            return pts >= from + kFfplaySeekSec / 2;
        return std::fabs(pts - target) <= kPlaceSlackSec;
    }
    // True when the run has seen what it needs: no picture within the limit, or the watch after.
    bool Done(double now) const {
        if (!Asked())
            return false;
        return Landed() ? now - landed >= plan.afterMs : now - asked >= plan.limitMs;
    }
};

int RunLimitMs(const Setup &s, const Plan &plan) {
    if (plan.seek == Seek::None)
        return s.seconds * 1000 * 2 + kGraceMs;
    return int(plan.at * 1000) + plan.limitMs + plan.afterMs + kGraceMs;
}

// Runs a peer, handing each line it prints (stdout and stderr merged) with its time in ms from
// the process start to onLine, until onLine or onTick returns false, the process ends or the
// time runs out.
void Peer(const QString &program, const QStringList &args, const QProcessEnvironment &env,
          int timeoutMs, const std::function<bool(const QByteArray &, double)> &onLine,
          const std::function<bool(double)> &onTick) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray pending;
    bool going = true;
    while (going && t.elapsed() < timeoutMs) {
        if (!p.waitForReadyRead(kTickMs) && p.state() == QProcess::NotRunning)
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
        going = going && onTick(t.nsecsElapsed() / 1e6);
    }
    p.kill();
    p.waitForFinished();
}

double PtsTime(const QByteArray &line) {
    static const QRegularExpression re(QStringLiteral("pts_time:\\s*([-0-9.]+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// mpv reports its first picture, each picture time as it advances and the end; once KB_SEEK_AT
// seconds have played it seeks to KB_SEEK_TO seconds ("edge": the end of its cache) and reports
// the picture at the new place (its playback-restart).
const char *kMpvScript = R"(
local seek_at = tonumber(os.getenv("KB_SEEK_AT") or "-1")
local seek_to = os.getenv("KB_SEEK_TO") or "edge"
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
    local to = tonumber(seek_to) or mp.get_property_number("demuxer-cache-time", v)
    say("seek " .. to)
    mp.commandv("seek", tostring(to), "absolute+keyframes")
  end
end)
mp.register_event("end-file", function() say("end") end)
)";

} // namespace

bool WriteMpvScript(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(kMpvScript) > 0;
}

Result Ours(const Setup &s, const Plan &plan, bool fixed) {
    QFile::remove(QDir(s.folder).filePath(CourseFolder::MediaFileName(s.item.id, {})));
    Decoder decoder;
    decoder.SetCourseFolder(QDir(s.folder));
    decoder.SetDownloadBase(s.base);
    decoder.SetOutputSize(kWindowWidth, kWindowHeight);
    QEventLoop loop;
    Timeline line;
    SeekState seek{plan};
    QElapsedTimer t;
    QObject::connect(&decoder, &Decoder::Paint, &loop, [&](AVFrame *frame) {
        ThreadOrder::Acquire(frame);
        const double pts = frame->pts == AV_NOPTS_VALUE ? -1 : frame->pts * kPtsSeconds;
        av_frame_free(&frame);
        const double now = t.nsecsElapsed() / 1e6;
        if (!seek.Asked()) {
            line.Picture(now, pts);
        } else if (!seek.Landed() && pts >= 0 && seek.AtNewPlace(pts)) {
            seek.landed = now;
            line.result().seek = now - seek.asked;
            line.After(now);
        } else if (seek.Landed()) {
            line.After(now);
        }
        if (seek.Done(now))
            loop.quit();
    });
    QObject::connect(&decoder, qOverload<int, bool>(&Decoder::Playing), &loop,
                     [&](int position, bool) {
                         if (position == -2) {
                             line.result().complete = true;
                             loop.quit();
                         }
                         if (plan.seek == Seek::None || seek.Asked() || position < plan.at)
                             return;
                         seek.target = plan.seek == Seek::Far
                                           ? plan.target
                                           : std::min(decoder.DownloadedTime(), s.seconds - 5);
                         seek.asked = t.nsecsElapsed() / 1e6;
                         decoder.Jump(int(seek.target), 0);
                     });
    // Stalls for data, as against pictures late for other reasons (a busy machine).
    double waitBegan = -1;
    line.result().waits = 0;
    QObject::connect(&decoder, qOverload<double, const QString &>(&Decoder::Loading), &loop,
                     [&](double fraction, const QString &) {
                         const double now = t.nsecsElapsed() / 1e6;
                         if (line.result().first < 0 || seek.Asked())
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
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (seek.Done(t.nsecsElapsed() / 1e6))
            loop.quit();
    });
    tick.start(kTickMs);
    QTimer::singleShot(RunLimitMs(s, plan), &loop, &QEventLoop::quit);
    PlaybackSettings settings;
    settings.fixedReadAhead = fixed;
    t.start();
    decoder.Start(kMedia, s.item, settings);
    loop.exec();
    decoder.Stop();
    return line.result();
}

// ffplay shows every picture through showinfo, which logs it with its time. Its seeks go
// through its window, pressed with xdotool (whose start counts against ffplay): the far seek is
// a right click at the target's fraction of the window's width, the edge seek its Right key.
Result Ffplay(const Setup &s, const Plan &plan) {
    Timeline line;
    SeekState seek{plan};
    // The window is looked for among the visible ones, again until it answers: SDL names more
    // than one window while it sets up, and one of them goes away.
    const QString press =
        plan.seek == Seek::Far
            ? QStringLiteral("mousemove --window $w %1 %2 click 3")
                  .arg(int(std::lround(kWindowWidth * double(plan.target) / s.seconds)))
                  .arg(kWindowHeight / 2)
            : QStringLiteral("windowfocus $w mousemove --window $w 10 10 key Right");
    const QString xdotool =
        "for i in 1 2 3 4 5 6 7 8 9 10; do w=$(xdotool search --onlyvisible --name "
        "'^kbench-ffplay$' | tail -n 1); [ -n \"$w\" ] && xdotool " +
        press + " && exit 0; sleep 0.02; done; exit 1";
    Peer(
        QStringLiteral("ffplay"),
        {"-hide_banner", "-loglevel", "info", "-autoexit", "-vf", "showinfo", "-x",
         QString::number(kWindowWidth), "-y", QString::number(kWindowHeight), "-window_title",
         "kbench-ffplay", s.url},
        QProcessEnvironment::systemEnvironment(), RunLimitMs(s, plan),
        [&](const QByteArray &l, double now) {
            if (!l.contains("pts_time:"))
                return true;
            const double pts = PtsTime(l);
            if (pts >= s.seconds - 0.5)
                line.result().complete = true;
            if (!seek.Asked()) {
                line.Picture(now, pts);
                if (plan.seek != Seek::None && pts >= plan.at) {
                    seek.asked = now;
                    seek.from = pts;
                    seek.target = plan.seek == Seek::Far ? plan.target : -1;
                    QProcess::startDetached(QStringLiteral("sh"), {"-c", xdotool});
                }
            } else if (!seek.Landed() && seek.AtNewPlace(pts)) {
                seek.landed = now;
                line.result().seek = now - seek.asked;
                line.After(now);
            } else if (seek.Landed()) {
                line.After(now);
            }
            return !seek.Done(now);
        },
        [&](double now) { return !seek.Done(now); });
    return line.result();
}

Result Mpv(const Setup &s, const Plan &plan) {
    Timeline line;
    SeekState seek{plan};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (plan.seek != Seek::None) {
        env.insert(QStringLiteral("KB_SEEK_AT"), QString::number(plan.at));
        env.insert(QStringLiteral("KB_SEEK_TO"),
                   plan.seek == Seek::Far ? QString::number(plan.target) : QStringLiteral("edge"));
    }
    bool first = false;
    Peer(
        QStringLiteral("mpv"),
        {"--no-config", "--vo=x11", "--ao=pulse", "--really-quiet",
         QStringLiteral("--geometry=%1x%2").arg(kWindowWidth).arg(kWindowHeight),
         "--script=" + s.mpvScript, s.url},
        env, RunLimitMs(s, plan),
        [&](const QByteArray &l, double now) {
            if (Debug() && !l.startsWith("pos"))
                std::fprintf(stderr, "mpv: %s\n", l.constData());
            if (l == "first") {
                first = true;
                line.Picture(now, 0);
            } else if (l.startsWith("pos ") && first) {
                const double pos = l.mid(4).toDouble();
                if (!seek.Asked())
                    line.Picture(now, pos);
                else if (seek.Landed())
                    line.After(now);
            } else if (l.startsWith("seek ")) {
                seek.asked = now;
            } else if (l == "seeked" && seek.Asked()) {
                seek.landed = now;
                line.result().seek = now - seek.asked;
                line.After(now);
            } else if (l == "end") {
                line.result().complete = true;
                return false;
            }
            return !seek.Done(now);
        },
        [&](double now) { return !seek.Done(now); });
    return line.result();
}

} // namespace Runs
