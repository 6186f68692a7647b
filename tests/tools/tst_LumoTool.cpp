// ctest: timeout 240
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>

#include "common/LumoBuilder.h"
#include "common/TestSupport.h"

using lumotest::Builder;
using lumotest::Model;

namespace {

// These statuses are the tool's contract as tested here: 1 for a wrong command line, 2 for an
// input it refuses, 3 for a listing that stops at a packet the file does not fully hold.
constexpr int kExitUsage = 1;
constexpr int kExitRejected = 2;
constexpr int kExitIncomplete = 3;

// The constructor copies the bytes, so the temporary vector a Builder returns may be passed
// straight in.
QByteArray ToBytes(const std::vector<uint8_t> &v) {
    return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size()));
}

// Empty parts are skipped so that the newline ending the output does not count as an extra line.
QStringList Lines(const QByteArray &out) {
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and calls a slot named
// X_data to build the rows for X. The cases drive the built lumo tool through its command line and
// judge it by exit status, stdout and stderr.
class tst_LumoTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void packAndInfo_data();
    void packAndInfo();
    void packLowNamesTheLowVariant();
    void packRefusesOtherCodecs();
    void packetsAndSeekAgreeWithModel();
    void incompletePacket();
    void rejected_data();
    void rejected();
    void survivesDamagedFiles();
    void usage_data();
    void usage();

private:
    int Lumo(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr);
    QString WriteFile(const QString &name, const QByteArray &bytes);
    QString MakeMp4(const QString &name, const QStringList &args);

    // Shared by all cases, so a file name used twice refers to the same file; the directory goes
    // away with the test object.
    QTemporaryDir m_dir{TestSupport::TempRoot() + "/lumo-XXXXXX"};
    // Empty until initTestCase has looked it up; MakeMp4 depends on it.
    QString m_ffmpeg;
};

int tst_LumoTool::Lumo(const QStringList &args, QByteArray *out, QByteArray *err) {
    return TestSupport::Run(TestSupport::ToolsDir() + "/lumo", args, out, err);
}

