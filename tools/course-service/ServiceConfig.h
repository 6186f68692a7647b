// The service's start-up configuration, read from a JSON file: where it listens, where its files
// are, and the first answers and faults (which the control request can change later).
#pragma once

#include <string>
#include <vector>

#include <QJsonObject>

struct ServiceConfig {
    // The course service; defaults from the build settings' service host.
    std::string serviceAddress;
    int servicePort = 0;
    // Download server N listens on downloadPrefix + N + downloadSuffix, port downloadPort.
    std::string downloadPrefix;
    std::string downloadSuffix;
    int downloadPort = 0;
    std::vector<int> servers;
    // Folders and files; relative names are taken from the configuration file's folder.
    std::string contentDir;
    std::string picturesDir;
    std::string database;
    std::string log;
    bool tls = true;
    std::string certificateFile; // where to write the certificate, or empty
    // The sections "faults", "exams", "upload" and "version" (see ServiceRules).
    QJsonObject rules;

    std::string DownloadAddress(int server) const;

    static bool Load(const std::string &path, ServiceConfig *out, std::string *error);
};
