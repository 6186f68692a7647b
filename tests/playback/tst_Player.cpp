// ctest: labels threads
// The audio output thread against the PulseAudio null sink: queue bound, pause, preview, stop
// while the decoder is blocked, and frames larger than the byte FIFO.
#include <thread>

#include <QAudioDeviceInfo>
#include <QSignalSpy>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "common/DecoderRelay.h"
#include "common/TestMedia.h"
#include "common/TestSupport.h"
#include "playback/Decoder.h"
#include "playback/Player.h"
#include "playback/ThreadOrder.h"

namespace {

constexpr int kRate = 48000;

QAudioFormat Stereo16() {
    QAudioFormat f;
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setSampleRate(kRate);
    f.setChannelCount(2);
    f.setSampleSize(16);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);
    return f;
}

// A packed stereo 16-bit frame of silence, as the audio graph delivers them.
AVFrame *AudioFrame(int samples) {
    AVFrame *f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = kRate;
    av_channel_layout_default(&f->ch_layout, 2);
    f->nb_samples = samples;
    av_frame_get_buffer(f, 0);
    av_samples_set_silence(f->data, 0, samples, 2, AV_SAMPLE_FMT_S16);
    return f;
}

AVFrame *VideoFrame() {
    AVFrame *f = av_frame_alloc();
    f->format = AV_PIX_FMT_RGB32;
    f->width = 16;
    f->height = 8;
    av_frame_get_buffer(f, 0);
    return f;
}

} // namespace

class tst_Player : public QObject {
    Q_OBJECT

    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<DecoderRelay> m_relay;
    Player *m_player = nullptr;
    QAudioDeviceInfo m_device;

    // The queue is played out and nothing more reaches the device.
    bool Settled() {
        const qint64 written = m_player->BytesWritten();
        QTest::qWait(400);
        return m_player->Queued() == 0 && m_player->BytesWritten() == written;
    }

private slots:
    void initTestCase() {
        m_device = QAudioDeviceInfo::defaultOutputDevice();
        if (m_device.isNull() || !m_device.isFormatSupported(Stereo16()))
            QSKIP("no audio output device: the PulseAudio null sink is not running");
    }

    void init() {
        m_decoder = std::make_unique<Decoder>();
        m_relay = std::make_unique<DecoderRelay>(m_decoder.get());
        m_player = m_decoder->player();
    }

    void cleanup() {
        m_decoder.reset();
        m_relay.reset();
        m_player = nullptr;
    }

    // 48 kHz stereo 16-bit: 4 bytes per sample instant, 19 200 bytes of device buffer.
    void deviceBufferIsTenthOfSecond() {
        const QAudioFormat f = Stereo16();
        QCOMPARE(f.bytesPerFrame() * f.sampleRate() / Player::kBufferDivisor, 19200);
    }

    // A frame bigger than the FIFO's free room is written in parts: every whole period of it
    // reaches the device and the remainder waits for the next frame.
    void frameLargerThanFifo() {
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_player->Start(m_device, Stereo16());
        const int samples = kRate / 2; // 96 000 bytes, well above twice the 100 ms buffer
        m_player->Push(AudioFrame(samples));
        m_player->Push(AudioFrame(samples));
        const qint64 total = 2 * samples * 4;
        QTRY_VERIFY_WITH_TIMEOUT(m_player->BytesWritten() > total - 16384, 10000);
        QVERIFY(m_player->BytesWritten() <= total);
        QCOMPARE(m_player->Queued(), 0);
        QCOMPARE(errors.count(), 0);
    }

