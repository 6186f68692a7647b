// Playing an item that is not on disk while it downloads, side by side: the decoder with its
// measured read-ahead rule, the decoder with the fixed rule (the whole cache at every wait),
// ffplay and mpv (both over HTTP from the same throttled server, default cache settings).
// 720p items of 60 s and 10 min, served by korvane-service throttled to a few multiples of their
// bitrate. The start: time to the first picture, the stalls after it, the total waiting and the
// least any player could wait there. The far seek: once 2 s have played, a seek to 75 % of the
// item, the time to the picture at the new place and the stalls after it. Prints Markdown tables
// with ratios to ffplay and mpv; see README.md.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include "LeastWait.h"
#include "Runs.h"
#include "core/DownloadAddress.h"
#include "playback/PlaybackSettings.h"

namespace {

// A 60 s item gets its target at 45 s and a 600 s item at 450 s; main cuts the product to whole
// seconds.
constexpr double kFarFraction = 0.75; // the far seek's target, as a part of the item
constexpr int kLogSettleMs = 500;     // a peer's last transfer is logged once the service sees
                                      // it closed
const QByteArray kLid = QByteArray::fromHex("0a0b");
// The two ids spell the same hex as the content folder and the peers' URL in main (0a0b/0c0d), so
// a change here has to be made there as well.
const QByteArray kCid = QByteArray::fromHex("0c0d");

// Blocks without a time limit until the program ends. A program that cannot be started, crashes or
// exits with a code other than 0 gives false. Its error output goes straight to the bench's own,
// while its standard output is captured and dropped, which keeps it out of the tables.
bool Run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Negative times mean "not measured" throughout the results, so they become a dash instead of a
// number.
QString Ms(double ms) {
    return ms < 0 ? QStringLiteral("-") : QString::number(ms, 'f', 0);
}

// The divisor is also refused at 0, which covers both a missing value and a division by zero. 1500
// ms against 1000 ms gives 1.50.
QString Ratio(double a, double b) {
    return a < 0 || b <= 0 ? QStringLiteral("-") : QString::number(a / b, 'f', 2);
}

// The -d option makes curl send a POST, and -f turns an HTTP error status into a failing exit
// code. True therefore means that the service answered the rules with success, not merely that it
// was reached.
bool Control(const QString &service, const QJsonObject &rules) {
    return Run(QStringLiteral("curl"),
               {"-sf", "-o", "/dev/null", "-d",
                QString::fromUtf8(QJsonDocument(rules).toJson(QJsonDocument::Compact)),
                "http://" + service + "/control"});
}

// One item, made once with ffmpeg and packed with lumo, kept in the work folder.
struct Item {
    int seconds = 0;
    QByteArray id;
    QString lumo, mp4;
    // Bytes of the .lumo file, not of the MP4. The throttle for each player is worked out from
    // this size, so the peers get the same link speed as the decoder.
    qint64 size = 0;
    QList<LeastWait::Packet> packets;
    // Bytes per second, not bits: 15,000,000 bytes over 60 s give 250,000. The cast keeps the
    // division from dropping the fraction.
    double Bitrate() const { return double(size) / seconds; }
};

// Files already in the work folder are reused, and their names hold nothing but the length. After
// a change to the ffmpeg arguments the old clips must be deleted, or the bench goes on measuring
// them.
bool MakeItem(const QString &work, int seconds, Item *item) {
    item->seconds = seconds;
    // The last byte tells items apart by length: 60 s gives 60 and 600 s gives 600 - 502 = 98. The
    // remainder stays within 0 to 250 and so fits in one byte.
    item->id = QByteArray::fromHex("5f01ab0011223344556677") + char(seconds % 251);
    item->mp4 = QDir(work).filePath(QStringLiteral("clip720-%1.mp4").arg(seconds));
    item->lumo = QDir(work).filePath(QStringLiteral("clip720-%1.lumo").arg(seconds));
    // Pictures under moving grain cost the encoder about what filmed material does; the bitrate
    // is held near 2 Mbit/s, a course video's; a key frame every 2 s.
    if (!QFile::exists(item->mp4)) {
        std::fprintf(stderr, "making the %d-s item with ffmpeg (once)\n", seconds);
        // ffmpeg writes to a temporary name that is renamed after a successful exit, so an encode
        // broken off halfway is not taken for a finished clip by the next run. The temporary name
        // still ends in .mp4 because ffmpeg picks the container from the ending, and -y lets it
        // overwrite a leftover.
        if (!Run("ffmpeg", {"-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "testsrc2=size=1280x720:rate=30,noise=alls=12:allf=t+u",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440:sample_rate=44100",
                            "-t",
                            QString::number(seconds),
                            "-pix_fmt",
                            "yuv420p",
                            "-c:v",
                            "libx264",
                            "-preset",
                            "veryfast",
                            "-b:v",
                            "2000k",
                            "-maxrate",
                            "2500k",
                            "-bufsize",
                            "2500k",
                            "-g",
                            "60",
                            "-c:a",
                            "aac",
                            "-ac",
                            "2",
                            "-b:a",
                            "128k",
                            "-movflags",
                            "+faststart",
                            item->mp4 + ".part.mp4"}) ||
            !QFile::rename(item->mp4 + ".part.mp4", item->mp4)) {
            std::fprintf(stderr, "could not make the media with ffmpeg\n");
            return false;
        }
    }
    if (!QFile::exists(item->lumo) &&
        !Run(KORVANE_BIN_DIR "/lumo", {"pack", item->mp4, item->lumo})) {
        std::fprintf(stderr, "could not pack the media with the lumo tool\n");
        return false;
    }
    item->size = QFileInfo(item->lumo).size();
    // The packet list is read anew in each run of the bench, even for a reused file. The least
    // waiting times are computed from it, so an empty list counts as a failure.
    item->packets = LeastWait::Read(KORVANE_BIN_DIR "/lumo", item->lumo);
    if (item->packets.isEmpty()) {
        std::fprintf(stderr, "could not read the packets of %s\n", qPrintable(item->lumo));
        return false;
    }
    return true;
}

// The transfers the service logged for one file since a point in its request log.
struct Fetched {
    int requests = 0;
    qint64 bytes = 0;
};
// Starts at a byte offset so that lines of earlier runs are not counted. If the log cannot be
// opened or positioned, the result stays at zero requests and zero bytes.
Fetched FetchedSince(const QString &log, qint64 from, const QString &file) {
    Fetched f;
    QFile in(log);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(from))
        return f;
    // The piece after the last line break is empty; it parses to an object without a path and the
    // name test below drops it, as it does any line that is not a JSON object.
    for (const QByteArray &line : in.readAll().split('\n')) {
        const QJsonObject e = QJsonDocument::fromJson(line).object();
        // The slash in front makes the whole file name match, not just the end of a longer one.
        if (!e.value("path").toString().endsWith("/" + file))
            continue;
        ++f.requests;
        f.bytes += qint64(e.value("bytes").toDouble());
    }
    return f;
}

