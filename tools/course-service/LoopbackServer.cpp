/*
 * Accepts loopback connections on one polling thread and serves each on a thread of its own, over
 * TLS or plain HTTP. Serve drives a connection: it waits for a request, buffers the head, lets
 * httplib parse and route it through read and write, then has Finish log the entry and reset the
 * per-request state. Handlers find the connection through a thread-local pointer that is set only
 * while process_request runs. Bind has to come before Start, because the accept thread copies the
 * listener list once. Shutdown joins that thread before it closes the listeners and breaks open
 * connections.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <openssl/err.h>

namespace {

constexpr int kPollStepMs = 100;           // how often waits look at the stop flag
constexpr int kFirstByteTimeoutMs = 10000; // a connection that says nothing is closed
constexpr int kKeepAliveTimeoutMs = 5000;
constexpr int kKeepAliveMaxRequests = 100;
constexpr int kIoTimeoutSeconds = 30; // a peer that stops reading or writing mid-message
constexpr size_t kReadAheadBytes = 16 * 1024;
constexpr size_t kMaxHeadBytes = 64 * 1024;       // a longer head is left to httplib to refuse
constexpr unsigned char kTlsHandshakeByte = 0x16; // first byte of every TLS ClientHello

thread_local Connection *t_current = nullptr;

// A failed call or a socket that is not IPv4 yields an empty ip and port -1. Otherwise the port is
// in host byte order.
void AddressOf(int fd, bool local, std::string &ip, int &port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    const int rc = local ? getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len)
                         : getpeername(fd, reinterpret_cast<sockaddr *>(&a), &len);
    if (rc != 0 || a.sin_family != AF_INET) {
        ip.clear();
        port = -1;
        return;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(a.sin_port);
}

std::string SslErrorText() {
    const unsigned long e = ERR_get_error();
    if (!e)
        return "the connection closed during the TLS handshake";
    char text[256] = {};
    ERR_error_string_n(e, text, sizeof text);
    ERR_clear_error();
    return text;
}

} // namespace

// ---- Connection -----------------------------------------------------------------------------

Connection::Connection(LoopbackServer &server, int fd) : m_server(server), m_fd(fd) {
    // Without these limits a peer that stalls mid-message would hold its thread in recv or send
    // until Shutdown.
    timeval tv{kIoTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The socket itself stays open here: Serve closes it after this destructor has run, so the TLS
// close message can still go out.
Connection::~Connection() {
    if (m_ssl) {
        if (!m_failed)
            SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
    }
}

bool Connection::Handshake(SSL_CTX *ctx, std::string *error) {
    m_ssl = SSL_new(ctx);
    SSL_set_fd(m_ssl, m_fd);
    // OpenSSL's error queue belongs to the thread, so it is emptied first to keep an older error
    // out of this handshake's message.
    ERR_clear_error();
    if (SSL_accept(m_ssl) == 1)
        return true;
    *error = "TLS handshake failed: " + SslErrorText();
    m_failed = true; // no close_notify on a connection that never became TLS
    return false;
}

// Bytes that OpenSSL has already decrypted no longer show up in poll on the socket. Without the
// SSL_pending check a waiting caller could sleep although data is ready.
bool Connection::Buffered() const {
    return m_bufferPos < m_buffer.size() || (m_ssl && SSL_pending(m_ssl) > 0);
}

bool Connection::is_readable() const {
    if (Buffered())
        return true;
    pollfd p{m_fd, POLLIN, 0};
    return poll(&p, 1, kIoTimeoutSeconds * 1000) > 0;
}

bool Connection::is_writable() const {
    return !m_failed && !PeerGone();
}

ssize_t Connection::Receive(char *ptr, size_t size) {
    if (m_ssl)
        return SSL_read(m_ssl, ptr, static_cast<int>(size));
    ssize_t n;
    do
        n = recv(m_fd, ptr, size, 0);
    while (n < 0 && errno == EINTR);
    return n;
}

// Refills from the socket only once the buffer is used up, so it may return less than asked: with
// 10 bytes left and size 100 it returns 10 at once.
ssize_t Connection::read(char *ptr, size_t size) {
    if (m_bufferPos >= m_buffer.size()) {
        m_buffer.resize(kReadAheadBytes);
        m_bufferPos = 0;
        const ssize_t n = Receive(m_buffer.data(), m_buffer.size());
        if (n <= 0) {
            // The buffer was just enlarged to its full size. Left that way, its zero bytes would
            // count as received data in Buffered.
            m_buffer.clear();
            return n < 0 ? -1 : 0;
        }
        m_buffer.resize(static_cast<size_t>(n));
    }
    const size_t n = std::min(size, m_buffer.size() - m_bufferPos);
    memcpy(ptr, m_buffer.data() + m_bufferPos, n);
    m_bufferPos += n;
    return static_cast<ssize_t>(n);
}

ssize_t Connection::write(const char *ptr, size_t size) {
    if (m_failed)
        return -1;
    // Reporting the full size lets httplib finish its own answer normally while nothing of it
    // reaches the client.
    if (m_ownAnswer)
        return static_cast<ssize_t>(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n;
        if (m_ssl) {
            // SSL_write takes an int length, so large bodies go out in pieces of at most 1 MiB;
            // 3,000,000 bytes need three calls.
            n = SSL_write(m_ssl, ptr + done,
                          static_cast<int>(std::min<size_t>(size - done, 1 << 20)));
        } else {
            do
                n = send(m_fd, ptr + done, size - done, MSG_NOSIGNAL);
            while (n < 0 && errno == EINTR);
        }
        // A send timeout ends here too, so clientGone also covers a peer that merely stopped
        // reading.
        if (n <= 0) {
            m_failed = true;
            entry.clientGone = true;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

void Connection::get_remote_ip_and_port(std::string &ip, int &port) const {
    AddressOf(m_fd, false, ip, port);
}

void Connection::get_local_ip_and_port(std::string &ip, int &port) const {
    AddressOf(m_fd, true, ip, port);
}

bool Connection::PeerGone() const {
    pollfd p{m_fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

// Sleeps in steps of at most kPollStepMs so that a stop is noticed soon: 250 ms becomes 100, 100
// and 50. Only hang-up events are polled for, so request data arriving early does not end the
// wait.
bool Connection::Wait(int64_t ms) const {
    while (ms > 0) {
        if (m_server.Stopping())
            return false;
        const int step = static_cast<int>(std::min<int64_t>(ms, kPollStepMs));
        pollfd p{m_fd, POLLRDHUP, 0};
        if (poll(&p, 1, step) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
            return false;
        ms -= step;
    }
    return !m_server.Stopping();
}

void Connection::Drop() {
    m_failed = true;
    m_dropped = true;
    // Only shuts the socket down. The descriptor stays valid until Serve closes it, and Finish
    // then logs the exchange with status 0.
    shutdown(m_fd, SHUT_RDWR);
}

bool Connection::SendHead(int status, const std::string &contentType, uint64_t contentLength,
                          const std::string &extraHeaders) {
    const char *reason = status == 200 ? " OK" : status == 206 ? " Partial Content" : " Status";
    const std::string head =
        "HTTP/1.1 " + std::to_string(status) + reason + "\r\nContent-Type: " + contentType +
        "\r\nContent-Length: " + std::to_string(contentLength) + "\r\n" + extraHeaders + "\r\n";
    return write(head.data(), head.size()) == static_cast<ssize_t>(head.size());
}

// Call this after SendHead and the body, since every later write is discarded until Finish resets
// the flag. A cut body has fewer bytes than its Content-Length promised, so the connection must
// end, or the client would take the next answer for the rest.
void Connection::EndOwnAnswer(bool complete) {
    m_ownAnswer = true;
    if (!complete && !m_failed) {
        m_failed = true;
        shutdown(m_fd, SHUT_RDWR);
    }
}

bool Connection::WaitForRequest() {
    for (int waited = 0; waited < kKeepAliveTimeoutMs; waited += kPollStepMs) {
        if (m_server.Stopping() || m_failed)
            return false;
        if (Buffered())
            return true;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, kPollStepMs) > 0)
            return true; // data, or an end of stream that the next read reports
    }
    return false;
}

void Connection::ReadHead() {
    // Drops what httplib has consumed but keeps unread bytes, which may already hold the start of
    // the next request.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(m_bufferPos));
    m_bufferPos = 0;
    // The head ends at the first empty line (clients may end lines with LF alone).
    auto headEnd = [this]() -> size_t {
        // Returns where the empty line starts, not where it ends: for "A\r\n\r\n" the match is at
        // i = 2 and the result is 3.
        for (size_t i = 0; i + 1 < m_buffer.size(); ++i)
            if (m_buffer[i] == '\n' &&
                (m_buffer[i + 1] == '\n' ||
                 (m_buffer[i + 1] == '\r' && i + 2 < m_buffer.size() && m_buffer[i + 2] == '\n')))
                return i + 1;
        return std::string::npos;
    };
    size_t end;
    while ((end = headEnd()) == std::string::npos) {
        const size_t had = m_buffer.size();
        if (had >= kMaxHeadBytes)
            return;
        m_buffer.resize(had + kReadAheadBytes);
        const ssize_t n = Receive(m_buffer.data() + had, kReadAheadBytes);
        // Cuts the buffer back to what arrived. The max matters because an error's -1 would turn
        // into a huge size when cast.
        m_buffer.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n <= 0)
            return; // httplib reads the end of the stream, or the error, next
    }
    static const std::string kRange = "range:";
    std::string head(m_buffer.data(), end);
    // The search starts behind the first line feed, so the request line is left alone. Five
    // letters are replaced and the colon stays: "Range: bytes=0-9" becomes "X-Loopback-Range:
    // bytes=0-9".
    for (size_t line = head.find('\n'); line != std::string::npos && line + 1 < head.size();
         line = head.find('\n', line + 1)) {
        if (head.size() - line - 1 >= kRange.size() &&
            strncasecmp(head.c_str() + line + 1, kRange.c_str(), kRange.size()) == 0)
            head.replace(line + 1, kRange.size() - 1, kRangeHeader);
    }
    // Each renamed header makes the head 11 bytes longer, so it is taken out and inserted anew in
    // front of the empty line and any body bytes already read.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(end));
    m_buffer.insert(m_buffer.begin(), head.begin(), head.end());
}

// ---- LoopbackServer -------------------------------------------------------------------------

LoopbackServer::LoopbackServer(RequestLog &log, SSL_CTX *tls) : m_log(log), m_tls(tls) {
    // Runs before routing and returns Unhandled so that routing goes on. Setting entryStarted here
    // means that Finish logs only requests that got this far.
    set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        if (Connection *c = Current()) {
            c->entryStarted = true;
            c->entry.arrival = m_log.NextArrival();
            c->entry.method = req.method;
            c->entry.path = req.path;
            const size_t q = req.target.find('?');
            c->entry.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        }
        return HandlerResponse::Unhandled;
    });
    set_logger([](const httplib::Request &, const httplib::Response &res) {
        if (Connection *c = Current()) {
            c->entry.status = res.status;
            // A streamed body is not in res.body, so a handler that counted its bytes sets
            // bodyCounted to keep this from overwriting them.
            if (!c->bodyCounted)
                c->entry.bytes = res.body.size();
        }
    });
}

LoopbackServer::~LoopbackServer() {
    Shutdown();
}

Connection *LoopbackServer::Current() {
    return t_current;
}

int LoopbackServer::Bind(const std::string &address, int port, int serverNumber,
                         std::string *error) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
        (ntohl(a.sin_addr.s_addr) >> 24) != 127) {
        *error = "not a loopback IPv4 address: " + address;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(fd, 128) != 0) {
        *error =
            "cannot listen on " + address + ":" + std::to_string(port) + ": " + strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    std::string ip;
    int bound = -1;
    // Reads the port back from the socket, because for port 0 the system has picked one. The
    // listener, and so the log, carries the real number.
    AddressOf(fd, true, ip, bound);
    m_listeners.push_back({fd, address, bound, serverNumber});
    return bound;
}

void LoopbackServer::Unbind() {
    for (const Listener &l : m_listeners)
        close(l.fd);
    m_listeners.clear();
}

void LoopbackServer::Start() {
    m_acceptThread = std::thread(&LoopbackServer::AcceptLoop, this);
}

void LoopbackServer::Shutdown() {
    // A second call, such as the destructor's after an explicit Shutdown, returns at once.
    if (m_stopping.exchange(true))
        return;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    Unbind();
    std::unique_lock<std::mutex> locker(m_lock);
    for (int fd : m_open)
        shutdown(fd, SHUT_RDWR); // wakes reads and writes; the threads close their sockets
    m_idle.wait(locker, [this] { return m_open.empty(); });
    // Reap takes m_lock itself, so holding on to it here would deadlock. The join is still needed,
    // as a thread reports its end shortly before it really exits.
    locker.unlock();
    Reap(true);
}

// Threads are moved out under the lock but joined without it, because a connection thread needs
// m_lock to finish.
void LoopbackServer::Reap(bool everything) {
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        if (everything) {
            for (auto &t : m_threads)
                ended.push_back(std::move(t.second));
            m_threads.clear();
        } else {
            for (uint64_t id : m_ended) {
                ended.push_back(std::move(m_threads[id]));
                m_threads.erase(id);
            }
        }
        m_ended.clear();
    }
    for (std::thread &t : ended)
        t.join();
}

void LoopbackServer::AcceptLoop() {
    std::vector<pollfd> waits;
    for (const Listener &l : m_listeners)
        waits.push_back({l.fd, POLLIN, 0});
    while (!m_stopping) {
        if (poll(waits.data(), waits.size(), kPollStepMs) <= 0)
            continue;
        for (size_t i = 0; i < waits.size(); ++i) {
            if (!(waits[i].revents & POLLIN))
                continue;
            const int fd = accept4(waits[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Has to run before the lock below is taken. Ended threads are thus collected when the
            // next connection arrives, or in Shutdown.
            Reap(false);
            // Held until the thread is in m_threads. A connection that ends at once must wait for
            // the lock before it adds its id to m_ended, so Reap finds every id in the map.
            std::lock_guard<std::mutex> locker(m_lock);
            if (m_stopping || m_open.size() >= kMaxConnections) {
                close(fd);
                continue;
            }
            m_open.insert(fd);
            const uint64_t id = m_nextId++;
            // std::thread copies its arguments, so the listener reference in Serve points to the
            // thread's own copy, not into m_listeners.
            m_threads.emplace(id,
                              std::thread(&LoopbackServer::Serve, this, fd, m_listeners[i], id));
        }
    }
}

void LoopbackServer::Serve(int fd, const Listener &listener, uint64_t id) {
    {
        Connection c(*this, fd);
        c.entry.server = listener.address + ":" + std::to_string(listener.port);
        c.entry.serverNumber = listener.serverNumber;
        c.entry.scheme = "http";

        bool ok = false;
        pollfd p{fd, POLLIN, 0};
        unsigned char first = 0;
        // MSG_PEEK leaves the byte in the socket, so the TLS handshake or the HTTP read still sees
        // the complete stream.
        if (poll(&p, 1, kFirstByteTimeoutMs) > 0 && recv(fd, &first, 1, MSG_PEEK) == 1)
            ok = true;
        if (ok && first == kTlsHandshakeByte && m_tls) {
            c.entry.scheme = "https";
            if (!c.Handshake(m_tls, &c.entry.error)) {
                // No request exists yet, so the loop below and its Finish are not reached; the
                // failure is logged here.
                m_log.Write(c.entry);
                ok = false;
            }
        }
        for (int left = kKeepAliveMaxRequests; ok && left > 0 && c.WaitForRequest(); --left) {
            c.ReadHead();
            t_current = &c;
            bool closed = false;
            // The second argument asks httplib to close the connection after the last request
            // allowed on it.
            const bool answered = process_request(c, left == 1, closed, [](httplib::Request &) {});
            t_current = nullptr;
            // Comes before the checks that leave the loop, so that the last or a failed exchange
            // is logged as well.
            Finish(c, listener);
            if (!answered || closed || c.m_failed)
                break;
        }
    }
    close(fd);
    std::lock_guard<std::mutex> locker(m_lock);
    m_open.erase(fd);
    m_ended.push_back(id);
    if (m_open.empty())
        m_idle.notify_all();
}

// Only what belongs to the connection (server, number, scheme) passes into the next entry.
// m_failed and m_dropped are not reset, because either way Serve ends the connection.
void LoopbackServer::Finish(Connection &c, const Listener &listener) {
    if (c.m_dropped) {
        c.entry.status = 0;
        c.entry.bytes = 0;
    }
    if (c.entryStarted)
        m_log.Write(c.entry);
    LogEntry fresh;
    fresh.server = c.entry.server;
    fresh.serverNumber = listener.serverNumber;
    fresh.scheme = c.entry.scheme;
    c.entry = fresh;
    c.entryStarted = false;
    c.bodyCounted = false;
    c.m_ownAnswer = false;
}