    // The sound that waits for a whole device period when the stream ends is written too; a
    // flush (a seek) drops it instead, so the old place is never heard at the new one.
    void soundRest_data() {
        QTest::addColumn<bool>("flushFirst");
        QTest::newRow("end of the stream") << false;
        QTest::newRow("after a seek") << true;
    }
    void soundRest() {
        QFETCH(bool, flushFirst);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_player->Start(m_device, Stereo16());
        const qint64 bytes = 5 * 1001 * 4; // not a whole number of periods
        qint64 before = 0;
        if (flushFirst) {
            for (int i = 0; i < 5; ++i)
                m_player->Push(AudioFrame(1001));
            QTRY_VERIFY(Settled());
            before = m_player->BytesWritten();
            QVERIFY(before < bytes); // a partial period is left waiting
            m_player->Flush();
        }
        for (int i = 0; i < 5; ++i)
            m_player->Push(AudioFrame(1001));
        m_player->EndOfSound();
        QTRY_COMPARE(m_player->BytesWritten(), before + bytes);
        QVERIFY(Settled()); // and nothing more
        QCOMPARE(m_player->BytesWritten(), before + bytes);
        QCOMPARE(errors.count(), 0);
    }

    // Paused, the queue fills to its bound and the pusher blocks; nothing is lost, and resuming
    // plays every frame.
    void pauseKeepsQueue() {
        m_player->Start(m_device, Stereo16());
        m_player->SetPlaying(false);
        std::thread pusher([this] {
            for (int i = 0; i < Player::kQueueFrames + 5; ++i)
                m_player->Push(AudioFrame(1024));
        });
        QTRY_COMPARE(m_player->Queued(), Player::kQueueFrames);
        QTest::qWait(100); // the pusher stays blocked while paused
        QCOMPARE(m_player->Queued(), Player::kQueueFrames);
        QCOMPARE(m_player->BytesWritten(), qint64(0));
        m_player->SetPlaying(true);
        pusher.join();
        QTRY_COMPARE(m_player->Queued(), 0);
        const qint64 total = qint64(Player::kQueueFrames + 5) * 1024 * 4;
        QTRY_VERIFY_WITH_TIMEOUT(m_player->BytesWritten() > total - 8192, 5000);
    }

    // A pause that comes while the player waits for sound (an item played to its end, or a
    // seek while paused) holds what is queued next: the rewound start of an item was heard
    // for one device period after its end.
    void pauseWhileWaitingForData() {
        m_player->Start(m_device, Stereo16());
        m_player->Push(AudioFrame(1024));
        m_player->EndOfSound();
        QTRY_VERIFY(Settled()); // played out: the player waits for more
        const qint64 played = m_player->BytesWritten();
        QCOMPARE(played, qint64(1024 * 4));
        m_player->SetPlaying(false);
        m_player->Flush();
        for (int i = 0; i < 3; ++i)
            m_player->Push(AudioFrame(1024));
        QTest::qWait(200);
        QCOMPARE(m_player->BytesWritten(), played);
        QCOMPARE(m_player->Queued(), 3);
        m_player->SetPlaying(true);
        QTRY_COMPARE(m_player->Queued(), 0);
        QTRY_VERIFY(m_player->BytesWritten() > played);
    }

    // After a seek while paused: the sound before the first picture is skipped, the picture is
    // painted, and the player sleeps again with the rest of the queue kept.
    void previewWhilePaused() {
        QSignalSpy paints(m_relay.get(), &DecoderRelay::Paint);
        m_player->Start(m_device, Stereo16());
        m_player->SetPlaying(false);
        QTest::qWait(20);
        m_player->Push(AudioFrame(1024));
        m_player->Push(AudioFrame(1024));
        AVFrame *picture = VideoFrame();
        m_player->Push(picture);
        m_player->Push(AudioFrame(1024));
        m_player->Push(AudioFrame(1024));
        QCOMPARE(m_player->Queued(), 5);
        m_player->Preview(); // a seek flushes first, so push the new place's frames again
        QCOMPARE(m_player->Queued(), 0);
        m_player->Push(AudioFrame(1024));
        m_player->Push(picture = VideoFrame());
        m_player->Push(AudioFrame(1024));
        QTRY_COMPARE(paints.count(), 1);
        AVFrame *painted = paints.at(0).at(0).value<AVFrame *>();
        QCOMPARE(painted, picture);
        ThreadOrder::Acquire(painted);
        av_frame_free(&painted); // the receiver owns it
        QTRY_VERIFY(!m_player->Previewing());
        QTest::qWait(50);
        QCOMPARE(m_player->Queued(), 1);
        QCOMPARE(m_player->BytesWritten(), qint64(0));
    }

