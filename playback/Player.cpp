#include "playback/Player.h"

#include <algorithm>

#include <QAudioOutput>
#include <QElapsedTimer>

extern "C" {
#include <libavutil/fifo.h>
#include <libavutil/frame.h>
}

#include "playback/Decoder.h"
#include "playback/FFmpegPtr.h"

Player::Player(Decoder *decoder) : m_decoder(decoder) {
    moveToThread(this);
}

Player::~Player() {
    Stop();
    wait();
    Flush(); // also orders the loop's last steps before destruction for ThreadSanitizer
}

void Player::Push(AVFrame *frame) {
    if (!m_running) {
        av_frame_free(&frame);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // One wait only: a flush or a stop also wakes it, and both are followed by the checks below.
    if (int(m_queue.size()) >= kQueueFrames)
        m_spaceAvailable.wait(lock);
    if (m_running) {
        m_queue.push_back(frame);
        m_count = int(m_queue.size());
    } else {
        av_frame_free(&frame);
    }
    m_dataAvailable.notify_all();
}

void Player::AwaitSpace() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const unsigned flushes = m_flushes;
    m_spaceAvailable.wait(lock, [&] {
        return !m_running || m_flushes != flushes ||
               int(m_queue.size()) + std::min(m_onTheirWay, kPicturesOnTheirWay) < kQueueFrames;
    });
}

void Player::PictureOnItsWay(bool onItsWay) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (onItsWay) {
        ++m_onTheirWay;
    } else if (m_onTheirWay > 0) {
        --m_onTheirWay;
        m_spaceAvailable.notify_all();
    }
}

void Player::EndOfSound() {
    Push(av_frame_alloc()); // no picture and no samples: the end-of-sound mark
}

void Player::Flush() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (AVFrame *f : m_queue)
        av_frame_free(&f);
    m_queue.clear();
    m_count = 0;
    ++m_flushes;
    m_spaceAvailable.notify_all();
}

void Player::Start(const QAudioDeviceInfo &device, const QAudioFormat &format) {
    wait(); // at most one run of the loop is alive
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_device = device;
        m_format = format;
        m_running = true;
        m_playing = true;
    }
    start(QThread::TimeCriticalPriority);
}

void Player::Reopen(const QAudioFormat &format) {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_running)
            return; // stopped meanwhile: the run ends
        m_running = false;
        m_spaceAvailable.notify_all();
        m_resume.notify_all();
        m_dataAvailable.notify_all();
    }
    wait();
    {
        // The playing flag keeps its value: a paused item stays paused.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_decoder->Stopped())
            return; // a stop or a device failure came meanwhile: the run ends
        m_format = format;
        m_running = true;
    }
    start(QThread::TimeCriticalPriority);
}

void Player::Stop() {
    {
        // Flags change and waiters wake under the mutex, so no waiter can miss the stop between
        // its check and its wait; playing is set so the loop never sleeps on resume again.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_running = false;
        m_playing = true;
        m_spaceAvailable.notify_all();
        m_resume.notify_all();
        m_dataAvailable.notify_all();
    }
    Flush();
}

void Player::SetPlaying(bool playing) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_playing = playing;
    if (playing)
        m_resume.notify_all();
}

void Player::Preview() {
    Flush();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_preview = true;
    m_resume.notify_all();
}

QAudioFormat Player::Format() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_format;
}

// The head of the queue, or nothing when a wait ended without a frame (the loop re-checks).
// flushes receives the number of flushes before the frame was taken.
AVFrame *Player::Take(unsigned &flushes) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_playing && !m_preview)
        m_resume.wait(lock);
    if (m_queue.empty()) {
        if (!m_running)
            return nullptr;
        m_dataAvailable.wait(lock);
        if (m_queue.empty())
            return nullptr;
    }
    // A pause that came while waiting for data: the frame that woke the wait is of the place
    // after a seek or an item's end, and must not be heard before playing resumes.
    if (!m_running || (!m_playing && !m_preview))
        return nullptr;
    AVFrame *frame = m_queue.front();
    m_queue.pop_front();
    m_count = int(m_queue.size());
    flushes = m_flushes;
    m_spaceAvailable.notify_all();
    return frame;
}

void Player::run() {
    Play();
    std::lock_guard<std::mutex> lock(m_mutex); // every way out of the loop, paired with ~Player
}

