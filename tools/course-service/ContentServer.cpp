#include "ContentServer.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "LoopbackServer.h"
#include "SafePath.h"
#include "ServiceConfig.h"
#include "ServiceRules.h"

namespace {

constexpr size_t kChunkBytes =
    256 * 1024; // large writes keep a loopback transfer near memory speed
constexpr int kThrottleStepsPerSecond = 10;   // a throttled answer arrives in ten pieces a second
constexpr int64_t kCutStatusBodyBytes = 4096; // what a status answer cut short still promises

// Parses a decimal count made only of digits; false for anything else.
bool ParseCount(const std::string &text, int64_t *out) {
    if (text.empty() || text.size() > 18)
        return false;
    int64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    *out = v;
    return true;
}

void Answer(httplib::Response &res, int status, const std::string &text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain");
}

// What a Range header asks of a body of `length` bytes.
struct RangeAsk {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    int64_t first = 0, last = -1; // Part: the bytes first to last, both included
};

// Reads a Range header the way a content server does: one range of bytes, "N-", "N-M" or the
// suffix "-K". Anything else it cannot serve as one part (another unit, several ranges, a
// malformed or inverted range) is ignored and the whole body sent, which HTTP allows; a range
// that starts beyond the body cannot be satisfied.
RangeAsk ReadRange(const std::string &header, int64_t length) {
    RangeAsk ask;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < header.size() && (header[i] == ' ' || header[i] == '\t'))
            ++i;
    };
    auto number = [&](int64_t *out) {
        const size_t from = i;
        while (i < header.size() && header[i] >= '0' && header[i] <= '9')
            ++i;
        return ParseCount(header.substr(from, i - from), out);
    };
    skipSpace();
    static const std::string kUnit = "bytes";
    if (header.size() - i < kUnit.size() + 1 ||
        strncasecmp(header.c_str() + i, kUnit.c_str(), kUnit.size()) != 0)
        return ask;
    i += kUnit.size();
    skipSpace();
    if (i >= header.size() || header[i++] != '=')
        return ask;
    skipSpace();
    int64_t first = -1, last = -1;
    const bool hasFirst = number(&first);
    if (i >= header.size() || header[i++] != '-')
        return ask;
    const bool hasLast = number(&last);
    skipSpace();
    if (i != header.size() || (!hasFirst && !hasLast) || (hasFirst && hasLast && last < first))
        return ask;
    if (!hasFirst) { // the last `last` bytes
        if (last == 0 || length == 0)
            return {RangeAsk::Unsatisfiable};
        return {RangeAsk::Part, std::max<int64_t>(0, length - last), length - 1};
    }
    if (first >= length)
        return {RangeAsk::Unsatisfiable};
    return {RangeAsk::Part, first, hasLast ? std::min(last, length - 1) : length - 1};
}

// One body being sent: the file from where it starts (or filler when there is no file), and
// the fault that shapes its delivery.
struct Delivery {
    int fd = -1;
    int64_t start = 0;
    DownloadFault fault;
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    std::vector<char> buffer = std::vector<char>(kChunkBytes);
    ~Delivery() {
        if (fd >= 0)
            close(fd);
    }
};

// Sends the next piece of the body; false ends the answer short (the connection then closes).
bool SendPiece(Connection &c, Delivery &d, int64_t sent, int64_t left) {
    const DownloadFault &f = d.fault;
    int64_t chunk = std::min<int64_t>(left, kChunkBytes);
    if (f.closeAfterBytes >= 0) {
        if (sent >= f.closeAfterBytes)
            return false;
        chunk = std::min(chunk, f.closeAfterBytes - sent);
    }
    if (f.stallAfterBytes >= 0) {
        if (sent >= f.stallAfterBytes) {
            c.Wait(std::numeric_limits<int64_t>::max()); // until the client or the service ends
            c.entry.clientGone = c.PeerGone();
            return false;
        }
        chunk = std::min(chunk, f.stallAfterBytes - sent);
    }
    if (f.throttleBps > 0) {
        chunk = std::min(chunk, std::max<int64_t>(1, f.throttleBps / kThrottleStepsPerSecond));
        const int64_t dueMs = sent * 1000 / f.throttleBps;
        const int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - d.begun)
                                      .count();
        if (dueMs > elapsedMs && !c.Wait(dueMs - elapsedMs)) {
            c.entry.clientGone = c.PeerGone();
            return false;
        }
    }
    if (d.fd < 0)
        std::fill(d.buffer.begin(), d.buffer.begin() + chunk, '.');
    const ssize_t n =
        d.fd < 0 ? chunk : pread(d.fd, d.buffer.data(), static_cast<size_t>(chunk), d.start + sent);
    if (n <= 0)
        return false; // the file shrank or broke under us: end the answer short
    if (c.write(d.buffer.data(), static_cast<size_t>(n)) != n)
        return false; // write() has marked the client as gone
    c.entry.bytes += static_cast<uint64_t>(n);
    return true;
}

