// Where the player finds the course service and the content download servers: the build
// settings, unless the environment moves both to other loopback ports for one run (a local
// service that took free ports, as the end-to-end test starts it). Plain values, any thread.
#pragma once

#include <QString>

class ServiceHosts {
public:
    // The run's overrides; unset or empty means the build settings hold.
    static constexpr const char *kServiceHostVariable = "KORVANE_SERVICE_HOST";
    static constexpr const char *kDownloadPortVariable = "KORVANE_DOWNLOAD_PORT";

    // "host:port" of the course service.
    static QString Service();
    // What follows a download server's number in its host name (the build settings' suffix,
    // or ":port" under the override).
    static QString DownloadSuffix();
    // Empty when the overrides are unset or sound, otherwise a sentence naming the bad one. The
    // player refuses to start with it rather than talk to a host nobody meant.
    static QString OverrideError();

    // The checks behind the overrides, for the given texts. A service host is a loopback
    // address ("127.x.x.x", "localhost" or "[::1]") with a port from 1 to 65535.
    static bool ParseServiceHost(const QString &text, QString *error);
    // A port from 1 to 65535 for download hosts that the build settings place on loopback.
    static bool ParseDownloadPort(const QString &text, const QString &hostPrefix, QString *error);
};
