#include "playback/Downloader.h"

#include <algorithm>

#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/DownloadAddress.h"
#include "playback/Decoder.h"
#include "playback/PostedCall.h"

Downloader::Downloader(Decoder *decoder, QFile *file) : m_decoder(decoder), m_file(file) {
    moveToThread(this);
}

Downloader::~Downloader() {
    Quit();
    std::lock_guard<std::mutex> order(m_fileLock); // the last write happens before destruction
}

void Downloader::Launch() {
    start(QThread::InheritPriority);
}

void Downloader::Quit() {
    if (isRunning()) {
        // The manager and its replies belong to this thread and are freed on it.
        PostedCall::PostAndWait(this, [this] {
            m_reply = nullptr;
            m_network.reset();
        });
        quit();
    }
    wait();
}

void Downloader::customEvent(QEvent *e) {
    if (!PostedCall::Run(e))
        QThread::customEvent(e);
}

void Downloader::SetTiming(const Timing &timing) {
    std::lock_guard<std::mutex> lock(m_runLock);
    m_timing = timing;
}

void Downloader::Reset(int64_t start, int64_t size) {
    error = 0;
    attempts = 0;
    stop = false;
    data = false;
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        m_statusText.clear();
        m_size = size;
    }
    offset = start;
}

void Downloader::Start(const QString &path, const QList<int> &servers) {
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        m_path = path;
        m_servers = servers;
    }
    busy = true;
    PostedCall::Post(this, [this] { Download(); });
}

int Downloader::HostNumber(const QList<int> &servers, int attempt) {
    const int n = servers.size();
    return servers.at(attempt % n) * 2 + (attempt / n) % 2;
}

int Downloader::RequestTimeoutMs(int attempt, int servers, const Timing &timing) {
    const int passes = attempt / (2 * servers);
    return int(std::min<int64_t>(int64_t(timing.timeoutUnitMs) * passes + timing.timeoutUnitMs,
                                 timing.timeoutCapMs));
}

// One request for the rest of the file, from the next host in turn.
void Downloader::Download() {
    if (stop) {
        busy = false;
        return;
    }
    QString path;
    QList<int> servers;
    Timing timing;
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        path = m_path;
        servers = m_servers;
        timing = m_timing;
    }
    if (servers.isEmpty())
        error = kNoServerLeft;
    if (error != 0) {
        busy = false;
        return;
    }
    // Made at the first download only: a network manager loads Qt's network plugins and starts
    // their threads, which playing a file already on disk never needs.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    const int n = servers.size();
    const int a = attempts;
    const int k = a % n;
    const QString host =
        QStringLiteral("http://") + DownloadAddress::Host(HostNumber(servers, a), QString());
    const QUrl url(host + path +
                   QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4")
                       .arg(qlonglong(offset.load()))
                       .arg(a)
                       .arg(kFileFormat)
                       .arg(kClientVersion));
    attempts = a + 1;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(RequestTimeoutMs(a, n, timing));
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    m_surplus = false;
    m_checked = false;
    m_refused = false;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { Receive(reply); });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, k, n, host] { Finish(reply, k, n, host); });
}

void Downloader::Receive(QNetworkReply *reply) {
    if (reply != m_reply)
        return;
    if (stop) {
        reply->abort();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status > 299)
        return; // the finishing step decides
    if (!Accept(reply))
        return;
    if (!Write(reply->readAll()))
        reply->abort();
}

// Whether the answer's body is the missing rest of the file, judged once from its head. A server
// (or a cache before it) that ignores the requested start byte sends the file from its beginning;
// appended, those bytes would corrupt the file. Such an answer is a failed transfer that writes
// nothing and is asked again like any other.
bool Downloader::Accept(QNetworkReply *reply) {
    if (!m_checked) {
        m_checked = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        int64_t size = 0;
        {
            std::lock_guard<std::mutex> lock(m_runLock);
            size = m_size;
        }
        // A compressed body announces its compressed length; only a plain one is compared.
        const bool plain = reply->rawHeader("Content-Encoding").isEmpty();
        m_refused = length.isValid() && plain && length.toLongLong() != size - offset;
        if (m_refused)
            reply->abort();
    }
    return !m_refused;
}

void Downloader::Finish(QNetworkReply *reply, int k, int n, const QString &host) {
    if (!stop && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
        Receive(reply); // bytes that arrived together with the end
    const int e = int(reply->error());
    const int c = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    if (stop) {
        busy = false;
        return;
    }
    int64_t size = 0;
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        size = m_size;
    }
    // A transfer cut short can end without an error in the network layer, so only a file that
    // holds all its bytes is complete; anything less is retried like a broken connection. A
    // whole file also ends a transfer that failed for sending more than it (see Write).
    if (offset >= size && !m_refused && ((e == QNetworkReply::NoError && c <= 299) || m_surplus)) {
        busy = false;
        return;
    }
    if (c >= 300 && c <= 399) {
        {
            std::lock_guard<std::mutex> lock(m_runLock);
            if (k < m_servers.size())
                m_servers.removeAt(k);
        }
        Download();
    } else if (c == 500) {
        // The server asks for a fresh start: the file is fetched again from its first byte.
        if (!Truncate()) {
            error = kWriteFailed;
            busy = false;
            return;
        }
        Download();
    } else if (c >= 501) {
        error = c;
        busy = false;
        return;
    } else {
        Retry(e, n, host);
    }
    if (error != 0)
        busy = false;
}

// Waits the growing pause (cut short by a stop), then asks again; no limit on attempts.
void Downloader::Retry(int e, int n, const QString &host) {
    int step = 0;
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        step = m_timing.pauseStepMs;
    }
    const int r = std::min(attempts / (2 * n), kRoundCap);
    if (r >= kStatusRound)
        SetStatusText(tr("Error %1 while downloading from %2").arg(e).arg(host));
    for (int i = 0; i < 2 * r + 2 && !stop; ++i)
        msleep(step);
    Download();
}

void Downloader::Stop() {
    if (m_reply)
        m_reply->abort();
}

bool Downloader::Write(const QByteArray &bytes) {
    SetStatusText(QString());
    int64_t size = 0;
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        size = m_size;
    }
    // A server that sends more than the rest of the file is not sending this file: nothing is
    // written past its size, and the transfer fails.
    const int64_t room = std::max<int64_t>(0, size - offset);
    const bool surplus = bytes.size() > room;
    const int n = surplus ? int(room) : bytes.size();
    std::unique_lock<std::mutex> lock(m_fileLock);
    if (!m_file->seek(offset) || m_file->write(bytes.constData(), n) != n) {
        stop = true;
        error = kWriteFailed;
        return false;
    }
    offset += n;
    lock.unlock();
    if (n > 0)
        data = true;
    if (m_decoder && n > 0)
        m_decoder->DlTimeEmit();
    if (surplus)
        m_surplus = true;
    return !surplus;
}

bool Downloader::Truncate() {
    std::lock_guard<std::mutex> lock(m_fileLock);
    offset = 0;
    return m_file->resize(0);
}

QString Downloader::StatusText() const {
    std::lock_guard<std::mutex> lock(m_runLock);
    return m_statusText;
}

void Downloader::SetStatusText(const QString &text) {
    std::lock_guard<std::mutex> lock(m_runLock);
    m_statusText = text;
}

#include "moc_Downloader.cpp"
