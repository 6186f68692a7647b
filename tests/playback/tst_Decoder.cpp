// ctest: labels threads
// ctest: timeout 300
// Playback runs of the decoder on media made at test time (lavfi sources, libx264, aac, packed
// into the course container), with sound going to the PulseAudio null sink.
#include <algorithm>

#include <QAudioDeviceInfo>
#include <QtEndian>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "common/DecoderRelay.h"
#include "common/TestMedia.h"
#include "common/TestSupport.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/LumoMemorySource.h"
#include "playback/LumoReader.h"
#include "playback/Player.h"
#include "playback/PostedCall.h"
#include "playback/ThreadOrder.h"

// QSKIP returns only from the function it is written in, so the check is a macro.
#define REQUIRE_SOUND()                                                                            \
    do {                                                                                           \
        if (!m_sound)                                                                              \
            QSKIP("no audio output device: the PulseAudio null sink is not running");              \
    } while (false)

namespace {

WMedia *const kMedia = reinterpret_cast<WMedia *>(quintptr(0x5eed)); // never dereferenced

struct Clip {
    QString name;
    QString filter; // lavfi video source, empty for sound only
    int seconds;
    QString audio; // lavfi sound source
    int gop = 15;  // frames between key frames (each one a seek point)
    QStringList extra = {};
};

// Painted frames: the test is the receiver, so it owns and frees them.
struct Paints : QObject {
    QList<QSize> sizes;
    QList<int> formats;
    QList<qint64> pts;
    int costMs = 0; // what each paint costs the interface thread (a slow one)
    void Take(AVFrame *frame) {
        if (costMs > 0)
            QThread::msleep(costMs);
        ThreadOrder::Acquire(frame);
        sizes.append(QSize(frame->width, frame->height));
        formats.append(frame->format);
        pts.append(frame->pts);
        av_frame_free(&frame);
    }
};

// Holds the last painted frame as a surface does, and gives it back when asked (or not).
struct HeldPaints : QObject {
    AVFrame *held = nullptr;
    bool giveBack = true;
    int paints = 0;
    int releases = 0;
    QSet<const uint8_t *> buffers; // the memory the painted pictures came in
    ~HeldPaints() override { av_frame_free(&held); }
    void Take(AVFrame *frame) {
        ThreadOrder::Acquire(frame);
        ++paints;
        buffers.insert(frame->data[0]);
        av_frame_free(&held);
        held = frame;
    }
    void Release() {
        ++releases;
        if (giveBack)
            av_frame_free(&held);
    }
};

// A recording of one sine from the test sink's monitor (mono s16 at kRecordRate).
constexpr int kRecordRate = 44100;
constexpr int kQuiet = 200; // below the quietest sine played, above the codec's start-up noise

struct Recording {
    int first = -1; // first and last samples louder than kQuiet
    int last = -1;
    int quietTail = 0; // samples after the last loud one
    int level = 0;     // the sine's level: median of the 10 ms peaks
    double hertz = 0;  // rising zero crossings per second of sound
};

// The median of short peaks is the steady level of the sine: the encoder's brief overshoot at
// the start of the clip (a few hundred samples) does not move it, a second copy of the sound
// mixed in or a wrong gain does.
Recording Analyse(const QByteArray &raw) {
    Recording r;
    const auto *s = reinterpret_cast<const qint16 *>(raw.constData());
    const int n = raw.size() / 2;
    for (int i = 0; i < n; ++i) {
        if (qAbs(int(s[i])) > kQuiet) {
            if (r.first < 0)
                r.first = i;
            r.last = i;
        }
    }
    if (r.first < 0)
        return r;
    r.quietTail = n - 1 - r.last;
    const int window = kRecordRate / 100;
    QVector<int> peaks;
    int crossings = 0;
    for (int start = r.first; start + window <= r.last; start += window) {
        int peak = 0;
        for (int i = start; i < start + window; ++i)
            peak = qMax(peak, qAbs(int(s[i])));
        peaks.append(peak);
    }
    for (int i = r.first; i < r.last; ++i)
        if (s[i] < 0 && s[i + 1] >= 0)
            ++crossings;
    if (!peaks.isEmpty()) {
        std::sort(peaks.begin(), peaks.end());
        r.level = peaks.at(peaks.size() / 2);
    }
    r.hertz = crossings * double(kRecordRate) / std::max(r.last - r.first, 1);
    return r;
}

// A null sink of the test's own on the shared sound server, unloaded when the test ends (the
// shared "null" sink is never touched).
struct OwnSink {
    QString name;
    QByteArray module;
    explicit OwnSink(const QString &what)
        : name(QStringLiteral("korvane_%1_%2").arg(what).arg(QCoreApplication::applicationPid())) {}
    ~OwnSink() { Unload(); }
    bool Load() {
        return TestSupport::Run("pactl", {"load-module", "module-null-sink", "sink_name=" + name},
                                &module) == 0;
    }
    void Unload() {
        if (!module.trimmed().isEmpty())
            TestSupport::Run("pactl", {"unload-module", QString::fromLatin1(module.trimmed())});
        module.clear();
    }
    bool Present() const {
        for (const QAudioDeviceInfo &d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (d.deviceName() == name)
                return true;
        return false;
    }
};

} // namespace

class tst_Decoder : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;             // packed clips, made once
    QTemporaryDir *m_folder = nullptr; // the course folder of one test
    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<DecoderRelay> m_relay;
    std::unique_ptr<Paints> m_paints;
    bool m_sound = false;

    QString Make(const Clip &c) {
        TestMedia::ClipSpec spec;
        spec.video = c.filter;
        spec.audio = c.audio;
        spec.seconds = c.seconds;
        spec.gop = c.gop;
        spec.extra = c.extra;
        return TestMedia::MakeClip(QDir(m_media.path()), c.name, spec);
    }

