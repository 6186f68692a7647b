// Benchmark of korvane-service on loopback: how fast one 100 MB file arrives through curl and
// through QNetworkAccessManager (what the player uses), next to curl reading the same file from
// disk, and whether 50 downloads at once all arrive whole. Prints a small table.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "../common/BenchFiles.h"

namespace {

// Writes two media files into a temporary content folder, starts korvane-service on it as a child
// process and takes the download port from the JSON line the service prints once ready. One at a
// time, curl and Qt then fetch the big file, a detected failure counting as 0 MB/s. After that,
// fifty threads fetch the small file through RawGet, which compares length and Fnv hash with the
// copy on disk. The files and the ready line must come first, since the URLs need both. Once the
// service is up, the exit status depends on the concurrent part alone.
constexpr qint64 kBigBytes = 100LL * 1000 * 1000;
constexpr qint64 kSmallBytes = 10LL * 1000 * 1000;
constexpr int kRuns = 5;
constexpr int kConcurrent = 50;
constexpr int kSocketTimeoutSeconds = 60; // bounds the concurrent run if something hangs

// Passing the previous result as h continues the hash, so "ab" followed by "cd" gives the same
// value as "abcd" at once. RawGet relies on this because recv cuts the body at arbitrary places.
// Its starting value must equal the default here, or no body would match.
quint64 Fnv(const char *data, qint64 n, quint64 h = 1469598103934665603ull) {
    for (qint64 i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return h;
}

using BenchFiles::MakeFile;

// Takes a copy, so the caller's samples keep their order. Five values give the third smallest; v
// must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// curl's own measure of one download, in MB/s.
double Curl(const QString &url) {
    QProcess p;
    // The body goes to /dev/null, which leaves stdout to the two numbers: "250000000 100000000"
    // becomes 250 MB/s.
    p.start("curl", {"-s", "-o", "/dev/null", "-w", "%{speed_download} %{size_download}", url});
    p.waitForFinished(120000);
    const QList<QByteArray> parts = p.readAllStandardOutput().split(' ');
    // If curl could not start, the output is empty and splits into one part, so this returns 0.
    if (parts.size() != 2 || parts[1].toLongLong() == 0)
        return 0;
    return parts[0].toDouble() / 1e6;
}

double ViaQt(QNetworkAccessManager &nam, const QUrl &url, qint64 expected) {
    const double seconds = BenchFiles::QtGet(nam, url, expected);
    // QtGet reports failure as 0 seconds, which must not reach the division. 100 000 000 bytes in
    // 0.5 s give 200 MB/s.
    return seconds > 0 ? expected / seconds / 1e6 : 0;
}

// One plain GET on its own socket; true when the whole body arrived with the expected hash.
bool RawGet(const std::string &address, int port, const std::string &target, qint64 expected,
            quint64 hash) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The limit applies to each recv, not to the whole download. A timed-out recv returns -1,
    // which ends the loop below, and the length check then fails.
    timeval tv{kSocketTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return close(fd), false;
    // "Connection: close" lets the end of the stream mark the end of the body; the loop reads
    // until then and never looks at a Content-Length.
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: " + address + "\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::vector<char> buf(1 << 18);
    std::string head;
    qint64 body = 0;
    quint64 h = 1469598103934665603ull;
    bool inBody = false;
    for (ssize_t n; (n = recv(fd, buf.data(), buf.size(), 0)) > 0;) {
        const char *p = buf.data();
        if (!inBody) {
            // The headers may arrive in pieces, so they are gathered until the blank line is
            // found.
            head.append(p, static_cast<size_t>(n));
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            inBody = true;
            // The read that completes the headers may already hold body bytes. With 300 bytes of
            // headers in a first read of 1000, end is 296 and rest holds 700 bytes.
            const std::string rest = head.substr(end + 4);
            h = Fnv(rest.data(), static_cast<qint64>(rest.size()), h);
            body += static_cast<qint64>(rest.size());
            continue;
        }
        h = Fnv(p, n, h);
        body += n;
    }
    close(fd);
    // rfind with position 0 matches only at the start of the response.
    return head.rfind("HTTP/1.1 200", 0) == 0 && body == expected && h == hash;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString lid = "0a0b0c0d0e0f101112131415", cid = "a0a1a2a3a4a5a6a7a8a9aaab";
    const QString big = dir.path() + "/content/" + lid + "/" + cid + "/big.lumo";
    const QString small = dir.path() + "/content/" + lid + "/" + cid + "/small.lumo";
    MakeFile(big, kBigBytes);
    MakeFile(small, kSmallBytes);
    QFile smallFile(small);
    smallFile.open(QIODevice::ReadOnly);
    const QByteArray smallData = smallFile.readAll();
    const quint64 smallHash = Fnv(smallData.constData(), smallData.size());

    QFile config(dir.path() + "/config.json");
    config.open(QIODevice::WriteOnly);
    config.write(R"({"servicePort":0,"downloadPort":0,"servers":[0,1,2,3,4]})");
    config.close();

    QProcess service;
    QElapsedTimer startup;
    startup.start();
    service.start(KORVANE_BIN_DIR "/korvane-service", {"--die-with-parent", config.fileName()});
    // A readable chunk may be less than a line, hence the loop. It also ends when 10 s pass
    // without output or the service exits; the line then parses to an empty object and "ready" is
    // false.
    while (!service.canReadLine() && service.waitForReadyRead(10000)) {
    }
    const double startupMs = startup.nsecsElapsed() / 1e6;
    const QJsonObject ready = QJsonDocument::fromJson(service.readLine()).object();
    if (!ready.value("ready").toBool()) {
        fprintf(stderr, "korvane-service did not start: %s\n",
                service.readAllStandardError().constData());
        return 1;
    }
    const int port = ready.value("downloadPort").toInt();
    const QString base = "http://127.0.0.10:" + QString::number(port) + "/" + lid + "/" + cid + "/";
    const QString query = "?bytes=0&r=0&f=3&v=33";

    std::vector<double> curlDisk, curlHttp, qtHttp;
    QNetworkAccessManager nam;
    for (int i = 0; i < kRuns; ++i) {
        curlDisk.push_back(Curl(QUrl::fromLocalFile(big).toString()));
        curlHttp.push_back(Curl(base + "big.lumo" + query));
        qtHttp.push_back(ViaQt(nam, QUrl(base + "big.lumo" + query), kBigBytes));
    }

    std::atomic<int> whole{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < kConcurrent; ++i)
        threads.emplace_back([&, i] {
            // The digit completes the last part of the address: i = 7 gives 127.0.0.12. The fifty
            // threads spread over .10 to .14, ten on each.
            const std::string address = "127.0.0.1" + std::to_string(i % 5);
            if (RawGet(address, port, ("/" + lid + "/" + cid + "/small.lumo" + query).toStdString(),
                       kSmallBytes, smallHash))
                ++whole;
        });
    // The threads hold references to locals of main, and both the clock and the count are final
    // only after the last join.
    for (std::thread &th : threads)
        th.join();
    const double concurrentSeconds = t.nsecsElapsed() / 1e9;

    printf("korvane-service benchmark (loopback, median of %d runs, MB = 10^6 bytes)\n", kRuns);
    printf("  start-up to ready line           %8.1f ms (service's own count %.1f ms)\n", startupMs,
           ready.value("startupMs").toDouble());
    printf("  100 MB, curl from disk (file://) %8.0f MB/s\n", Median(curlDisk));
    printf("  100 MB, curl over HTTP           %8.0f MB/s\n", Median(curlHttp));
    printf("  100 MB, QNetworkAccessManager    %8.0f MB/s\n", Median(qtHttp));
    printf("  %d x 10 MB at once               %d whole, %.2f s, %.0f MB/s in all\n", kConcurrent,
           whole.load(), concurrentSeconds, kConcurrent * kSmallBytes / concurrentSeconds / 1e6);
    // Stopped before dir goes out of scope and removes the folder being served.
    service.terminate();
    service.waitForFinished(10000);
    return whole == kConcurrent ? 0 : 1;
}
