// The request log: one JSON object per line, appended and flushed as each exchange ends, so that
// tests and people can follow what the service answered. Safe to use from any thread.
#pragma once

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
    int status = 0;          // 0: no answer was sent
    uint64_t bytes = 0;      // body bytes sent
    bool clientGone = false; // the client closed the connection before the answer was complete
    std::string fault;       // the configured fault that shaped the answer, if any
    std::string error;       // what went wrong on a connection without an answer
    std::string body;        // request body in hex: uploads and exam checks, so tests see bytes
};

class RequestLog {
public:
    ~RequestLog();
    bool Open(const std::string &path, std::string *error);
    void Write(const LogEntry &entry);

private:
    std::mutex m_lock;
    FILE *m_file = nullptr; // guarded by m_lock
};
