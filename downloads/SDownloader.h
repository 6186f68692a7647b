// The download list's worker: fetches one media file of the queue at a time into its course
// folder, on a thread of its own (default event loop, its own network manager and file object).
// Start and Stop are called on the user-interface thread; everything else runs on this thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QString>
#include <QThread>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;
class SDownloads;

class SDownloader : public QThread {
    Q_OBJECT

public:
    // Where the reports go; both are called on this thread. update(progress, code, fileError)
    // is every report; idle follows the final report of a Start once busy is clear.
    struct Listener {
        std::function<void(double, int, int)> update;
        std::function<void()> idle;
    };
    // Waits and time-outs; tests shorten them, shipping builds keep these.
    struct Timing {
        int retryStepMs = 100;         // a stop is noticed within one step of the retry wait
        int retrySteps = 150;          // 15 s between attempts on the same server
        int transferTimeoutMs = 30000; // a transfer with no data for this long fails
    };
    static constexpr int kFileFormat = 3;     // query key f: the file format version requested
    static constexpr int kClientVersion = 33; // query key v
    // A chain of answers naming another server that never delivers a byte is treated like a
    // failed transfer after this many, so servers sending each other on cannot spin the worker.
    static constexpr int kRedirectLimit = 10;
    // Answers of 400 (start again from byte 0) in a row without a byte written: the first
    // restarts at once, the next after the retry wait, the last fails the row with 400, so a
    // server that keeps refusing cannot hold the queue in a loop.
    static constexpr int kRefusalLimit = 3;
    // Report codes besides the HTTP status of 400 and up.
    static constexpr int kInterrupted = -1;
    static constexpr int kNoSpace = 1;
    static constexpr int kOpenFailed = 2;
    static constexpr int kWriteFailed = 3;

    // Reports to the queue's Update; starts the thread.
    explicit SDownloader(SDownloads *queue);
    // Reports to listener (tests); starts the thread.
    explicit SDownloader(Listener listener);
    // Stops what runs, frees the network manager on this thread and ends the thread.
    ~SDownloader() override;

    // Any thread, before the next Start.
    void SetTiming(const Timing &timing);
    // User-interface thread, while idle: sets busy and running and fetches the file at filePath
    // (made when missing) up to size bytes from addressBase ("http%1://" ... with %1 the
    // scheme's suffix and %2 the server number).
    void Start(const QString &addressBase, const QString &filePath, qint64 size);
    // User-interface thread: clears running and aborts the transfer in progress; with wait,
    // returns only once the final report is sent and the file closed (polling every 10 ms).
    void Stop(bool wait);

    // The request's address: the base with the scheme of the attempt (odd ones over "https")
    // and the server number, then "?r=&f=&v=&bytes=".
    static QUrl Address(const QString &base, int f, int server, int attempt, qint64 bytes);

    // Retry waits begun since construction (tests follow the chain with it).
    int Waits() const { return m_waits; }

    // atomics: busy is set by Start and cleared here after the final report; running is set by
    // Start, cleared by Stop, and read here while receiving and waiting
    std::atomic<bool> busy{false};
    std::atomic<bool> running{false};

protected:
    void customEvent(QEvent *e) override; // runs the calls posted to this thread

private:
    static constexpr int kPollMs = 10;

    void Begin(const QString &addressBase, const QString &filePath, qint64 size);
    void Download(int f, int server, int attempt);
    void Receive(QNetworkReply *reply);
    bool Accept(QNetworkReply *reply);
    void Finish(QNetworkReply *reply, int f, int server, int attempt);
    bool RetryWait();
    void End(double progress, int code, int fileError);
    double Progress() const;
    qint64 DiskLength() const;

    Listener m_listener;
    std::atomic<int> m_waits{0};

    // guarded by m_timingLock
    mutable std::mutex m_timingLock;
    Timing m_timing;

    // this thread only
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QFile> m_file;
    QNetworkReply *m_reply = nullptr;
    QString m_base;
    QString m_path;
    qint64 m_total = 0;
    int m_error = kInterrupted;
    int m_redirects = 0;
    int m_refusals = 0;      // answers of 400 since the last byte written
    bool m_received = false; // the request in progress has written bytes
    bool m_checked = false;  // the request in progress had its length checked
    bool m_refused = false;  // its length was not what the file misses: nothing is written
    bool m_cut = false;      // the file on disk became shorter than the bytes written
    qint64 m_announced = -1; // its Content-Length, -1 when it gave none
    qint64 m_replyBytes = 0; // body bytes read from it
};
