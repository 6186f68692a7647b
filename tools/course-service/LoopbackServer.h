// An HTTP server on loopback listeners that accepts its own connections and tells TLS from plain
// HTTP by the first byte, so one address and port answers both "http" and "https" the way the
// download hosts are addressed. Routing and HTTP parsing are cpp-httplib's; every connection runs
// on a thread of its own (one more thread accepts for all listeners), and handlers reach that
// connection through Current().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <openssl/ssl.h>

#include "RequestLog.h"

class LoopbackServer;

// One accepted connection; also the stream that httplib reads requests from and writes answers to.
class Connection : public httplib::Stream {
public:
    Connection(LoopbackServer &server, int fd);
    ~Connection() override;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    int socket() const override { return m_fd; }

    // The name under which handlers find a request's Range header. httplib answers a Range it
    // cannot read with 416 before any handler or the log sees the request, and cuts every answer
    // to the ranges it read; the content servers answer Range themselves, as a content server does.
    static constexpr const char *kRangeHeader = "X-Loopback-Range";

    bool Tls() const { return m_ssl != nullptr; }
    // True when the peer has closed its side or the connection broke.
    bool PeerGone() const;
    // Waits up to ms milliseconds; false (early) when the peer went away or the service stops.
    bool Wait(int64_t ms) const;
    // Closes the connection without an answer.
    void Drop();
    // For answers whose body the handler streams itself (httplib's streaming needs its own
    // accept loop): writes the status line and headers now; whatever httplib writes for this
    // request afterwards is discarded. EndOwnAnswer(false) closes a connection whose body was cut.
    // extraHeaders: whole header lines, each ending in CR LF.
    bool SendHead(int status, const std::string &contentType, uint64_t contentLength,
                  const std::string &extraHeaders = std::string());
    void EndOwnAnswer(bool complete);

    // The exchange being answered, filled in by the handlers and logged when it ends.
    LogEntry entry;
    bool entryStarted = false;
    bool bodyCounted = false; // a content provider counted entry.bytes itself

private:
    friend class LoopbackServer;
    bool Handshake(SSL_CTX *ctx, std::string *error);
    bool WaitForRequest();
    // Reads the next request's head whole into the read-ahead buffer and renames its Range
    // header to kRangeHeader.
    void ReadHead();
    ssize_t Receive(char *ptr, size_t size);
    bool Buffered() const;

    LoopbackServer &m_server;
    int m_fd;
    SSL *m_ssl = nullptr;
    bool m_failed = false;      // a write failed or the connection was dropped
    bool m_dropped = false;     // closed on purpose without an answer
    bool m_ownAnswer = false;   // the handler answered itself; httplib's answer is discarded
    std::vector<char> m_buffer; // read ahead, so httplib's byte-wise line reads stay cheap
    size_t m_bufferPos = 0;
};

class LoopbackServer : public httplib::Server {
public:
    // tls: when set, connections opening with a TLS handshake are served over TLS.
    LoopbackServer(RequestLog &log, SSL_CTX *tls);
    ~LoopbackServer() override;

    // Listens on a loopback IPv4 address; port 0 takes any free one. Returns the bound port, or
    // -1 with the reason in error. serverNumber is logged with each exchange (-1: none).
    int Bind(const std::string &address, int port, int serverNumber, std::string *error);
    // Closes every listener bound so far (before Start, to retry with other ports).
    void Unbind();
    void Start();
    // Stops accepting, breaks open connections and waits for their threads.
    void Shutdown();
    bool Stopping() const { return m_stopping.load(); }

    // The connection whose request the calling handler thread answers, or nullptr.
    static Connection *Current();

private:
    struct Listener {
        int fd;
        std::string address;
        int port;
        int serverNumber;
    };
    void AcceptLoop();
    void Serve(int fd, const Listener &listener, uint64_t id);
    // Joins the threads of connections that have ended (all of them with everything).
    void Reap(bool everything);
    void Finish(Connection &c, const Listener &listener);

    static constexpr int kMaxConnections = 512; // far above the benchmarks' 50 at once

    RequestLog &m_log;
    SSL_CTX *m_tls;
    std::vector<Listener> m_listeners;
    std::thread m_acceptThread; // one for every listener of this server
    std::atomic<bool> m_stopping{false};

    std::mutex m_lock;
    std::condition_variable m_idle;
    // guarded by m_lock
    std::set<int> m_open; // sockets of live connections
    // Connection threads are joined, never detached, so that none still runs its thread-exit
    // clean-up (OpenSSL's, for one) when the process ends.
    std::map<uint64_t, std::thread> m_threads;
    std::vector<uint64_t> m_ended;
    uint64_t m_nextId = 0;
};