// Serves both tables. A start row fills result, edge and least; a far seek row puts its run in
// result and fills leastSeek, fetched and limitSec. main initialises it by position, so the order
// of the fields matters.
struct Row {
    QString rate, player;
    int seconds = 0;
    Runs::Result result, edge;
    LeastWait::Start least;
    double leastSeek = -1;
    Fetched fetched;
    int limitSec = 0; // the far seek's time limit
};

// Finds the row of another player measured under the same conditions, with the rate compared as
// the text given on the command line. Returns null when that player was not run, which callers
// print as a dash. The pointer goes into the list and holds while the list is unchanged.
const Row *Find(const QList<Row> &rows, const Row &like, const QString &player) {
    for (const Row &r : rows)
        if (r.rate == like.rate && r.seconds == like.seconds && r.player == player)
            return &r;
    return nullptr;
}

// The edge flag adds three columns, and the heading, the separator line and the cells of each row
// must agree on them or the Markdown table falls apart.
void PrintStart(const QList<Row> &rows, bool edge) {
    std::printf("\n| link / bitrate | player | first picture ms | to ffplay | to mpv | still ms | "
                "stalls | stalled ms | of them waiting for data | late at the end ms | "
                "total waiting ms | waits | least waiting ms | in waits | to least |%s\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|%s\n",
                edge ? " seek to the edge ms | to ffplay | to mpv |" : "",
                edge ? "---|---|---|" : "");
    for (const Row &r : rows) {
        const Row *ff = Find(rows, r, "ffplay");
        const Row *mpv = Find(rows, r, "mpv");
        const Runs::Result &p = r.result;
        // A count of -1 marks a player that does not report its waits for data, which differs from
        // 0, a run without any.
        const QString waits = p.waits < 0
                                  ? QStringLiteral("-")
                                  : QStringLiteral("%1 in %2 ms").arg(p.waits).arg(Ms(p.waited));
        // Pictures that follow the sound written to the device can end ahead of the clock.
        const QString late = !p.complete  ? QStringLiteral("-")
                             : p.late < 0 ? QStringLiteral("early")
                                          : Ms(p.late);
        QString edgeCells;
        if (edge)
            edgeCells = QStringLiteral(" %1 | %2 | %3 |")
                            .arg(Ms(r.edge.seek), ff ? Ratio(r.edge.seek, ff->edge.seek) : "-",
                                 mpv ? Ratio(r.edge.seek, mpv->edge.seek) : "-");
        // The waits column is the stalls plus one, because the start is itself a wait: 2 stalls
        // show as 3. That makes it comparable with the count beside the least waiting. A run that
        // did not reach the end is marked "(cut)", and its total waiting is a dash, since
        // Waiting() gives -1 for it.
        std::printf(
            "| %sx | %s | %s | %s | %s | %s | %d%s | %s | %s | %s | %s | %d | %s | %d | %s |%s\n",
            qPrintable(r.rate), qPrintable(r.player), qPrintable(Ms(p.first)),
            qPrintable(ff ? Ratio(p.first, ff->result.first) : "-"),
            qPrintable(mpv ? Ratio(p.first, mpv->result.first) : "-"), qPrintable(Ms(p.held)),
            p.stalls, p.complete ? "" : " (cut)", qPrintable(Ms(p.stalled)), qPrintable(waits),
            qPrintable(late), qPrintable(Ms(p.Waiting())), p.stalls + 1,
            qPrintable(Ms(r.least.waitMs)), r.least.waits,
            qPrintable(Ratio(p.Waiting(), r.least.waitMs)), qPrintable(edgeCells));
    }
}

