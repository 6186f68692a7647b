// The request log: one JSON object per line, appended and flushed as each exchange ends, so that
// tests and people can follow what the service answered. Safe to use from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

// One finished exchange (or a connection that never became one, such as a refused TLS handshake).
struct LogEntry {
    std::string server;    // address:port the client reached
    std::string scheme;    // "http" or "https"
    int serverNumber = -1; // download server number, -1 for the course service
    std::string method;
    std::string path;
    std::string query;
    std::string range;       // the request's Range header, when it had one
    int status = 0;          // 0: no answer was sent
    uint64_t bytes = 0;      // body bytes sent
    bool clientGone = false; // the client closed the connection before the answer was complete
    std::string fault;       // the configured fault that shaped the answer, if any
    std::string error;       // what went wrong on a connection without an answer
    std::string body;        // request body in hex: uploads and exam checks, so tests see bytes
    uint64_t arrival = 0;    // when the request arrived, counted from 1 over all listeners; 0: none
};

class RequestLog {
public:
    ~RequestLog();
    bool Open(const std::string &path, std::string *error);
    void Write(const LogEntry &entry);
    // The next arrival number. Lines are written as exchanges end, which is not the order the
    // requests came in when one ends late (a slow thread, a stalled answer).
    uint64_t NextArrival() { return ++m_arrivals; }

private:
    std::mutex m_lock;
    std::atomic<uint64_t> m_arrivals{0};
    FILE *m_file = nullptr; // guarded by m_lock
};