// Replaces a file of the same name, which the data rows and rounds that reuse one name rely on. A
// failed open or short write gives an empty path, so the failure shows up in the caller's next
// check of the tool.
QString tst_LumoTool::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Encodes a one-second tone. ffmpeg picks the container from the extension of `name`, so the same
// helper also makes a .wav. A failed run only prints a warning; the path is returned regardless
// and the pack step that follows has to fail on it.
QString tst_LumoTool::MakeMp4(const QString &name, const QStringList &args) {
    const QString path = m_dir.filePath(name);
    // The tone is the first input. The caller's args land between it and the output path, so they
    // may add a second input and then set the output's codecs.
    const QStringList common = {"-v", "error", "-y", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=22050:duration=1"};
    QByteArray err;
    if (TestSupport::Run(m_ffmpeg, common + args + QStringList{path}, nullptr, &err) != 0)
        qWarning() << err;
    return path;
}

void tst_LumoTool::initTestCase() {
    m_ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY2(!m_ffmpeg.isEmpty(), "ffmpeg (scripts/packages.txt) is needed to make fixtures");
    QVERIFY(QFile::exists(TestSupport::ToolsDir() + "/lumo"));
}

// Each row gives the exact lines `info` must print, in order. An entry ending in * fixes only the
// key and its place, not the value.
void tst_LumoTool::packAndInfo_data() {
    QTest::addColumn<QStringList>("ffmpegArgs");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<int>("seekPoints");
    const QStringList audio = {"-c:a", "aac", "-b:a", "32k"};
    // Equal -g and -keyint_min with scene detection off pin the key frames to frames 0, 4 and 8 of
    // the ten, which gives the 3 seek points of the video row.
    const QStringList video = {"-f", "lavfi", "-i", "testsrc=size=32x16:rate=10:duration=1",
                               "-c:v", "libx264", "-preset", "ultrafast", "-g", "4",
                               "-keyint_min", "4", "-sc_threshold", "0", "-pix_fmt", "yuv420p",
                               "-shortest"};
    // Values that depend on the encoders (packet counts, sizes, offsets) are checked against
    // the packet listing instead.
    QTest::newRow("audio only") << audio
                                << QStringList{"spare: 0", "video: 0", "duration: 2",
                                               "audio_packets: *", "audio_sample_format: 8",
                                               "audio_config_size: *", "channels: 1",
                                               "sample_rate: 22050", "data_offset: *",
                                               "audio_step: *", "seek_window: *"}
                                << 0;
    // `video` must come before `audio`: it opens with the second input, and ffmpeg would take
    // codec options standing in front of that input as options for reading it. The row expects
    // five more lines than the audio one, between sample_rate and data_offset.
    QTest::newRow("audio and video")
        << video + audio
        << QStringList{"spare: 0",          "video: 1",          "duration: 2",
                       "audio_packets: *",  "audio_sample_format: 8", "audio_config_size: *",
                       "channels: 1",       "sample_rate: 22050", "video_packets: 10",
                       "pixel_format: 0",   "video_config_size: *", "width: 32",
                       "height: 16",        "data_offset: *",    "audio_step: *",
                       "seek_window: *"}
        << 3;
}

// Packs a fresh file, then uses the numbers `info` reports to check the packet listing, and the
// listing to check a seek.
void tst_LumoTool::packAndInfo() {
    QFETCH(QStringList, ffmpegArgs);
    QFETCH(QStringList, info);
    QFETCH(int, seekPoints);
    const QString mp4 = MakeMp4(QString(QTest::currentDataTag()) + ".mp4", ffmpegArgs);
    const QString packed = m_dir.filePath(QString(QTest::currentDataTag()) + ".lumo");
    QByteArray out, err;
    QCOMPARE(Lumo({"pack", mp4, packed}, &out, &err), 0);

    QCOMPARE(Lumo({"info", packed}, &out, &err), 0);
    const QStringList got = Lines(out);
    // Must precede the loop, which indexes `info` by the position in `got`.
    QCOMPARE(got.size(), info.size());
    QMap<QString, qint64> values;
    for (int i = 0; i < got.size(); ++i) {
        const QString key = info[i].section(": ", 0, 0);
        QCOMPARE(got[i].section(": ", 0, 0), key);
        if (!info[i].endsWith('*'))
            QCOMPARE(got[i], info[i]);
        values[key] = got[i].section(": ", 1).toLongLong();
    }
    // Both divisions are whole-number ones and their order counts: with 23 packets over a duration
    // of 2 the step is 2000000 / 23 = 86956, and the window is 23 / 2 * 5 = 11 * 5 = 55, not 57.
    QCOMPARE(values["audio_step"], values["duration"] * 1000000 / values["audio_packets"]);
    QCOMPARE(values["seek_window"], values["audio_packets"] / values["duration"] * 5);

    // Every packet listed, back to back from the data offset, audio timestamps by audio step.
    QCOMPARE(Lumo({"packets", packed}, &out, &err), 0);
    const QStringList packets = Lines(out);
    // Without video there is no video_packets line; the map then yields 0 and the sum is the audio
    // count alone.
    QCOMPARE(packets.size(), int(values["audio_packets"] + values["video_packets"]));
    qint64 offset = values["data_offset"], audioSeen = 0;
    int keyVideo = 0;
    for (int k = 0; k < packets.size(); ++k) {
        // The fields are index, stream (0 for audio), timestamp, key flag, distance, offset and
        // size.
        const QStringList f = packets[k].split(' ');
        QCOMPARE(f.size(), 7);
        QCOMPARE(f[0].toInt(), k);
        QCOMPARE(f[5].toLongLong(), offset);
        // A packet takes one byte more in the file than its listed size: one at 1000 with size 40
        // puts the next at 1041.
        offset += f[6].toLongLong() + 1;
        if (f[1] == "0") {
            // The increment comes after the use, so the first audio packet is at 0 and the second
            // at one step.
            QCOMPARE(f[2].toLongLong(), audioSeen++ * values["audio_step"]);
            QCOMPARE(f[3], QStringLiteral("1"));
            QCOMPARE(f[4].toInt(), k);
        } else {
            // A video packet carries the time of the audio packet due next and does not advance
            // the count: after three audio packets it shows 3 steps, as the fourth audio packet
            // will.
            QCOMPARE(f[2].toLongLong(), audioSeen * values["audio_step"]);
            keyVideo += f[3].toInt() & 1;
        }
    }
    // The running offset must end exactly at the file's end, so neither a gap nor trailing bytes
    // go unnoticed.
    QCOMPARE(offset, QFileInfo(packed).size());
    QCOMPARE(keyVideo, seekPoints); // an IDR frame every 4 of 10 frames

    if (seekPoints > 0) {
        // A seek lands on a video key frame whose distance field counts to the next one.
        QCOMPARE(Lumo({"seek", packed, "1500000", "0"}, &out, &err), 0);
        const int landed = out.trimmed().toInt();
        // Guards the lookup into `packets` below.
        QVERIFY(landed >= 0 && landed < packets.size());
        const QStringList f = packets[landed].split(' ');
        QCOMPARE(f[1], QStringLiteral("1"));
        QCOMPARE(f[3], QStringLiteral("1"));
    }
}

// With --low the tool inserts an L before the extension and prints the path it really wrote;
// nothing may appear under the name that was asked for.
void tst_LumoTool::packLowNamesTheLowVariant() {
    const QString mp4 = MakeMp4("low.mp4", {"-c:a", "aac"});
    QByteArray out;
    QCOMPARE(Lumo({"pack", "--low", mp4, m_dir.filePath("5f01ab.lumo")}, &out), 0);
    QCOMPARE(out.trimmed(), m_dir.filePath("5f01abL.lumo").toUtf8());
    QVERIFY(QFile::exists(m_dir.filePath("5f01abL.lumo")));
    QVERIFY(!QFile::exists(m_dir.filePath("5f01ab.lumo")));
}

// The source is a readable file with the wrong codec, so the refusal must come from the codec
// check. It has to be a single line and leave no output file behind.
void tst_LumoTool::packRefusesOtherCodecs() {
    const QString wav = MakeMp4("pcm.wav", {"-c:a", "pcm_s16le"});
    const QString packed = m_dir.filePath("pcm.lumo");
    QByteArray out, err;
    QCOMPARE(Lumo({"pack", wav, packed}, &out, &err), kExitRejected);
    QCOMPARE(Lines(err).size(), 1);
    QVERIFY2(err.contains("not AAC"), err.constData());
    QVERIFY(!QFile::exists(packed));
    QCOMPARE(Lumo({"pack", m_dir.filePath("missing.mp4"), packed}, &out, &err), kExitRejected);
    QCOMPARE(Lines(err).size(), 1);
}

// Compares the tool with an independent model over random files. The generator's seed is fixed and
// all draws share it, so adding or moving a draw changes every file and seek after it.
void tst_LumoTool::packetsAndSeekAgreeWithModel() {
    std::mt19937 rng(4711);
    for (int file = 0; file < 6; ++file) {
        const Builder b = Builder::Random(rng);
        const Model m = Model::Of(b);
        const QString path = WriteFile(QString("random%1.lumo").arg(file), ToBytes(b.Bytes()));
        QByteArray out, err;
        QCOMPARE(Lumo({"packets", path}, &out, &err), 0);
        QStringList expected;
        for (const std::string &line : m.PacketLines())
            expected << QString::fromStdString(line);
        QCOMPARE(Lines(out), expected);

        std::uniform_int_distribution<int64_t> ts(0, int64_t(b.duration) * 1000000);
        // The upper bound is inclusive, so the current position may also be one past the last
        // packet.
        std::uniform_int_distribution<int> cur(0, int(m.order.size()));
        for (int flags : {0, 1, 16}) {
            const int64_t target = ts(rng);
            const int current = cur(rng);
            QCOMPARE(Lumo({"seek", path, QString::number(target), QString::number(flags),
                           QString::number(current)},
                          &out, &err),
                     0);
            QCOMPARE(out.trimmed().toLongLong(), m.Seek(current, target, flags));
        }
    }
}

// Of six packets, 0 to 3 stay whole. The listing must show those four, end with a line naming
// packet 4, and say nothing of packet 5.
void tst_LumoTool::incompletePacket() {
    Builder b;
    b.Pattern("a2aa1a");
    QByteArray bytes = ToBytes(b.Bytes());
    bytes.chop(6 + 3); // the last packet entirely, the one before it partly
    const QString path = WriteFile("partial.lumo", bytes);
    QByteArray out, err;
    QCOMPARE(Lumo({"packets", path}, &out, &err), kExitIncomplete);
    const QStringList lines = Lines(out);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.last(), QStringLiteral("incomplete 4"));
    QVERIFY(lines[3].startsWith("3 0 "));
}