    // Copies a clip into the course folder under the item's name; keep < 0 keeps it whole.
    MediaItem Place(const QString &clip, qint64 keep = -1, qint64 declared = -1) {
        MediaItem item;
        item.id = QByteArray::fromHex("5f01ab00112233445566778a");
        QFile in(m_media.filePath(clip + ".lumo"));
        if (!in.open(QIODevice::ReadOnly))
            return item;
        const QByteArray bytes = in.readAll();
        QFile out(m_folder->filePath(
            CourseFolder::MediaFileName(item.id, CourseFolder::Variant::Normal)));
        out.open(QIODevice::WriteOnly);
        out.write(keep < 0 ? bytes : bytes.left(int(keep)));
        item.size = declared >= 0 ? declared : bytes.size();
        item.servers = 1;
        return item;
    }

    QByteArray Whole(const QString &clip) {
        QFile in(m_media.filePath(clip + ".lumo"));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }

    // The header and index of a container's bytes; false when they cannot be read.
    static bool ReadIndex(const QByteArray &bytes, lumo::Reader &reader) {
        lumo::MemorySource source(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                  size_t(bytes.size()));
        return reader.ReadHeader(source) == 0;
    }

    static constexpr int kAudioConfigAt = 18; // the sound decoder's configuration in the header

    // The clip's bytes with fields of the header or the payload of its sound packets changed.
    QByteArray Changed(const QString &clip, int channels, int rate, char payload = 0) {
        QByteArray bytes = Whole(clip);
        lumo::Reader reader;
        if (!ReadIndex(bytes, reader))
            return {};
        const int at = kAudioConfigAt + int(reader.header().audioConfig.size()); // channels, rate
        if (channels > 0)
            qToBigEndian(quint16(channels), bytes.data() + at);
        if (rate > 0)
            qToBigEndian(quint16(rate), bytes.data() + at + 2);
        if (payload != 0)
            for (int i = 0; i < reader.audioEntryCount(); ++i) {
                const lumo::Entry &e = reader.audioEntry(i);
                bytes.replace(int(e.pos) + 1, int(e.size) - 1,
                              QByteArray(int(e.size) - 1, payload));
            }
        return bytes;
    }
    MediaItem PlaceBytes(const QByteArray &bytes) {
        MediaItem item = Place("a2");
        QFile file(m_folder->filePath(
            CourseFolder::MediaFileName(item.id, CourseFolder::Variant::Normal)));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        item.size = bytes.size();
        return item;
    }
    // Seconds of sound handed to the device so far.
    double Played() const {
        const QAudioFormat f = m_decoder->player()->Format();
        return double(m_decoder->player()->BytesWritten()) / (f.bytesPerFrame() * f.sampleRate());
    }
    // The sound handed to the device stops growing.
    bool SoundSettled() {
        const qint64 written = m_decoder->player()->BytesWritten();
        QTest::qWait(400);
        return m_decoder->player()->BytesWritten() == written;
    }
    // Sample instants the clip's sound decodes to: 1024 a packet, at the device's rate.
    qint64 ClipFrames(const QString &clip, int rate) {
        lumo::Reader reader;
        if (!ReadIndex(Whole(clip), reader))
            return -1;
        return qint64(reader.audioEntryCount()) * 1024 * rate / reader.header().sampleRate;
    }

    static QList<int> Positions(const QSignalSpy &spy) {
        QList<int> out;
        for (const QList<QVariant> &args : spy)
            out.append(args.at(0).toInt());
        return out;
    }

    static QList<int> SeekedAt(const QSignalSpy &spy) {
        QList<int> out;
        for (const QList<QVariant> &args : spy)
            if (args.at(1).toBool())
                out.append(args.at(0).toInt());
        return out;
    }

private slots:
    void initTestCase() {
        m_sound = !QAudioDeviceInfo::defaultOutputDevice().isNull();
        const QList<Clip> clips{
            {"v320", "testsrc=size=320x240:rate=30", 4, "sine=frequency=440:sample_rate=48000"},
            {"a2", QString(), 2, "sine=frequency=330:sample_rate=44100"},
            {"a2s", QString(), 2, "aevalsrc=0.2*sin(330*2*PI*t)|0.2*sin(440*2*PI*t):s=44100"},
            {"v1080", "testsrc=size=1920x1080:rate=30", 1, "sine=sample_rate=48000"},
            {"v1440", "testsrc=size=1440x1080:rate=30", 1, "sine=sample_rate=48000"},
            {"v40", "testsrc=size=160x120:rate=30", 40, "sine=sample_rate=48000", 90},
            {"vb", "testsrc=size=160x120:rate=30", 2, "sine=sample_rate=48000", 30, {"-bf", "2"}},
        };
        for (const Clip &c : clips)
            QVERIFY2(!Make(c).isEmpty(), qPrintable("could not make " + c.name));
    }

    void init() {
        m_folder = new QTemporaryDir;
        m_decoder = std::make_unique<Decoder>();
        m_relay = std::make_unique<DecoderRelay>(m_decoder.get());
        m_decoder->SetCourseFolder(QDir(m_folder->path()));
        m_decoder->SetOutputSize(1280, 720);
        m_paints = std::make_unique<Paints>();
        connect(m_decoder.get(), &Decoder::Paint, m_paints.get(), &Paints::Take);
    }

    void cleanup() {
        m_decoder.reset();
        m_relay.reset();
        QCoreApplication::sendPostedEvents(); // paints still queued to the test are freed
        m_paints.reset();
        delete m_folder;
        m_folder = nullptr;
    }

