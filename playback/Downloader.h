// Playback-time downloader: appends the missing tail of the media file that the decoder plays,
// on its own thread (default event loop, its own network manager). It holds the download state
// that the decoder's read callback waits on; the shared file is written only here and only under
// the file lock. Reset and Start run on the decoder thread, everything else on this thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <QList>
#include <QString>
#include <QThread>

class Decoder;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class Downloader : public QThread {
    Q_OBJECT

public:
    // Pauses and time-outs; tests shorten them, shipping builds keep these.
    struct Timing {
        int pauseStepMs = 100;    // a retry pause is 2 to 20 of these steps
        int timeoutUnitMs = 1000; // the first passes' per-request time-out, and its growth
        int timeoutCapMs = 20000; // the longest per-request time-out
    };
    static constexpr int kFileFormat = 3;     // query key f: the file format version requested
    static constexpr int kClientVersion = 33; // query key v
    static constexpr int kRoundCap = 9;       // retry pauses stop growing at 2 s
    static constexpr int kStatusRound = 5;    // from five passes over both hosts on, say why
    static constexpr int kNoServerLeft = 580;
    static constexpr int kWriteFailed = 13;

    // decoder may be null (tests): then nothing recomputes the time on disk.
    Downloader(Decoder *decoder, QFile *file);
    ~Downloader() override;

    // Owner's thread, once: starts this thread (the network manager is made on it when the
    // first download starts).
    void Launch();
    // Owner's thread, once, before destruction: frees the network manager on this thread and
    // ends the thread. No download may be busy.
    void Quit();
    void SetTiming(const Timing &timing);

    // Decoder thread, at the start of a run: no error, no attempts, not stopped, no data yet,
    // empty status; the next byte to write is offset (the current file length) of size bytes.
    void Reset(int64_t offset, int64_t size);
    // Decoder thread: downloads the rest of the file into the shared file from the servers (in
    // their shuffled order); path is the download base followed by the media file name.
    void Start(const QString &path, const QList<int> &servers);
    // This thread: ends the transfer in progress (the stop flag is already raised).
    void Stop();
    // This thread: the receiving step's write. Writes bytes at the byte offset under the file
    // lock; on success the offset grows, the data flag is set and the decoder recomputes the time
    // on disk. A failed seek or short write ends the download with error 13. Bytes beyond the
    // file's size are not written: false, and the transfer is to be aborted.
    bool Write(const QByteArray &bytes);

    // The host number of attempt a over the servers: each server s stands for hosts 2s and
    // 2s + 1, and every full pass over the list switches between the two.
    static int HostNumber(const QList<int> &servers, int attempt);
    // Per-request time-out of attempt a over n servers: one unit for the first two passes, one
    // more unit every two passes, at most the cap.
    static int RequestTimeoutMs(int attempt, int servers, const Timing &timing);

    QString StatusText() const;
    std::mutex &FileLock() { return m_fileLock; }

    // atomics: written by this thread (and by the decoder at Reset and Start), read by both
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> data{false};
    std::atomic<int> error{0};
    std::atomic<int64_t> offset{0};
    std::atomic<int> attempts{0};

protected:
    void customEvent(QEvent *e) override; // runs the calls posted to this thread

private:
    void Download();
    void Receive(QNetworkReply *reply);
    bool Accept(QNetworkReply *reply);
    void Finish(QNetworkReply *reply, int k, int n, const QString &host);
    void Retry(int e, int n, const QString &host);
    void SetStatusText(const QString &text);
    bool Truncate();

    Decoder *m_decoder;
    QFile *m_file; // the decoder's media file; seek-and-write only under m_fileLock
    std::mutex m_fileLock;

    // guarded by m_runLock: set on the decoder thread by Start, read here while downloading
    mutable std::mutex m_runLock;
    QString m_path;
    QList<int> m_servers;
    int64_t m_size = 0;
    Timing m_timing;
    QString m_statusText;

    // this thread only
    std::unique_ptr<QNetworkAccessManager> m_network;
    QNetworkReply *m_reply = nullptr;
    bool m_surplus = false; // the transfer in progress sent more than the rest of the file
    bool m_checked = false; // the transfer in progress had its announced length checked
    bool m_refused = false; // ... which was not what the file misses: nothing is written
};