void PrintSeek(const QList<Row> &rows) {
    std::printf("\n| item | link / bitrate | player | to the new place ms | to ffplay | to mpv | "
                "least ms | stalls after | stalled after ms | requests | MB fetched |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row &r : rows) {
        const Row *ff = Find(rows, r, "ffplay");
        const Row *mpv = Find(rows, r, "mpv");
        const Runs::Result &p = r.result;
        // Without a picture at the new place the stall columns show dashes; their untouched zeros
        // would read as smooth playing.
        const bool landed = p.seek >= 0;
        // Whole minutes are shown as such: 600 becomes "10 min", while 90 stays "90 s". Fetched
        // bytes are divided by a million.
        std::printf(
            "| %s | %sx | %s | %s | %s | %s | %s | %s | %s | %d | %.1f |\n",
            qPrintable(r.seconds % 60 ? QStringLiteral("%1 s").arg(r.seconds)
                                      : QStringLiteral("%1 min").arg(r.seconds / 60)),
            qPrintable(r.rate), qPrintable(r.player),
            qPrintable(landed ? Ms(p.seek) : QStringLiteral("none in %1 s").arg(r.limitSec)),
            qPrintable(ff ? Ratio(p.seek, ff->result.seek) : "-"),
            qPrintable(mpv ? Ratio(p.seek, mpv->result.seek) : "-"), qPrintable(Ms(r.leastSeek)),
            qPrintable(landed ? QString::number(p.afterStalls) : QStringLiteral("-")),
            qPrintable(landed ? Ms(p.afterStalled) : QStringLiteral("-")), r.fetched.requests,
            r.fetched.bytes / 1e6);
    }
}

} // namespace