    // The picture rule: the first frame after a start or a seek and every previewed frame stay;
    // otherwise the tempo drops frames whose count modulo the tempo is 1 or more, and frames
    // give way when the queue holds 3 entries or fewer.
    void keepVideoFrame_data() {
        QTest::addColumn<double>("tempo");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("kept"); // frames n = 0..11
        QTest::newRow("0.5x") << 0.5 << 10 << false << "111111111111";
        QTest::newRow("1.0x") << 1.0 << 10 << false << "111111111111";
        QTest::newRow("1.5x drops 4, 7, 10") << 1.5 << 10 << false << "111011011011";
        QTest::newRow("2.0x keeps every other") << 2.0 << 10 << false << "110101010101";
        QTest::newRow("4.0x keeps one in four") << 4.0 << 10 << false << "100100010001";
        QTest::newRow("queue low") << 1.0 << 3 << false << "100000000000";
        QTest::newRow("queue low, previewing") << 1.0 << 0 << true << "111111111111";
    }
    void keepVideoFrame() {
        QFETCH(double, tempo);
        QFETCH(int, queued);
        QFETCH(bool, preview);
        QFETCH(QString, kept);
        QString got;
        for (int n = 0; n < kept.size(); ++n)
            got += Decoder::KeepVideoFrame(n, tempo, preview, queued) ? '1' : '0';
        QCOMPARE(got, kept);
    }

