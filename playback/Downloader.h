// Playback-time downloader: appends the missing tail of the media file that the decoder plays,
// on its own thread (default event loop). It holds the download state that the decoder's read
// callback waits on; the shared file is written only here and only under the file lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <QString>
#include <QThread>

class Decoder;
class QFile;

class Downloader : public QThread {
    Q_OBJECT

public:
    Downloader(Decoder *decoder, QFile *file);
    ~Downloader() override;

    // Decoder thread, at the start of a run: no error, no attempts, not stopped, no data yet,
    // empty status; the next byte to write is offset (the current file length).
    void Reset(int64_t offset);
    // Downloader thread: ends the transfer in progress.
    void Stop();
    // Downloader thread: the receiving step. Writes bytes at the byte offset under the file lock;
    // on success the offset grows, the data flag is set and the decoder recomputes the time on
    // disk. A failed seek or short write ends the download with error 13.
    bool Write(const QByteArray &bytes);

    QString StatusText() const;
    std::mutex &FileLock() { return m_fileLock; }

    // atomics: written by the downloader thread (and by the decoder at reset), read by both
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> data{false};
    std::atomic<int> error{0};
    std::atomic<int64_t> offset{0};
    std::atomic<int> attempts{0};

private:
    Decoder *m_decoder;
    QFile *m_file; // the decoder's media file; seek-and-write only under m_fileLock
    std::mutex m_fileLock;
    mutable std::mutex m_textLock;
    QString m_statusText; // guarded by m_textLock
};