// Makes the items, starts the service, runs the start tests and then the seek tests one player at
// a time, and prints the tables once all rows are in, because the ratios need the peers' rows.
// Progress on each run goes to the error output. A failed setup step or a refused throttle ends
// the program with 1 before any table.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool quick = args.contains("--quick");
    // Takes the argument after the name; a name that stands last has no value and gets the
    // fallback.
    auto option = [&](const QString &name, const QString &fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
    // With --quick another default applies, but a list given explicitly still wins.
    auto list = [&](const QString &name, const QString &fallback, const QString &quickly) {
        return option(name, quick ? quickly : fallback).split(',', Qt::SkipEmptyParts);
    };
    const QString work = option("--work", QDir::temp().filePath("korvane-bench-progressive"));
    const int seconds = option("--seconds", "60").toInt();
    const QStringList rates = list("--rates", "0.8,1.2,2,10", "1.2");
    const QStringList items = list("--items", "60,600", "60");
    const QStringList seekRates = list("--seek-rates", "1.2,2,10", "1.2,2,10");
    const QStringList players = list("--players", "new,fixed,ffplay,mpv", "new,ffplay,mpv");
    const bool starts = !args.contains("--no-start");
    const bool seeks = !args.contains("--no-seek");
    const bool edge = args.contains("--edge-seek");
    Runs::Plan far;
    far.seek = Runs::Seek::Far;
    far.limitMs = option("--seek-limit", "20").toInt() * 1000;
    far.afterMs = option("--after", "15").toInt() * 1000;
    QElapsedTimer runTime;
    runTime.start();

    // Holds the served content, the configuration and the request log, and is deleted when main
    // returns. The encoded clips live in the work folder instead, so they survive for the next
    // run.
    QTemporaryDir dir;
    const QString content = dir.filePath("content/0a0b/0c0d");
    QDir().mkpath(content);
    QDir().mkpath(dir.filePath("course"));
    QDir().mkpath(work);
    QMap<int, Item> made;
    // The start item comes first, so it is made even when --items leaves it out. By default this
    // gives 60, 60, 600, and the second 60 is skipped below.
    QList<int> lengths{seconds};
    for (const QString &i : items)
        lengths << i.toInt();
    for (int length : lengths) {
        if (made.contains(length))
            continue;
        Item item;
        if (!MakeItem(work, length, &item))
            return 1;
        // Both forms of the clip are put where the service can hand them out. The same names are
        // used again for the peers' URL and for picking lines from the request log, so they must
        // stay in step.
        QFile::copy(item.lumo, content + "/" + CourseFolder::MediaFileName(item.id, {}));
        QFile::copy(item.mp4, content + QStringLiteral("/clip-%1.mp4").arg(length));
        std::printf("item of %d s: %lld bytes (MP4 %lld), %.0f B/s\n", length, item.size,
                    QFileInfo(item.mp4).size(), item.Bitrate());
        made.insert(length, item);
    }
    const QString mpvScript = dir.filePath("kbench.lua");
    if (!Runs::WriteMpvScript(mpvScript))
        return 1;

    // The ports are given as 0 and the download port in use is read from the line the service
    // prints when it is ready.
    QJsonObject config{{"servicePort", 0}, {"downloadPort", 0}, {"servers", QJsonArray{0, 1}}};
    QFile cf(dir.filePath("config.json"));
    cf.open(QIODevice::WriteOnly);
    cf.write(QJsonDocument(config).toJson());
    // Closing writes out the buffered text, which must be on disk before the service starts and
    // reads it.
    cf.close();
    QProcess service;
    service.start(KORVANE_BIN_DIR "/korvane-service", {"--die-with-parent", cf.fileName()});
    if (!service.waitForReadyRead(10000)) {
        std::fprintf(stderr, "korvane-service did not start\n");
        return 1;
    }
    // The first line of output is a JSON object: downloadPort goes into the playback addresses,
    // and service is the host part of the control address.
    const QJsonObject ready = QJsonDocument::fromJson(service.readLine()).object();
    const int port = ready.value("downloadPort").toInt();
    const QString serviceHost = ready.value("service").toString();
    const QString log = dir.filePath("requests.jsonl");

    auto setupFor = [&](const Item &item) {
        Runs::Setup s;
        s.folder = dir.filePath("course");
        s.base = DownloadAddress::PlaybackBase(kLid, kCid, QStringLiteral(":%1").arg(port));
        s.item.id = item.id;
        s.item.size = item.size;
        s.item.servers = 1;
        s.url = QStringLiteral("http://127.0.0.10:%1/0a0b/0c0d/clip-%2.mp4")
                    .arg(port)
                    .arg(item.seconds);
        s.mpvScript = mpvScript;
        s.seconds = item.seconds;
        return s;
    };
    // The rate is a multiple of the item's bytes per second: 1.2 times 250,000 B/s gives a limit
    // of 300,000. It has to be set anew for each item, since the same multiple means another speed
    // there.
    auto throttle = [&](const Item &item, const QString &rate) {
        const qint64 bps = qint64(rate.toDouble() * item.Bitrate());
        if (Control(serviceHost, {{"faults", QJsonArray{QJsonObject{{"throttleBps", bps}}}}}))
            return true;
        std::fprintf(stderr, "korvane-service refused the throttle\n");
        return false;
    };
    // "new" and "fixed" are the same decoder with different read-ahead rules. A name that is none
    // of the first three is run as mpv.
    auto one = [&](const QString &who, const Runs::Setup &s, const Runs::Plan &plan) {
        if (who == "new" || who == "fixed")
            return Runs::Ours(s, plan, who == "fixed");
        if (who == "ffplay")
            return Runs::Ffplay(s, plan);
        return Runs::Mpv(s, plan);
    };
    // The cache setting is in MiB, and the shift by 20 turns it into bytes. Widening it first
    // keeps a large value from overflowing an int.
    const int64_t cacheBytes = int64_t(PlaybackSettings().pcache) << 20;

    QList<Row> startRows, seekRows;
    const Item &startItem = made[seconds];
    // With --no-start the loop gets an empty list, so no rows are made and the table is left out
    // at the end.
    for (const QString &rate : starts ? rates : QStringList()) {
        if (!throttle(startItem, rate))
            return 1;
        const Runs::Setup s = setupFor(startItem);
        for (const QString &who : players) {
            Row r{rate, who, seconds, {}, {}, {}, -1, {}};
            // The bound depends on the packets, the link speed and the cache size, not on the
            // player, so the rows of one rate share it.
            r.least = LeastWait::ForStart(startItem.packets, rate.toDouble() * startItem.Bitrate(),
                                          cacheBytes);
            r.result = one(who, s, {});
            // The edge seek is a run of its own, so that the seek does not disturb the stalls and
            // waiting of the plain start. Its afterMs is 0 because the table uses nothing but the
            // time to the picture.
            if (edge) {
                Runs::Plan plan;
                plan.seek = Runs::Seek::Edge;
                plan.afterMs = 0;
                r.edge = one(who, s, plan);
            }
            std::fprintf(stderr,
                         "start %sx %s: first %s ms, still %s ms, %d stalls %s ms%s, late %.0f ms, "
                         "waiting %s ms (least %s), %d overlay waits %s ms\n",
                         qPrintable(rate), qPrintable(who), qPrintable(Ms(r.result.first)),
                         qPrintable(Ms(r.result.held)), r.result.stalls,
                         qPrintable(Ms(r.result.stalled)),
                         r.result.complete ? "" : " (not to the end)", r.result.late,
                         qPrintable(Ms(r.result.Waiting())), qPrintable(Ms(r.least.waitMs)),
                         r.result.waits, qPrintable(Ms(r.result.waited)));
            startRows.append(r);
        }
    }
    for (const QString &length : seeks ? items : QStringList()) {
        const Item &item = made[length.toInt()];
        const Runs::Setup s = setupFor(item);
        // A copy for each item, because the target and the limit depend on its length.
        Runs::Plan plan = far;
        plan.target = int(item.seconds * kFarFraction);
        // Playing on from where the seek was asked reaches the target by itself after about
        // this long; a picture there must not pass for the seek's.
        plan.limitMs = std::min(plan.limitMs, int((plan.target - plan.at - 5) * 1000));
        for (const QString &rate : seekRates) {
            if (!throttle(item, rate))
                return 1;
            for (const QString &who : players) {
                if (who == "fixed") // the read-ahead rules differ in their waits, not in seeks
                    continue;
                Row r{rate, who, item.seconds, {}, {}, {}, -1, {}};
                r.leastSeek = LeastWait::ForSeekMs(item.packets, rate.toDouble() * item.Bitrate(),
                                                   plan.target);
                // The log's size before the run marks where its own transfers begin. The pause
                // after the run must come before the log is read, or the last transfer could be
                // missing here and be counted for the next player.
                const qint64 logFrom = QFileInfo(log).size();
                r.result = one(who, s, plan);
                QThread::msleep(kLogSettleMs);
                // The decoder fetches the packed file and the peers the MP4, so each is looked up
                // under its own name.
                r.fetched = FetchedSince(log, logFrom,
                                         who == "new" ? CourseFolder::MediaFileName(item.id, {})
                                                      : QStringLiteral("clip-%1.mp4").arg(length));
                // Taken from the plan after it was shortened, so the table names the limit that
                // really applied.
                r.limitSec = plan.limitMs / 1000;
                std::fprintf(stderr,
                             "seek %s s %sx %s: new place %s ms (least %s), %d stalls %s ms "
                             "after, %d requests %.1f MB\n",
                             qPrintable(length), qPrintable(rate), qPrintable(who),
                             qPrintable(Ms(r.result.seek)), qPrintable(Ms(r.leastSeek)),
                             r.result.afterStalls, qPrintable(Ms(r.result.afterStalled)),
                             r.fetched.requests, r.fetched.bytes / 1e6);
                seekRows.append(r);
            }
        }
    }
    // The service is stopped and waited for while the temporary folder it works in still exists.
    service.terminate();
    service.waitForFinished();

    if (!startRows.isEmpty()) {
        std::printf("\nThe start, item of %d s:\n", seconds);
        PrintStart(startRows, edge);
    }
    if (!seekRows.isEmpty()) {
        std::printf("\nThe far seek to %.0f %% once %.0f s have played:\n", kFarFraction * 100,
                    far.at);
        PrintSeek(seekRows);
    }
    std::printf("\nThe run took %.1f min.\n", runTime.elapsed() / 60000.0);
    return 0;
}