// Writes the head and the body itself, shaped by the delivery's fault; a body cut short closes
// the connection. HEAD asks for the head only.
void Stream(Connection &c, Delivery &d, const httplib::Request &req, httplib::Response &res,
            int status, const char *type, int64_t length, const std::string &extraHeaders) {
    c.bodyCounted = true;
    res.status = status; // what the log shows; the answer itself is written here
    d.begun = std::chrono::steady_clock::now();
    bool complete = c.SendHead(status, type, static_cast<uint64_t>(length), extraHeaders);
    const bool headOnly = req.method == "HEAD";
    for (int64_t sent = 0; complete && !headOnly && sent < length;
         sent = static_cast<int64_t>(c.entry.bytes))
        complete = SendPiece(c, d, sent, length - sent);
    c.EndOwnAnswer(complete);
}

} // namespace

ContentServer::ContentServer(LoopbackServer &server, const ServiceConfig &config,
                             ServiceRules &rules)
    : m_config(config), m_rules(rules) {
    server.Get(R"(/([^/]*)/([^/]*)/([^/]*))",
               [this](const httplib::Request &req, httplib::Response &res) { Get(req, res); });
    server.set_payload_max_length(64 * 1024); // downloads carry no body
}

void ContentServer::Get(const httplib::Request &req, httplib::Response &res) {
    Connection *c = LoopbackServer::Current();
    const std::string lid = req.matches[1], cid = req.matches[2], name = req.matches[3];
    if (!SafePath::IsPlainName(lid) || !SafePath::IsPlainName(cid) || !SafePath::IsPlainName(name))
        return Answer(res, 403, "refused: names must be plain file names");
    const bool hasRange = req.has_header(Connection::kRangeHeader);
    if (hasRange)
        c->entry.range = req.get_header_value(Connection::kRangeHeader);

    int64_t offset = 0;
    if (req.has_param("bytes") && !ParseCount(req.get_param_value("bytes"), &offset))
        return Answer(res, 400, "bytes must be a decimal byte offset");
    int64_t attempt = -1;
    if (req.has_param("r") && !ParseCount(req.get_param_value("r"), &attempt))
        attempt = -1;

    const std::optional<DownloadFault> fault = m_rules.TakeDownloadFault(
        c->entry.serverNumber, name, static_cast<int>(attempt), c->Tls() ? "https" : "http");
    Delivery delivery;
    if (fault) {
        delivery.fault = *fault;
        c->entry.fault = fault->Describe();
        if (fault->delayMs > 0 && !c->Wait(fault->delayMs)) {
            c->entry.clientGone = c->PeerGone();
            return c->Drop();
        }
        if (fault->status) {
            std::string location;
            if (fault->redirectTo >= 0)
                location = "http://" + m_config.DownloadAddress(fault->redirectTo) + ":" +
                           std::to_string(m_config.downloadPort) + req.target;
            if (fault->closeAfterBytes < 0 && fault->stallAfterBytes < 0) {
                if (!location.empty())
                    res.set_header("Location", location);
                return Answer(res, fault->status, "status " + std::to_string(fault->status));
            }
            // The status, then a transfer that breaks (a redirect the queue worker follows).
            return Stream(*c, delivery, req, res, fault->status, "text/plain",
                          std::max(fault->closeAfterBytes, fault->stallAfterBytes) +
                              kCutStatusBodyBytes,
                          location.empty() ? std::string() : "Location: " + location + "\r\n");
        }
    }

    std::string path;
    bool missing = false;
    if (!SafePath::Resolve(m_config.contentDir, {lid, cid, name}, &path, &missing))
        return missing ? Answer(res, 404, "no such file") : Answer(res, 403, "refused");
    delivery.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (delivery.fd < 0 || fstat(delivery.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Answer(res, 404, "no such file");
    // A server (or a cache before it) that drops the query answers with the whole file.
    if (fault && fault->ignoreBytes)
        offset = 0;
    if (offset > st.st_size)
        return Answer(res, 416, "bytes lies beyond the end of the file");

    // The query picks the body (the file from `bytes` on); a Range header asks for a part of
    // that body, as of any other. Without validators of our own, an If-Range never matches, so
    // it gets the whole body. A server that ignores offsets ignores both forms.
    const int64_t length = st.st_size - offset;
    RangeAsk ask;
    if (hasRange && !req.has_header("If-Range") && !(fault && fault->ignoreBytes))
        ask = ReadRange(c->entry.range, length);
    if (ask.kind == RangeAsk::Unsatisfiable) {
        res.set_header("Content-Range", "bytes */" + std::to_string(length));
        return Answer(res, 416, "the range lies beyond the end of the file");
    }
    const std::string ranges =
        fault && fault->ignoreBytes ? std::string() : std::string("Accept-Ranges: bytes\r\n");
    if (ask.kind == RangeAsk::Whole) {
        delivery.start = offset;
        return Stream(*c, delivery, req, res, 200, "application/octet-stream", length, ranges);
    }
    delivery.start = offset + ask.first;
    Stream(*c, delivery, req, res, 206, "application/octet-stream", ask.last - ask.first + 1,
           ranges + "Content-Range: bytes " + std::to_string(ask.first) + "-" +
               std::to_string(ask.last) + "/" + std::to_string(length) + "\r\n");
}
