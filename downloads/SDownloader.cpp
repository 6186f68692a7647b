#include "downloads/SDownloader.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QUrl>

#include "downloads/SDownloads.h"
#include "playback/PostedCall.h"

SDownloader::SDownloader(SDownloads *queue)
    : SDownloader(Listener{[queue](double progress, int code, int fileError) {
                               queue->Update(progress, code, fileError);
                           },
                           [queue] { queue->WorkerIdle(); }}) {}

SDownloader::SDownloader(Listener listener) : m_listener(std::move(listener)) {
    moveToThread(this);
    start(QThread::InheritPriority);
    PostedCall::Post(this, [this] {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setAutoDeleteReplies(true);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        std::lock_guard<std::mutex> lock(m_timingLock);
        m_network->setTransferTimeout(m_timing.transferTimeoutMs);
        m_file = std::make_unique<QFile>();
    });
}

SDownloader::~SDownloader() {
    running = false;
    // The manager, its replies and the file belong to this thread and end on it; an abort still
    // sends its final report, which the listener may drop.
    PostedCall::PostAndWait(this, [this] {
        if (m_reply)
            m_reply->abort();
        m_reply = nullptr;
        m_network.reset();
        m_file.reset();
    });
    quit();
    wait();
}

void SDownloader::customEvent(QEvent *e) {
    if (!PostedCall::Run(e))
        QThread::customEvent(e);
}

void SDownloader::SetTiming(const Timing &timing) {
    std::lock_guard<std::mutex> lock(m_timingLock);
    m_timing = timing;
    PostedCall::Post(this, [this] {
        std::lock_guard<std::mutex> lock(m_timingLock);
        if (m_network)
            m_network->setTransferTimeout(m_timing.transferTimeoutMs);
    });
}

void SDownloader::Start(const QString &addressBase, const QString &filePath, qint64 size) {
    busy = true;
    running = true;
    PostedCall::Post(this,
                     [this, addressBase, filePath, size] { Begin(addressBase, filePath, size); });
}

void SDownloader::Stop(bool wait) {
    running = false;
    PostedCall::Post(this, [this] {
        if (m_reply)
            m_reply->abort(); // the finishing step sends the final report
    });
    while (wait && busy)
        QThread::msleep(kPollMs);
}

QUrl SDownloader::Address(const QString &base, int f, int server, int attempt, qint64 bytes) {
    const QString scheme = attempt % 2 ? QStringLiteral("s") : QString();
    return QUrl(base.arg(scheme, QString::number(server)) +
                QStringLiteral("?r=%1&f=%2&v=%3&bytes=%4")
                    .arg(attempt)
                    .arg(f)
                    .arg(kClientVersion)
                    .arg(bytes));
}

double SDownloader::Progress() const {
    return m_total > 0 ? double(m_file->pos()) / m_total : 1.0;
}

// The file's length under its name now: another program (or the learner) may have deleted or cut
// it while this thread wrote to its open handle.
qint64 SDownloader::DiskLength() const {
    const QFileInfo info(m_path);
    return info.isFile() ? info.size() : 0;
}

// Opens the file and checks what is there before the first request.
void SDownloader::Begin(const QString &addressBase, const QString &filePath, qint64 size) {
    m_error = kInterrupted;
    m_redirects = 0;
    m_refusals = 0;
    m_base = addressBase;
    m_path = filePath;
    m_total = size;
    m_file->setFileName(filePath);
    // Unbuffered: the bytes on disk are the bytes reported, and a failed write shows at once.
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const int fileError = int(m_file->error());
        End(0.0, kOpenFailed, fileError);
        return;
    }
    const qint64 length = m_file->size();
    if (m_total <= length) {
        End(1.0, 0, 0); // already complete: the queue removes the row
        return;
    }
    const double progress = double(length) / m_total;
    if (!m_file->seek(length)) {
        const int fileError = int(m_file->error());
        End(progress, kOpenFailed, fileError);
        return;
    }
    const QStorageInfo storage(filePath);
    if (storage.isValid() && storage.bytesAvailable() < m_total - length) {
        End(progress, kNoSpace, 0);
        return;
    }
    m_listener.update(progress, 0, 0);
    Download(kFileFormat, 0, 0);
}

void SDownloader::Download(int f, int server, int attempt) {
    m_received = false;
    m_checked = false;
    m_refused = false;
    m_cut = false;
    m_announced = -1;
    m_replyBytes = 0;
    QNetworkRequest request(Address(m_base, f, server, attempt, m_file->pos()));
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { Receive(reply); });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, f, server, attempt] { Finish(reply, f, server, attempt); });
}