// Each row spoils one thing in a small valid file, or is no such file at all, and names a text the
// error line must contain.
void tst_LumoTool::rejected_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    Builder ok;
    ok.Pattern("a2aa1");
    const QByteArray good = ToBytes(ok.Bytes());
    QTest::newRow("not a container") << QByteArray("RIFF....WAVEfmt ") << "mp4s";
    // 5 * 6 bytes are the five packets; the other 4 reach into the index before them.
    QTest::newRow("cut in the index") << good.left(good.size() - 5 * 6 - 4) << "index entry 3";
    Builder typeless = ok;
    // Entry 1 is the 2 of the pattern, a video packet.
    typeless.entries[1].descriptor = 0x14;
    QTest::newRow("video without frame type") << ToBytes(typeless.Bytes()) << "frame type";
    Builder noDuration = ok;
    noDuration.duration = 0;
    QTest::newRow("duration 0") << ToBytes(noDuration.Bytes()) << "duration";
}

void tst_LumoTool::rejected() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = WriteFile("rejected.lumo", bytes);
    for (const char *command : {"info", "packets"}) {
        QByteArray out, err;
        QCOMPARE(Lumo({command, path}, &out, &err), kExitRejected);
        // A refused file must leave stdout empty, so that a script cannot take partial output for
        // a result.
        QVERIFY(out.isEmpty());
        const QStringList lines = Lines(err);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("lumo: " + path + ": "), err.constData());
        QVERIFY2(lines[0].contains(reason), err.constData());
    }
    QByteArray out, err;
    QCOMPARE(Lumo({"seek", path, "0", "0"}, &out, &err), kExitRejected);
    QCOMPARE(Lumo({"info", m_dir.filePath("missing.lumo")}, &out, &err), kExitRejected);
    QCOMPARE(Lines(err).size(), 1);
}

