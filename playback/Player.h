// Audio output thread of the playback decoder: plays the queued audio frames on the sound device
// and hands each queued video frame to the video surface (through the decoder's Paint signal) when
// it reaches the head of the queue, so the sound device paces the pictures. Push runs on the
// decoder thread; Flush, Stop, SetPlaying on any thread; run() on this thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QThread>

extern "C" {
struct AVFrame;
}

class Decoder;
class QAudioOutput;
class QIODevice;
struct AVFifo;

class Player : public QThread {
    Q_OBJECT

public:
    static constexpr int kPicturesOnTheirWay = 2;
    static constexpr int kQueueFrames = 31;   // about half a second of sound with its pictures
    static constexpr int kBufferDivisor = 10; // the device buffer holds 1/10 s
    static constexpr int kPollMs = 3;         // shortest bytesFree polling step while it is full
    // A device that takes no sound for this long while sound waits for it is gone (a stream
    // the sound server killed keeps reporting itself active).
    static constexpr int kStallLimitMs = 3000;
    static constexpr int kDeviceCheckMs = 250; // how often the device is looked for

    explicit Player(Decoder *decoder);
    ~Player() override;

    // Decoder thread: appends a frame (taking ownership); blocks while the queue is full.
    void Push(AVFrame *frame);
    // Decoder thread: returns once the queue has room for one more frame, or on a flush or a
    // stop, so that a frame can be made only when Push will take it at once. Pictures on their
    // way to the surface take room too, up to kPicturesOnTheirWay.
    void AwaitSpace();
    // Raster path: a picture left the queue for the interface thread to convert (true), or has
    // been converted or dropped (false). The sound is handed to the device a period at a time,
    // so pictures often leave in pairs; counting them keeps the decoder from making new ones
    // into fresh memory meanwhile. At most two count, so a busy interface thread never takes
    // more than two frames of room from the sound.
    void PictureOnItsWay(bool onItsWay);
    // Decoder thread, at the end of the stream: once the frames queued before it are played,
    // the sound still waiting for a whole device period is written too.
    void EndOfSound();
    // Any thread: frees every queued frame, and the sound of the old place still waiting for
    // a whole device period is dropped before anything taken afterwards is played.
    void Flush();
    // Decoder thread, at the start of a run: waits for the previous run, then plays on device.
    void Start(const QAudioDeviceInfo &device, const QAudioFormat &format);
    // Decoder thread, while running: plays on the same device in another format from the next
    // frame taken on. The queued frames stay; sound already taken but not yet played is dropped.
    void Reopen(const QAudioFormat &format);
    // Any thread: ends the loop and releases every wait; queued frames are freed.
    void Stop();
    // Any thread: pause (false) or resume (true).
    void SetPlaying(bool playing);
    // After a seek: show the first picture at the new place even while paused, dropping sound.
    void Preview();
    // Before Start: how long the device may take nothing before it counts as lost (tests).
    void SetStallLimitMs(int ms) { m_stallLimitMs = ms; }

    bool Running() const { return m_running; }
    bool Playing() const { return m_playing; }
    bool Previewing() const { return m_preview; }
    int Queued() const { return m_count; }
    // Sound bytes handed to the device since the thread last started (diagnostics and tests).
    qint64 BytesWritten() const { return m_written; }
    QAudioFormat Format() const;

protected:
    void run() override;

private:
    void Play(); // the loop of run(): opens the device and plays the queue until stopped
    AVFrame *Take(unsigned &flushes);
    bool WriteAudio(AVFrame *frame, QAudioOutput &output, QIODevice *io, AVFifo *fifo,
                    QByteArray &chunk);
    bool WriteRest(QAudioOutput &output, QIODevice *io, AVFifo *fifo, QByteArray &chunk);
    bool WaitForRoom(QAudioOutput &output, int bytes);
    bool DeviceFailed(const QAudioOutput &output);
    bool DeviceGone();
    void Fail(int error);

    Decoder *m_decoder;

    // Written by the decoder thread before start(); read only by this thread while it runs.
    QAudioDeviceInfo m_device;
    QAudioFormat m_format;

    // this thread only
    bool m_deviceListed = false; // the device was in the sound server's list when it opened
    QElapsedTimer m_deviceClock; // since the device was last looked for

    // atomics: written by the decoder and interface threads, read by this thread
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_preview{false};
    std::atomic<int> m_count{0};        // queue length, changed only under m_mutex
    std::atomic<unsigned> m_flushes{0}; // counts Flush calls, changed only under m_mutex
    int m_onTheirWay = 0;               // pictures handed over and not yet converted; m_mutex
    std::atomic<qint64> m_written{0};
    std::atomic<int> m_stallLimitMs{kStallLimitMs};

    // guarded by m_mutex. Standard mutexes rather than Qt's, so that ThreadSanitizer sees the
    // ordering they give (Qt's own locks are invisible to it in the system's Qt build).
    mutable std::mutex m_mutex;
    std::condition_variable m_dataAvailable;
    std::condition_variable m_spaceAvailable;
    std::condition_variable m_resume;
    std::deque<AVFrame *> m_queue; // owned
};
