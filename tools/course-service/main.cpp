// korvane-service: the local course service and content download servers, on loopback only.
// Usage: korvane-service [--die-with-parent] CONFIG.json
// Prints one JSON line with the bound addresses once it is ready; ends on SIGINT or SIGTERM.

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "ContentServer.h"
#include "CourseService.h"
#include "LoopbackServer.h"
#include "RequestLog.h"
#include "ServiceConfig.h"
#include "ServiceRules.h"
#include "TlsContext.h"
#include "UploadStore.h"

namespace {

constexpr int kPortAttempts = 20; // tries to find one free port on every download address

// Returns the exit status for main to pass on, so that locals are still destroyed on the way out.
int Fail(const std::string &error) {
    fprintf(stderr, "korvane-service: %s\n", error.c_str());
    return 2;
}

bool MakeParent(const std::string &file) {
    return QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
}

// Binds every download server to one port; with port 0, the first free port that all share.
bool BindDownloads(LoopbackServer &server, ServiceConfig &config, std::string *error) {
    // A configured port gets a single attempt, since trying the same port again would hardly help.
    for (int attempt = 0; attempt < (config.downloadPort ? 1 : kPortAttempts); ++attempt) {
        int port = config.downloadPort;
        bool ok = true;
        // With port 0 the first Bind chooses the port and the others must take the same one: if
        // the first returns 40123, the next server is asked for 40123 on its own address.
        for (int n : config.servers) {
            const int bound = server.Bind(config.DownloadAddress(n), port, n, error);
            if (bound < 0) {
                ok = false;
                break;
            }
            port = bound;
        }
        if (ok) {
            // Written back because main puts this port in the ready line.
            config.downloadPort = port;
            return true;
        }
        // Releases the addresses already bound in this round, so that the next attempt can start
        // again from port 0.
        server.Unbind();
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    const auto started = std::chrono::steady_clock::now();
    std::string configPath;
    bool dieWithParent = false;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--die-with-parent"))
            dieWithParent = true;
        else if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h") || !configPath.empty())
            return Fail("usage: korvane-service [--die-with-parent] CONFIG.json");
        else
            configPath = argv[i];
    }
    if (configPath.empty())
        return Fail("usage: korvane-service [--die-with-parent] CONFIG.json");
    // The kernel sends SIGTERM when the parent ends, which leads to the same orderly end through
    // sigwait as a signal sent by hand.
    if (dieWithParent)
        prctl(PR_SET_PDEATHSIG, SIGTERM); // a test that crashes takes its service with it

    // The signals that end the service are taken by sigwait below, never by a handler thread.
    sigset_t endSignals;
    // Blocked before any thread is started, because new threads inherit the mask. A thread that
    // left one of these signals unblocked could receive it, and its default action would end the
    // process without the shutdown below.
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // Writing to a connection that the client has closed then fails with an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    ServiceConfig config;
    ServiceRules rules;
    std::string error;
    // Not strict, so the configured rules may hold top-level keys that Apply does not know.
    if (!ServiceConfig::Load(configPath, &config, &error) ||
        !rules.Apply(config.rules, false, &error))
        return Fail(error);
    for (const std::string &dir : {config.contentDir, config.picturesDir})
        QDir().mkpath(QString::fromStdString(dir));
    MakeParent(config.log);
    MakeParent(config.database);

    // Declared before the servers that use them, so they are destroyed after them.
    RequestLog log;
    UploadStore store;
    if (!log.Open(config.log, &error) || !store.Open(config.database, &error))
        return Fail(error);

    TlsContext tls;
    // Without TLS, Create is not called and tls.Context() stays null for both servers.
    if (config.tls) {
        // The certificate has to name the service address and every download address, as clients
        // compare the address they connect to with it.
        std::vector<std::string> addresses{config.serviceAddress};
        for (int n : config.servers)
            addresses.push_back(config.DownloadAddress(n));
        if (!tls.Create(addresses, &error))
            return Fail(error);
    }
    LoopbackServer service(log, tls.Context());
    LoopbackServer downloads(log, tls.Context());
    // The -1 stands where the download listeners pass their server number.
    const int servicePort = service.Bind(config.serviceAddress, config.servicePort, -1, &error);
    if (servicePort < 0 || !BindDownloads(downloads, config, &error))
        return Fail(error);
    config.servicePort = servicePort;
    // Written before the ready line, so whoever waits for that line can read the certificate at
    // once.
    if (config.tls && !config.certificateFile.empty()) {
        MakeParent(config.certificateFile);
        std::ofstream(config.certificateFile) << tls.CertificatePem();
    }

    CourseService courseService(service, config, rules, store);
    ContentServer contentServer(downloads, config, rules);
    service.Start();
    downloads.Start();

    QJsonObject ready;
    ready["ready"] = true;
    ready["pid"] = static_cast<int>(getpid());
    ready["service"] =
        QString::fromStdString(config.serviceAddress + ":" + std::to_string(servicePort));
    ready["downloadPort"] = config.downloadPort;
    QJsonObject servers;
    for (int n : config.servers)
        servers[QString::number(n)] = QString::fromStdString(config.DownloadAddress(n) + ":" +
                                                             std::to_string(config.downloadPort));
    ready["servers"] = servers;
    ready["tls"] = config.tls;
    ready["startupMs"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    // Compact form keeps the object on one line. The flush matters because stdout is fully
    // buffered when it is a pipe, and a waiting parent would otherwise see nothing.
    printf("%s\n", QJsonDocument(ready).toJson(QJsonDocument::Compact).constData());
    fflush(stdout);

    int signalNumber = 0;
    // The main thread waits here while the handlers work; whichever of the three signals arrives
    // leads to the same shutdown and exit status 0.
    sigwait(&endSignals, &signalNumber);
    service.Shutdown();
    downloads.Shutdown();
    return 0;
}