// Whether the answer's body is the missing rest of the file, judged once from its head. A server
// (or a cache before it) that ignores the requested start byte sends the file from its beginning;
// appended, those bytes would corrupt the file. Such an answer is a failed transfer that writes
// nothing.
bool SDownloader::Accept(QNetworkReply *reply) {
    if (!m_checked) {
        m_checked = true;
        // A compressed body announces its compressed length; only a plain one is compared.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool plain = reply->rawHeader("Content-Encoding").isEmpty();
        m_announced = length.isValid() && plain ? length.toLongLong() : -1;
        m_refused = m_announced >= 0 && m_announced != m_total - m_file->pos();
        if (m_refused)
            reply->abort();
    }
    return !m_refused;
}

void SDownloader::Receive(QNetworkReply *reply) {
    if (reply != m_reply || !running || reply->error() != QNetworkReply::NoError)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 299 || !Accept(reply))
        return;
    QByteArray bytes = reply->readAll();
    m_replyBytes += bytes.size();
    // The file cut short under the transfer: writing on at this position would leave a hole.
    if (m_file->size() < m_file->pos()) {
        m_cut = true;
        reply->abort();
        return;
    }
    // Never past the size the course document gives, whatever the server sends.
    const qint64 room = std::max<qint64>(0, m_total - m_file->pos());
    const bool over = bytes.size() > room;
    if (over)
        bytes.truncate(int(room));
    if (!bytes.isEmpty()) {
        if (m_file->write(bytes) != bytes.size()) {
            m_error = kWriteFailed;
            reply->abort();
            return;
        }
        m_redirects = 0;
        m_refusals = 0;
        m_received = true;
        double progress = Progress();
        // A report of 1.0 removes the row: only with the bytes under the file's name.
        if (progress >= 1.0 && DiskLength() < m_total) {
            m_cut = true;
            progress = double(DiskLength()) / m_total;
        }
        m_listener.update(progress, 0, 0);
    }
    if (over)
        reply->abort(); // the file is complete; the finishing step ends the chain
}

void SDownloader::Finish(QNetworkReply *reply, int f, int server, int attempt) {
    if (reply != m_reply)
        return;
    if (running && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
        Receive(reply); // bytes that arrived together with the end
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer that ends before the bytes it announced broke off, even when the network layer
    // saw a clean close; so did one whose length was refused.
    const bool shortBody = status <= 299 && m_announced >= 0 && m_replyBytes < m_announced;
    const bool failed = reply->error() != QNetworkReply::NoError || shortBody || m_refused;
    m_reply = nullptr; // the manager deletes it once this returns
    if (m_cut) {
        End(double(DiskLength()) / m_total, m_error, int(m_file->error()));
        return;
    }
    const bool complete = m_file->pos() >= m_total;
    const bool named = status >= 300 && status <= 399;
    // A clean end that brought nothing (a server holding less than the document says) is paced
    // like a failed transfer instead of sending the queue straight back for the same nothing.
    const bool empty = !failed && status <= 299 && !m_received;
    // A file already whole is not asked for again, whatever the reply's end looked like. An
    // answer naming another server is followed also when its transfer ended cleanly, which
    // would otherwise send the queue back to server 0 at once, again and again.
    if (!complete && running && (failed || named || empty)) {
        if (named && ++m_redirects <= kRedirectLimit) {
            Download(f, status - 300, 0);
            return;
        }
        if (status < 400) {
            if (RetryWait()) {
                Download(f, server, attempt + 1);
                return;
            }
        } else if (status == 400 && ++m_refusals < kRefusalLimit) {
            // The server asks for a fresh start: the file is fetched again from its first byte,
            // at once the first time, after the retry wait when the fresh start was refused too.
            if (m_file->resize(0) && m_file->seek(0)) {
                if (m_refusals == 1 || RetryWait()) {
                    Download(0, 0, 0);
                    return;
                }
            } else {
                m_error = 400;
            }
        } else {
            m_error = status;
        }
    }
    End(Progress(), m_error, int(m_file->error()));
}

// Waits before the next attempt on the same server, in steps that notice a stop. The timing is
// read at every step, so a test can end a long wait once it has seen what it needs.
bool SDownloader::RetryWait() {
    ++m_waits;
    m_redirects = 0;
    for (int i = 0; running; ++i) {
        Timing timing;
        {
            std::lock_guard<std::mutex> lock(m_timingLock);
            timing = m_timing;
        }
        if (i >= timing.retrySteps)
            break;
        QThread::msleep(timing.retryStepMs);
    }
    return running;
}

// The final report of a Start: the file is closed first, busy is cleared last, so a caller that
// waits for busy knows the report is on its way and the file free.
void SDownloader::End(double progress, int code, int fileError) {
    m_file->close();
    // Complete only with the bytes under the file's name: a file deleted or cut short meanwhile
    // is an interrupted transfer, which the queue takes again from the length that is there.
    if (progress >= 1.0 && m_total > 0) {
        const qint64 length = DiskLength();
        if (length < m_total) {
            progress = double(length) / m_total;
            if (code == 0)
                code = kInterrupted;
        }
    }
    m_listener.update(progress, code, fileError);
    busy = false;
    if (m_listener.idle)
        m_listener.idle();
}

#include "moc_SDownloader.cpp"