void Player::Play() {
    m_preview = false;
    m_written = 0;
    m_deviceListed = m_device.preferredFormat().isValid();
    m_deviceClock.invalidate();
    const int frameBytes = m_format.bytesPerFrame();
    QAudioOutput output(m_device, m_format);
    output.setBufferSize(frameBytes * m_format.sampleRate() / kBufferDivisor);
    QIODevice *io = output.start();
    if (!io || DeviceFailed(output)) {
        Fail(output.error() == QAudio::NoError ? QAudio::OpenError : output.error());
        return;
    }
    const int period = std::max(output.periodSize(), std::max(frameBytes, 1));
    // Twice the device buffer, and never less than two periods, so that after the whole
    // periods are drained there is always room for more of a frame.
    const int fifoBytes = std::max(2 * output.bufferSize(), 2 * period);
    ffmpeg::FifoPtr fifo(av_fifo_alloc2(size_t(fifoBytes), 1, 0));
    QByteArray chunk(period, Qt::Uninitialized);
    if (!fifo) {
        Fail(QAudio::FatalError);
        return;
    }

    unsigned played = m_flushes; // the flushes whose leftovers are already dropped
    while (m_running) {
        unsigned flushes = played;
        AVFrame *frame = Take(flushes);
        if (!frame)
            continue;
        if (flushes != played) {
            av_fifo_reset2(fifo.get()); // a partial period of the place before a seek
            played = flushes;
        }
        if (frame->width != 0) {
            m_decoder->ShowPicture(frame); // the receiver owns it from here on
            m_preview = false;
        } else if (m_preview) {
            av_frame_free(&frame); // sound before the first picture at a new place is skipped
        } else if (frame->nb_samples == 0) {
            av_frame_free(&frame);
            if (!WriteRest(output, io, fifo.get(), chunk))
                break;
        } else if (!WriteAudio(frame, output, io, fifo.get(), chunk)) {
            break;
        }
    }
    output.stop();
}

// Appends the frame's samples to the FIFO and writes every whole period to the device. A frame
// larger than the FIFO's free room is written in parts, draining periods in between, so nothing
// is dropped and the FIFO never overflows. Returns false when the loop must end.
bool Player::WriteAudio(AVFrame *frame, QAudioOutput &output, QIODevice *io, AVFifo *fifo,
                        QByteArray &chunk) {
    ffmpeg::FramePtr owned(frame);
    if (DeviceFailed(output)) {
        Fail(output.error());
        return false;
    }
    if (DeviceGone()) {
        Fail(QAudio::FatalError);
        return false;
    }
    const uint8_t *data = frame->data[0];
    size_t left = size_t(frame->nb_samples) * size_t(m_format.bytesPerFrame());
    const size_t period = size_t(chunk.size());
    while (left > 0) {
        const size_t n = std::min(left, av_fifo_can_write(fifo));
        av_fifo_write(fifo, data, n);
        data += n;
        left -= n;
        while (av_fifo_can_read(fifo) >= period) {
            av_fifo_read(fifo, chunk.data(), period);
            if (!WaitForRoom(output, int(period)))
                return false;
            io->write(chunk.constData(), qint64(period));
            m_written += qint64(period);
        }
    }
    return true;
}

// The end of the sound: what waits for a whole period is written as it is.
bool Player::WriteRest(QAudioOutput &output, QIODevice *io, AVFifo *fifo, QByteArray &chunk) {
    const size_t rest = av_fifo_can_read(fifo);
    if (rest == 0)
        return true;
    av_fifo_read(fifo, chunk.data(), rest);
    if (!WaitForRoom(output, int(rest)))
        return false;
    io->write(chunk.constData(), qint64(rest));
    m_written += qint64(rest);
    return true;
}

// Polls until the device takes bytes more. False when the loop must end: stopped, or the device
// failed, went away or took nothing for the stall limit (reported here).
bool Player::WaitForRoom(QAudioOutput &output, int bytes) {
    QElapsedTimer waited;
    waited.start();
    const int bytesPerMs = std::max(1, m_format.bytesPerFrame() * m_format.sampleRate() / 1000);
    for (int free = output.bytesFree(); free < bytes; free = output.bytesFree()) {
        if (!m_running)
            return false;
        if (DeviceFailed(output)) {
            Fail(output.error());
            return false;
        }
        if (DeviceGone() || waited.elapsed() > m_stallLimitMs) {
            Fail(QAudio::FatalError);
            return false;
        }
        // About as long as the device needs to play what is missing, never less than the poll
        // step: one or two wake-ups a period rather than one every 3 ms.
        msleep(std::max<int>(kPollMs, (bytes - std::max(free, 0)) / bytesPerMs));
    }
    return true;
}

// A removed device may have its stream moved to another device, or killed, by the sound server
// without the output reporting an error; it is then missing from the server's list of devices,
// which its format is read from (a cheap look-up, unlike listing the devices).
bool Player::DeviceGone() {
    if (!m_deviceListed || (m_deviceClock.isValid() && m_deviceClock.elapsed() < kDeviceCheckMs))
        return false;
    m_deviceClock.start();
    return !m_device.preferredFormat().isValid();
}

bool Player::DeviceFailed(const QAudioOutput &output) {
    const QAudio::Error e = output.error();
    return e != QAudio::NoError && e != QAudio::UnderrunError;
}

// A device failure ends the run: the decoder's stop flag goes up before the error leaves, so the
// decoder unwinds silently and exactly one error reaches the learner.
void Player::Fail(int error) {
    m_decoder->RaiseStop();
    Stop();
    emit m_decoder->Error(4, error);
}

#include "moc_Player.cpp"