    // A whole run: Playing(-1), Started with the picture size, each second once, Playing(-2)
    // after the queue drained, then the rewind to 0 reported as a seek while paused.
    void signalSequence() {
        REQUIRE_SOUND();
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place("v320"), PlaybackSettings());
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(loading.count(), 0); // a complete file starts without waiting
        QCOMPARE(started.at(0).at(0).value<WMedia *>(), kMedia);
        QCOMPARE(started.at(0).at(1).toInt(), 320);
        QCOMPARE(started.at(0).at(2).toInt(), 240);
        const int duration = m_decoder->Duration();
        QVERIFY(duration >= 4); // the packer rounds the encoder's padding up to whole seconds
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 15000);
        QTRY_VERIFY(playing.count() > Positions(playing).indexOf(-2) + 1);
        const QList<int> seen = Positions(playing);
        QList<int> expected{-1};
        for (int t = 0; t < duration; ++t)
            expected.append(t);
        QCOMPARE(seen.mid(0, seen.indexOf(-2)), expected);
        QCOMPARE(playing.at(seen.indexOf(-2) + 1), (QList<QVariant>{0, true})); // the rewind
        QVERIFY(!m_decoder->player()->Playing());
        QVERIFY(m_paints->sizes.size() >= 100); // 4 s at 30 frames/s, most of them shown
        QCOMPARE(m_paints->formats.first(), int(AV_PIX_FMT_RGB32));
        QCOMPARE(m_paints->sizes.first(), QSize(960, 720)); // 4:3 inside 1280 x 720
        QCOMPARE(errors.count(), 0);
        QTRY_VERIFY(m_decoder->player()->Queued() > 0); // the paused queue refills from 0
    }

    void audioOnly() {
        REQUIRE_SOUND();
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        m_decoder->Start(kMedia, Place("a2"), PlaybackSettings());
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.at(0), (QList<QVariant>{QVariant::fromValue(kMedia), 0, 0}));
        QTRY_VERIFY(playing.count() >= 2);
        m_decoder->Jump(1, 0);
        // The container's timestamps come from whole-second durations, so the packet found for
        // second 1 may still report second 0.
        QTRY_COMPARE(SeekedAt(playing).size(), 1);
        QVERIFY(SeekedAt(playing).first() <= 1 && SeekedAt(playing).first() >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        QVERIFY(m_paints->sizes.isEmpty());
        QVERIFY(!m_decoder->player()->Previewing());
    }

    // The raster path fits the picture into the output box with its aspect ratio, and follows
    // a new box once the resize request is carried out, also when the scaler's threads change
    // with it (one for a picture kept at its size, four for one really scaled).
    void rasterResize_data() {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("fitted");
        QTest::addColumn<QSize>("newBox");
        QTest::addColumn<QSize>("refitted");
        QTest::newRow("1920x1080")
            << "v1080" << QSize(1280, 720) << QSize(1280, 720) << QSize(640, 640) << QSize(640, 360);
        QTest::newRow("1440x1080")
            << "v1440" << QSize(1280, 720) << QSize(960, 720) << QSize(640, 640) << QSize(640, 480);
        QTest::newRow("own size, then scaled")
            << "v320" << QSize(320, 300) << QSize(320, 240) << QSize(640, 640) << QSize(640, 480);
        QTest::newRow("scaled, then own size")
            << "v320" << QSize(1280, 720) << QSize(960, 720) << QSize(400, 240) << QSize(320, 240);
    }
    void rasterResize() {
        REQUIRE_SOUND();
        QFETCH(QString, clip);
        QFETCH(QSize, box);
        QFETCH(QSize, fitted);
        QFETCH(QSize, newBox);
        QFETCH(QSize, refitted);
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        m_decoder->SetOutputSize(box.width(), box.height());
        m_decoder->Start(kMedia, Place(clip), PlaybackSettings());
        QTRY_COMPARE(started.count(), 1);
        QTRY_VERIFY(!m_paints->sizes.isEmpty());
        QCOMPARE(m_paints->sizes.first(), fitted);
        QCOMPARE(m_paints->formats.first(), int(AV_PIX_FMT_RGB32));
        m_decoder->SetOutputSize(newBox.width(), newBox.height());
        m_decoder->Jump(0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_paints->sizes.last() == refitted, 5000);
        QCOMPARE(m_paints->formats.last(), int(AV_PIX_FMT_RGB32));
    }

    // The scaler's threads: one when the fitted picture keeps its size (however the box leaves
    // bars around it), four when it is really scaled, either way.
    void scalerThreads_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("threads");
        QTest::newRow("same size") << QSize(1920, 1080) << QSize(1920, 1080) << 1;
        QTest::newRow("bars above and below") << QSize(1920, 1080) << QSize(1920, 1200) << 1;
        QTest::newRow("bars at the sides") << QSize(1280, 720) << QSize(1600, 720) << 1;
        QTest::newRow("one pixel narrower") << QSize(1920, 1080) << QSize(1919, 1080) << 4;
        QTest::newRow("smaller") << QSize(1920, 1080) << QSize(1280, 720) << 4;
        QTest::newRow("larger") << QSize(1280, 720) << QSize(1920, 1080) << 4;
        QTest::newRow("no picture size") << QSize(0, 0) << QSize(1280, 720) << 4;
    }
    void scalerThreads() {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(int, threads);
        QCOMPARE(Decoder::ScalerThreads(picture.width(), picture.height(), box.width(),
                                        box.height()),
                 threads);
    }

    // A surface holds the picture it shows; on the raster path it is asked to give it back just
    // before the next is converted, so the conversion reuses that memory: one RGB picture at a
    // time instead of two. The OpenGL surface keeps its frames.
    void rasterReusesPicture_data() {
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<bool>("giveBack");
        QTest::addColumn<int>("buffers"); // distinct picture memories; 0: not counted
        QTest::newRow("raster, given back") << false << true << 1;
        QTest::newRow("raster, kept") << false << false << 2;
        QTest::newRow("OpenGL") << true << true << 0;
    }
    void rasterReusesPicture() {
        REQUIRE_SOUND();
        QFETCH(bool, gpu);
        QFETCH(bool, giveBack);
        QFETCH(int, buffers);
        disconnect(m_decoder.get(), &Decoder::Paint, m_paints.get(), nullptr);
        HeldPaints surface;
        surface.giveBack = giveBack;
        connect(m_decoder.get(), &Decoder::Paint, &surface, &HeldPaints::Take);
        connect(m_decoder.get(), &Decoder::ReleasePicture, &surface, &HeldPaints::Release);
        PlaybackSettings settings;
        settings.vgpu = gpu;
        m_decoder->Start(kMedia, Place("v320"), settings);
        QTRY_VERIFY_WITH_TIMEOUT(surface.paints >= 20, 10000);
        m_decoder.reset(); // no paint after this point
        QCoreApplication::sendPostedEvents();
        if (gpu) {
            QCOMPARE(surface.releases, 0);
        } else {
            QVERIFY(surface.releases >= surface.paints);
            QCOMPARE(surface.buffers.size(), buffers);
        }
    }

    // The OpenGL path passes the decoder's planar 4:2:0 frames at the stream's size.
    void gpuFrames() {
        REQUIRE_SOUND();
        PlaybackSettings settings;
        settings.vgpu = true;
        m_decoder->Start(kMedia, Place("v1440"), settings);
        QTRY_VERIFY(!m_paints->sizes.isEmpty());
        QCOMPARE(m_paints->sizes.first(), QSize(1440, 1080));
        QCOMPARE(m_paints->formats.first(), int(AV_PIX_FMT_YUV420P));
    }

    // Seek points every 3 s (0, 3, 6, 9, 12 ...): mode 0 takes the nearer, 1 the one before,
    // 16 the one after when the target is within five seconds of the read position.
    void seekModes_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("landed");
        QTest::newRow("nearest, 4 -> 3") << 4 << 0 << 3;
        QTest::newRow("nearest, 11 -> 12") << 11 << 0 << 12;
        QTest::newRow("backward, 11 -> 9") << 11 << 1 << 9;
        QTest::newRow("short forward jump, 4 -> 6") << 4 << 16 << 6;
        QTest::newRow("long forward jump, 11 -> 9") << 11 << 16 << 9;
    }
    void seekModes() {
        REQUIRE_SOUND();
        QFETCH(int, target);
        QFETCH(int, mode);
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        m_decoder->Start(kMedia, Place("v40"), PlaybackSettings());
        QTRY_COMPARE(started.count(), 1);
        // The first picture is scaled as it is shown, which takes the scaler's set-up; it must
        // be in before the count, or it would be taken for the picture of the seek.
        QTRY_VERIFY(!m_paints->sizes.isEmpty());
        m_decoder->player()->SetPlaying(false);
        QTRY_VERIFY(m_decoder->player()->Queued() >= Player::kQueueFrames);
        // Pictures handed over before the pause may still wait in the event queue of a busy
        // machine; they are not the seek's, so they are painted before the count.
        QCoreApplication::sendPostedEvents();
        const int paints = m_paints->sizes.size();
        m_decoder->Jump(target, mode);
        QTRY_COMPARE(SeekedAt(playing).size(), 1);
        QTEST(SeekedAt(playing).first(), "landed");
        QTRY_COMPARE(m_paints->sizes.size(), paints + 1); // the new picture, while paused
        QVERIFY(!m_decoder->player()->Playing());
    }

    // A partly downloaded file: seeks inside the part on disk are carried out, a target beyond
    // it only stored; once the rest has arrived the same target is accepted.
    void seekAgainstDownload() {
        REQUIRE_SOUND();
        const QByteArray whole = Whole("v40");
        const qint64 keep = whole.size() * 2 / 5;
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy downloading(m_relay.get(), &DecoderRelay::Downloading);
        m_decoder->Start(kMedia, Place("v40", keep, whole.size()), PlaybackSettings());
        QTRY_COMPARE(started.count(), 1);
        m_decoder->player()->SetPlaying(false);
        // What is on disk is told after the start; seeks before it are only kept as targets.
        QTRY_COMPARE(downloading.count(), 1);
        const int onDisk = downloading.at(0).at(0).toInt();
        QVERIFY2(onDisk >= 10 && onDisk < 25, qPrintable(QString::number(onDisk)));

        m_decoder->Jump(onDisk + 5, 0); // beyond: nothing happens
        QVERIFY(!m_decoder->SeekPending());
        m_decoder->Jump(7, 1); // inside
        QTRY_COMPARE(SeekedAt(playing).size(), 1);
        QCOMPARE(SeekedAt(playing).first(), 6);
        m_decoder->Jump(2, 0); // back before the current place
        QTRY_COMPARE(SeekedAt(playing).size(), 2);
        QCOMPARE(SeekedAt(playing).last(), 3);

        Downloader *d = m_decoder->downloader();
        const QByteArray rest = whole.mid(int(keep));
        PostedCall::Post(d, [d, rest] { d->Write(rest); });
        QTRY_COMPARE(downloading.last().at(0).toInt(), m_decoder->Duration());
        m_decoder->Jump(onDisk + 5, 1);
        QTRY_COMPARE(SeekedAt(playing).size(), 3);
        QVERIFY(SeekedAt(playing).last() > onDisk);
    }

    // Reading catches up with the bytes on disk: the reader waits, reporting its progress, and
    // goes on once the cache has arrived; a stop during the wait ends the run without an error.
    void readWaitsForData_data() {
        QTest::addColumn<bool>("arrive");
        QTest::newRow("data arrives") << true;
        QTest::newRow("stopped while waiting") << false;
    }
    void readWaitsForData() {
        REQUIRE_SOUND();
        QFETCH(bool, arrive);
        const QByteArray whole = Whole("v320");
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place("v320", 60000, whole.size()), PlaybackSettings());
        QTRY_VERIFY(loading.count() >= 3);
        QCOMPARE(loading.at(0), (QList<QVariant>{0.0, QString()}));
        QCOMPARE(started.count(), 0);
        if (arrive) {
            Downloader *d = m_decoder->downloader();
            const QByteArray rest = whole.mid(60000);
            PostedCall::Post(d, [d, rest] { d->Write(rest); });
            QTRY_COMPARE(started.count(), 1);
            QVERIFY(loading.contains(QList<QVariant>{1.0, QString()}));
        } else {
            m_decoder->Stop();
        }
        m_decoder->Stop();
        QTRY_COMPARE(m_decoder->PendingStarts(), 0);
        QCOMPARE(errors.count(), 0);
    }

    // With the fixed rule (which the benchmark compares with), the read-ahead setting is the
    // amount the reader waits for beyond its place: the progress it reports is the part of that
    // amount on disk, and it goes on once all of it is there. The file is declared far larger
    // than what arrives, so only the setting bounds the wait. (The measured rule's bound by the
    // setting: tst_ReadAhead.)
    void cacheSetsWaitTarget_data() {
        QTest::addColumn<int>("pcache");
        QTest::newRow("1 MiB") << 1;
        QTest::newRow("2 MiB") << 2;
        QTest::newRow("3 MiB") << 3;
    }
    void cacheSetsWaitTarget() {
        REQUIRE_SOUND();
        QFETCH(int, pcache);
        constexpr int kMiB = 1024 * 1024;
        constexpr int kOnDisk = 60000;
        PlaybackSettings settings;
        settings.pcache = pcache;
        settings.fixedReadAhead = true;
        QSignalSpy loading(m_relay.get(), &DecoderRelay::Loading);
        m_decoder->Start(kMedia, Place("v320", kOnDisk, kOnDisk + 16 * kMiB), settings);
        QTRY_VERIFY(!loading.isEmpty());
        auto last = [&loading] { return loading.last().at(0).toDouble(); };
        auto done = [&loading] { return loading.contains(QList<QVariant>{1.0, QString()}); };
        Downloader *d = m_decoder->downloader();
        const QByteArray half(kMiB / 2, '\0');
        for (int step = 1; step <= 2 * pcache; ++step) {
            PostedCall::Post(d, [d, half] { d->Write(half); });
            const double expected = step * 0.5 / pcache;
            if (expected < 1.0) {
                QTRY_VERIFY2(qAbs(last() - expected) < 0.01,
                             qPrintable(QString("%1, expected %2").arg(last()).arg(expected)));
                QVERIFY(!done());
            } else {
                QTRY_VERIFY(done());
            }
        }
        m_decoder->Stop();
        QTRY_COMPARE(m_decoder->PendingStarts(), 0);
    }

    // A stop while the decoder is blocked in a full queue of a paused player ends the run quietly.
    void stopWhilePaused() {
        REQUIRE_SOUND();
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place("v320"), PlaybackSettings());
        QTRY_COMPARE(started.count(), 1);
        m_decoder->player()->SetPlaying(false);
        QTRY_VERIFY(m_decoder->player()->Queued() >= Player::kQueueFrames);
        m_decoder->Stop();
        QTRY_COMPARE(m_decoder->PendingStarts(), 0);
        QVERIFY(m_decoder->player()->wait(5000));
        QVERIFY(!m_decoder->IsOpen());
        QCOMPARE(m_decoder->player()->Queued(), 0);
        QCOMPARE(errors.count(), 0);
    }

    // Tempo shortens or stretches the sound the device receives, and above 1.0 drops pictures
    // in proportion.
    void tempo_data() {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<double>("tempo");
        QTest::newRow("sound 0.5x") << "a2" << 0.5;
        QTest::newRow("sound 2.0x") << "a2" << 2.0;
        QTest::newRow("sound 4.0x") << "a2" << 4.0;
        QTest::newRow("video 1.0x") << "v320" << 1.0;
        QTest::newRow("video 2.0x") << "v320" << 2.0;
    }
    void tempo() {
        REQUIRE_SOUND();
        QFETCH(QString, clip);
        QFETCH(double, tempo);
        QSignalSpy started(m_relay.get(), &DecoderRelay::Started);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        m_decoder->SetTempo(tempo);
        m_decoder->Start(kMedia, Place(clip), PlaybackSettings());
        QTRY_COMPARE(started.count(), 1);
        const int realSeconds = clip == "a2" ? 2 : 4;
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 20000);
        const QAudioFormat f = m_decoder->player()->Format();
        const double played =
            double(m_decoder->player()->BytesWritten()) / (f.bytesPerFrame() * f.sampleRate());
        const double expected = realSeconds / tempo;
        QVERIFY2(qAbs(played - expected) < 0.1 * expected + 0.15,
                 qPrintable(QString("%1 s of sound, expected %2").arg(played).arg(expected)));
        if (started.at(0).at(1).toInt() > 0) {
            const double frames = realSeconds * 30.0;
            const double shown = m_paints->sizes.size();
            QVERIFY2(qAbs(shown - frames / tempo) < 0.2 * frames / tempo,
                     qPrintable(QString("%1 pictures of %2").arg(shown).arg(frames)));
        }
    }

    // Volume is gain x (aamp + 1): the sound recorded from a sink of the test's own, named in
    // the device setting, is the clip's 330 Hz sine once, whole, at the sine's level (1/8 of
    // full scale) times that factor.
    void volume_data() {
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("aamp");
        QTest::newRow("as decoded") << 1.0 << 0;
        QTest::newRow("quarter") << 0.25 << 0;
        QTest::newRow("half, amplified") << 0.5 << 1;
        QTest::newRow("half, amplified 3") << 0.5 << 3;
    }
    void volume() {
        REQUIRE_SOUND();
        QFETCH(double, gain);
        QFETCH(int, aamp);
        OwnSink own("volume");
        if (!own.Load())
            QSKIP("pactl cannot add a sink to the sound server");
        const QString sink = own.name;
        QTRY_VERIFY(own.Present());
        QProcess recorder;
        recorder.start("parec", {"-d", sink + ".monitor", "--raw", "--format=s16le",
                                 "--rate=" + QString::number(kRecordRate), "--channels=1"});
        QVERIFY(recorder.waitForStarted());
        auto stop = qScopeGuard([&] {
            recorder.terminate();
            recorder.waitForFinished();
        });
        QByteArray raw;
        const auto record = [&] {
            raw += recorder.readAllStandardOutput();
            return Analyse(raw);
        };
        // The monitor delivers (silence) once the recording stream is connected: from then on
        // nothing of the sound can be missed.
        QTRY_VERIFY(!(record(), raw.isEmpty()));
        PlaybackSettings settings;
        settings.adevice = sink;
        settings.aamp = aamp;
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        m_decoder->SetGain(gain);
        m_decoder->Start(kMedia, Place("a2"), settings);
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        // The device's last buffers reach the monitor: a tenth of a second of quiet after it.
        QTRY_VERIFY_WITH_TIMEOUT(record().quietTail >= kRecordRate / 10, 10000);
        const Recording r = record();
        const double seconds = double(r.last - r.first + 1) / kRecordRate;
        QVERIFY2(qAbs(seconds - 2.0) < 0.1, qPrintable(QString("%1 s of sound").arg(seconds)));
        QVERIFY2(qAbs(r.hertz - 330) < 330 * 0.02, qPrintable(QString("%1 Hz").arg(r.hertz)));
        const double expected = 32768 / 8.0 * gain * (aamp + 1);
        QVERIFY2(qAbs(r.level - expected) < 0.1 * expected,
                 qPrintable(QString("level %1, expected %2").arg(r.level).arg(expected)));
    }

    // A stream of which no packet decodes ends the run with its own error once, instead of
    // ending and rewinding for ever; so does a video whose sound does not decode, instead of
    // flashing its pictures past and ending as if it had played.
    void nothingDecodes_data() {
        QTest::addColumn<QString>("clip");
        QTest::newRow("sound only") << "a2";
        QTest::newRow("pictures, sound undecodable") << "v320";
        QTest::newRow("long video, sound undecodable") << "v40";
    }
    void nothingDecodes() {
        REQUIRE_SOUND();
        QFETCH(QString, clip);
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, PlaceBytes(Changed(clip, 0, 0, char(0xff))), PlaybackSettings());
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
        QCOMPARE(errors.at(0).at(0).toInt(), Decoder::kNothingDecoded);
        QVERIFY(errors.at(0).at(1).toInt() < 0); // the decoder's own failure
        QTRY_COMPARE(m_decoder->PendingStarts(), 0);
        QVERIFY(!Positions(playing).contains(-2));
        QCOMPARE(errors.count(), 1);
        // Ended early, not after every picture of the item was shown.
        QVERIFY2(m_paints->sizes.size() < 150,
                 qPrintable(QString("%1 pictures shown").arg(m_paints->sizes.size())));
    }

    // An interface thread slower than the pictures (each paint costs it more than a picture
    // lasts, as on a loaded machine with a large window) drops pictures rather than falling
    // behind: the positions keep reaching it, and each arrives while the picture shown is of
    // about that place in the item, not of one long past or far ahead.
    void slowInterfaceDropsPictures() {
        REQUIRE_SOUND();
        m_paints->costMs = 80;           // a picture of the clip lasts 33 ms
        QList<QPair<int, qint64>> heard; // each position with the picture shown then
        QObject listening;               // goes before heard does
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        connect(m_relay.get(), &DecoderRelay::Playing, &listening, [&](int position) {
            if (position >= 0)
                heard.append({position, m_paints->pts.isEmpty() ? -1 : m_paints->pts.last()});
        });
        m_decoder->Start(kMedia, Place("v40"), PlaybackSettings());
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(6), 20000);
        m_decoder->Stop();
        for (const auto &h : heard) {
            if (h.first < 2)
                continue; // the first pictures are still on their way
            const double shown = h.second / 1e6;
            QVERIFY2(qAbs(shown - h.first) <= 2.0,
                     qPrintable(QString("position %1 heard with the picture of %2 s shown")
                                    .arg(h.first)
                                    .arg(shown)));
        }
    }

    // A header whose rate or channels differ from what the sound decodes to: the sound is
    // played whole all the same, on a device with the channels it decodes to (stereo that the
    // header and the decoder configuration call mono decodes as stereo).
    void mislabelledSound_data() {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("configChannels"); // in the decoder configuration; 0 unchanged
        QTest::addColumn<int>("deviceChannels");
        QTest::newRow("channels") << "a2" << 2 << 0 << 0 << 1;
        QTest::newRow("rate") << "a2" << 0 << 22050 << 0 << 1;
        QTest::newRow("both") << "a2" << 6 << 32000 << 0 << 1;
        QTest::newRow("stereo called mono") << "a2s" << 1 << 0 << 1 << 2;
    }
    void mislabelledSound() {
        REQUIRE_SOUND();
        QFETCH(QString, clip);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, configChannels);
        QByteArray bytes = Changed(clip, channels, rate);
        QVERIFY(!bytes.isEmpty());
        if (configChannels > 0) {
            // The configuration's second byte holds its channel count in bits 6 to 3.
            char *config = bytes.data() + kAudioConfigAt + 1;
            *config = char((uchar(*config) & ~0x78) | (configChannels << 3));
        }
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, PlaceBytes(bytes), PlaybackSettings());
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        QTRY_VERIFY(SoundSettled());
        QTEST(m_decoder->player()->Format().channelCount(), "deviceChannels");
        QVERIFY2(qAbs(Played() - 2.0) < 0.1, qPrintable(QString("%1 s of sound").arg(Played())));
        QCOMPARE(errors.count(), 0);
    }

    // The end of an item is whole: the sound the tempo stage and the device's last period hold
    // is played, and the pictures the decoder holds back for reordering are painted.
    void endIsWhole() {
        REQUIRE_SOUND();
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        m_decoder->Start(kMedia, Place("a2"), PlaybackSettings());
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        QTRY_VERIFY(SoundSettled());
        const QAudioFormat f = m_decoder->player()->Format();
        const qint64 frames = m_decoder->player()->BytesWritten() / f.bytesPerFrame();
        const qint64 expected = ClipFrames("a2", f.sampleRate());
        // The tempo stage gives about 3 ms fewer than it takes even at 1.0 (143 sample instants
        // of this clip at 44.1 kHz); the lost tail was ~50 ms. Anything more than the clip is
        // sound played after the end: the rewound start was once heard for a device period.
        QVERIFY2(frames >= expected - 256 && frames <= expected,
                 qPrintable(QString("%1 sample instants, expected %2").arg(frames).arg(expected)));

        m_decoder->Stop();
        QTRY_COMPARE(m_decoder->PendingStarts(), 0);
        playing.clear();
        m_paints->pts.clear();
        m_decoder->Start(kMedia, Place("vb"), PlaybackSettings());
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        lumo::Reader reader;
        QVERIFY(ReadIndex(Whole("vb"), reader));
        QList<qint64> last; // the timestamps of the last video packets
        for (int j = reader.entryCount() - 1; j >= 0 && last.size() < 4; --j)
            if (reader.entryAt(j).type != 0)
                last.append(reader.entryAt(j).timestamp);
        QCOMPARE(last.size(), 4);
        for (qint64 t : last)
            QVERIFY2(m_paints->pts.contains(t),
                     qPrintable(QString("picture %1 not painted").arg(t)));
    }

    // A seek asked while the last frames of the item play wins over the ending: playback goes
    // on at the target, not paused at the start.
    void seekAtEndWins() {
        REQUIRE_SOUND();
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        m_decoder->Start(kMedia, Place("a2"), PlaybackSettings());
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(1), 10000);
        // The decoder has read everything once the queue no longer refills.
        QTRY_VERIFY(m_decoder->player()->Queued() < Player::kQueueFrames / 2);
        m_decoder->Jump(0, 0);
        QTRY_VERIFY(SeekedAt(playing).contains(0));
        QVERIFY(!Positions(playing).mid(0, Positions(playing).indexOf(0, 1)).contains(-2));
        QVERIFY(m_decoder->player()->Playing());
    }

    // The sound of the place left by a seek is never heard at the new one: what waits in the
    // audio graph and for a whole device period is dropped. After a whole run, a pause, a seek
    // to the start and a second whole run, the device took exactly one run of sound more.
    void seekDropsOldSound() {
        REQUIRE_SOUND();
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        m_decoder->Start(kMedia, Place("a2"), PlaybackSettings());
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        QTRY_VERIFY(SoundSettled());
        const qint64 run = m_decoder->player()->BytesWritten();
        m_decoder->SetTempo(1.3); // the tempo stage holds sound back
        m_decoder->player()->SetPlaying(true);
        QTest::qWait(500);
        m_decoder->player()->SetPlaying(false);
        QTRY_VERIFY(SoundSettled());
        const qint64 before = m_decoder->player()->BytesWritten();
        playing.clear();
        m_decoder->SetTempo(1.0);
        m_decoder->Jump(0, 0);
        QTRY_VERIFY(SeekedAt(playing).contains(0));
        m_decoder->player()->SetPlaying(true);
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(-2), 10000);
        QTRY_VERIFY(SoundSettled());
        const qint64 second = m_decoder->player()->BytesWritten() - before;
        const int slack = 64 * m_decoder->player()->Format().bytesPerFrame();
        QVERIFY2(qAbs(second - run) <= slack,
                 qPrintable(QString("%1 bytes, one run is %2").arg(second).arg(run)));
    }

    // The device the sound goes to is lost during playback (its sink removed, or it stops taking
    // sound): exactly one Error(4, ...) and the run ends.
    void lostDevice_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("removed") << true;
        QTest::newRow("takes nothing") << false;
    }
    void lostDevice() {
        REQUIRE_SOUND();
        QFETCH(bool, remove);
        OwnSink own("lost");
        if (!own.Load())
            QSKIP("pactl cannot add a sink to the sound server");
        QTRY_VERIFY(own.Present());
        PlaybackSettings settings;
        settings.adevice = own.name;
        QSignalSpy playing(m_relay.get(), &DecoderRelay::Playing);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, Place("v40"), settings);
        QTRY_VERIFY_WITH_TIMEOUT(Positions(playing).contains(2), 10000);
        m_decoder->player()->SetStallLimitMs(500); // once playing: a slow start is no stall
        if (remove)
            own.Unload();
        else
            QCOMPARE(TestSupport::Run("pactl", {"suspend-sink", own.name, "1"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        QCOMPARE(errors.at(0).at(0).toInt(), 4);
        QTRY_COMPARE(m_decoder->PendingStarts(), 0);
        QVERIFY(!m_decoder->IsOpen());
        QVERIFY(!m_decoder->player()->Running());
        const int reported = playing.count();
        QTest::qWait(500);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(playing.count(), reported);
    }

    // Damaged files end the run with a clear code and are left exactly as they were.
    void corruptFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        const QByteArray whole = Whole("v320");
        QTest::newRow("not a container") << QByteArray(200000, 'x') << 602;
        QTest::newRow("index cut short") << whole.left(400) << 602;
        QTest::newRow("packets cut short") << whole.left(whole.size() * 7 / 10) << 602;
        QByteArray header = whole;
        header.replace(10, 4, QByteArray(4, '\0')); // no audio packets
        QTest::newRow("no audio packets") << header << 602;
        QByteArray magic = whole;
        magic[0] = 'M';
        QTest::newRow("wrong magic") << magic << 602;
    }
    void corruptFile() {
        REQUIRE_SOUND();
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        MediaItem item = Place("v320");
        QFile file(m_folder->filePath(
            CourseFolder::MediaFileName(item.id, CourseFolder::Variant::Normal)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        item.size = bytes.size();
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->Start(kMedia, item, PlaybackSettings());
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 15000);
        QCOMPARE(errors.at(0).at(0).toInt(), code);
        QVERIFY(errors.at(0).at(1).toInt() < 0); // FFmpeg's error number
        QTRY_COMPARE(m_decoder->PendingStarts(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void missingFolder() {
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_decoder->SetCourseFolder(QDir(m_folder->filePath("gone")));
        m_decoder->Start(kMedia, Place("v320"), PlaybackSettings());
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toInt(), 11);
        QVERIFY(!QDir(m_folder->filePath("gone")).exists());
    }

    // The device format and FFmpeg's sample format name the audio graph ends in.
    void chooseFormat_data() {
        QTest::addColumn<int>("type"); // QAudioFormat::SampleType of the device's preference
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("asample");
        QTest::addColumn<int>("amono");
        QTest::addColumn<int>("arate");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("wantType");
        QTest::addColumn<int>("wantSize");
        QTest::addColumn<int>("wantChannels");
        QTest::addColumn<int>("wantRate");
        const int s = QAudioFormat::SignedInt, u = QAudioFormat::UnSignedInt,
                  f = QAudioFormat::Float, x = QAudioFormat::Unknown;
        QTest::newRow("auto s16") << s << 16 << "Auto" << 0 << 0 << "s16" << s << 16 << 2 << 44100;
        QTest::newRow("auto s32") << s << 32 << "Auto" << 0 << 0 << "s32" << s << 32 << 2 << 44100;
        QTest::newRow("auto s24 -> s16")
            << s << 24 << "Auto" << 0 << 0 << "s16" << s << 16 << 2 << 44100;
        QTest::newRow("auto unknown")
            << x << 0 << "Auto" << 0 << 0 << "s16" << s << 16 << 2 << 44100;
        QTest::newRow("auto u16 -> u8")
            << u << 16 << "Auto" << 0 << 0 << "u8" << u << 8 << 2 << 44100;
        QTest::newRow("auto float 64 -> 32")
            << f << 64 << "Auto" << 0 << 0 << "flt" << f << 32 << 2 << 44100;
        QTest::newRow("Int16") << f << 32 << "Int16" << 0 << 0 << "s16" << s << 16 << 2 << 44100;
        QTest::newRow("Int32") << s << 16 << "Int32" << 0 << 0 << "s32" << s << 32 << 2 << 44100;
        QTest::newRow("Float") << s << 16 << "Float" << 0 << 0 << "flt" << f << 32 << 2 << 44100;
        QTest::newRow("UInt8") << s << 16 << "UInt8" << 0 << 0 << "u8" << u << 8 << 2 << 44100;
        QTest::newRow("mono") << s << 16 << "Auto" << 1 << 0 << "s16" << s << 16 << 1 << 44100;
        QTest::newRow("rate 48000")
            << s << 16 << "Auto" << 0 << 48000 << "s16" << s << 16 << 2 << 48000;
    }
    void chooseFormat() {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QString, asample);
        QFETCH(int, amono);
        QFETCH(int, arate);
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(6);
        format.setSampleType(QAudioFormat::SampleType(type));
        format.setSampleSize(size);
        PlaybackSettings settings;
        settings.asample = asample;
        settings.amono = amono;
        settings.arate = arate;
        QTEST(Decoder::ChooseFormat(format, settings, 2), "name");
        QTEST(int(format.sampleType()), "wantType");
        QTEST(format.sampleSize(), "wantSize");
        QTEST(format.channelCount(), "wantChannels");
        QTEST(format.sampleRate(), "wantRate");
        QCOMPARE(format.codec(), QStringLiteral("audio/pcm"));
    }
};

KORVANE_TEST_MAIN(tst_Decoder)
#include "tst_Decoder.moc"