    // The decoder waits for room before it decodes a picture, so that it never holds one it
    // cannot queue; playing on, a flush (a seek) and a stop each end the wait. Pictures on their
    // way to the surface take room until converted, but never more than two frames of it.
    void awaitSpace_data() {
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("onTheirWay");
        QTest::addColumn<QString>("action"); // "none": no wait at all
        QTest::newRow("full, playing on") << 31 << 0 << "play";
        QTest::newRow("full, flush") << 31 << 0 << "flush";
        QTest::newRow("full, stop") << 31 << 0 << "stop";
        QTest::newRow("room") << 30 << 0 << "none";
        QTest::newRow("two on their way, one converted") << 29 << 2 << "converted";
        QTest::newRow("three on their way count as two") << 28 << 3 << "none";
    }
    void awaitSpace() {
        QFETCH(int, queued);
        QFETCH(int, onTheirWay);
        QFETCH(QString, action);
        m_player->Start(m_device, Stereo16());
        m_player->SetPlaying(false);
        for (int i = 0; i < queued; ++i)
            m_player->Push(AudioFrame(1024));
        for (int i = 0; i < onTheirWay; ++i)
            m_player->PictureOnItsWay(true);
        std::atomic<bool> done{false};
        std::atomic<int> queuedThen{-1};
        std::thread decoder([this, &done, &queuedThen] {
            m_player->AwaitSpace();
            queuedThen = m_player->Queued();
            done = true;
        });
        if (action == "none") {
            QTRY_VERIFY(done); // returns with nothing else happening
            decoder.join();
            QVERIFY(queuedThen < Player::kQueueFrames);
            return;
        }
        QTest::qWait(100);
        const bool waited = !done;
        if (action == "play")
            m_player->SetPlaying(true);
        else if (action == "flush")
            m_player->Flush();
        else if (action == "stop")
            m_decoder->Stop();
        else if (action == "converted")
            m_player->PictureOnItsWay(false);
        QTRY_VERIFY(done);
        decoder.join();
        QVERIFY(waited);
        // A stop wakes the wait before its flush empties the queue: only the others made room.
        if (action != "stop")
            QVERIFY(queuedThen < Player::kQueueFrames);
    }

    // A stop releases a decoder blocked in Push; the frame it held is freed and no error leaves.
    void stopReleasesBlockedPush_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("paused") << true;
        QTest::newRow("playing, queue full") << false;
    }
    void stopReleasesBlockedPush() {
        QFETCH(bool, paused);
        QSignalSpy errors(m_relay.get(), &DecoderRelay::Error);
        m_player->Start(m_device, Stereo16());
        m_player->SetPlaying(!paused);
        std::atomic<bool> done{false};
        std::thread pusher([this, &done] {
            // Long frames keep a playing queue full for seconds.
            for (int i = 0; i < 4 * Player::kQueueFrames && m_player->Running(); ++i)
                m_player->Push(AudioFrame(kRate));
            done = true;
        });
        QTRY_VERIFY(m_player->Queued() >= Player::kQueueFrames - 1);
        const bool blocked = !done;
        m_decoder->Stop();
        pusher.join();
        QVERIFY(blocked);
        QVERIFY(done);
        QCOMPARE(m_player->Queued(), 0);
        QVERIFY(m_player->wait(5000));
        m_player->Push(AudioFrame(16)); // pushed while stopped: freed, not queued
        QCOMPARE(m_player->Queued(), 0);
        QCOMPARE(errors.count(), 0);
    }
};

KORVANE_TEST_MAIN(tst_Player)
#include "tst_Player.moc"