void tst_LumoTool::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("onStdout");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << true;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << true;
    QTest::newRow("nothing") << QStringList{} << kExitUsage << false;
    QTest::newRow("unknown command") << QStringList{"unpack", "x"} << kExitUsage << false;
    QTest::newRow("--help with more") << QStringList{"--help", "x"} << kExitUsage << false;
}

// Requested help goes to stdout with status 0; the same text after a wrong call goes to stderr
// with status 1. The other stream must stay empty.
void tst_LumoTool::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(bool, onStdout);
    QByteArray out, err;
    QCOMPARE(Lumo(args, &out, &err), status);
    const QByteArray &usage = onStdout ? out : err;
    const QByteArray &other = onStdout ? err : out;
    QVERIFY2(usage.startsWith("usage: lumo pack"), usage.constData());
    QVERIFY2(other.isEmpty(), other.constData());
}

void tst_LumoTool::survivesDamagedFiles() {
    // Valid files with random bytes overwritten or cut: a clear outcome, never a crash.
    std::mt19937 rng(99);
    for (int round = 0; round < 12; ++round) {
        std::vector<uint8_t> bytes = Builder::Random(rng).Bytes();
        std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
        for (int i = 0; i < 4; ++i)
            bytes[at(rng)] = uint8_t(rng());
        // Rounds 0, 3, 6 and 9 are also cut. `at` stays below the old size, so this only shortens
        // the file, possibly to nothing.
        if (round % 3 == 0)
            bytes.resize(at(rng));
        const QString path = WriteFile("damaged.lumo", ToBytes(bytes));
        QByteArray out, err;
        const int packets = Lumo({"packets", path}, &out, &err);
        QVERIFY2(packets == 0 || packets == kExitRejected || packets == kExitIncomplete,
                 qPrintable(QString("exit %1: %2").arg(packets).arg(QString(err))));
        const int seek = Lumo({"seek", path, "123456789", "16", "3"}, &out, &err);
        // Unlike the listing, a seek may not end with 3, but 1 is accepted.
        QVERIFY2(seek == 0 || seek == kExitRejected || seek == 1, err.constData());
    }
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
KORVANE_TEST_MAIN(tst_LumoTool)
#include "tst_LumoTool.moc"
