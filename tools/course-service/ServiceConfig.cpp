/*
 * Reads the JSON configuration in one pass: it rejects unknown keys, takes addresses and ports
 * from the build settings, lets the file override the ports, and resolves file names. Everything
 * is collected in a local object and copied to *out only at the end, so a failed Load leaves *out
 * unchanged and puts the reason in *error.
 */
#include "ServiceConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <set>

#include "BuildSettings.h"

namespace {

constexpr int kDefaultServerCount = 20; // server bits 0 to 9, two hosts each, for playback

// Splits "host:port" (the port part may be missing).
void SplitHostPort(const std::string &text, std::string *host, int *port) {
    // "localhost:8080" gives "localhost" and 8080; without a colon the port is 80.
    const size_t colon = text.rfind(':');
    *host = colon == std::string::npos ? text : text.substr(0, colon);
    *port = colon == std::string::npos ? 80 : std::atoi(text.c_str() + colon + 1);
}

// An absent key counts as success and leaves *port as it was, so the caller must set the default
// first. Fractions such as 80.5 are refused.
bool ReadPort(const QJsonObject &o, const char *key, int *port, std::string *error) {
    if (!o.contains(key))
        return true;
    const double d = o.value(key).toDouble(-1);
    if (!o.value(key).isDouble() || std::floor(d) != d || d < 0 || d > 65535)
        return *error = std::string("\"") + key + "\" must be a port number (0: any free)", false;
    *port = static_cast<int>(d);
    return true;
}

} // namespace

std::string ServiceConfig::DownloadAddress(int server) const {
    // Prefix "d", server 7 and suffix ".test" give "d7.test".
    return downloadPrefix + std::to_string(server) + downloadSuffix;
}

bool ServiceConfig::Load(const std::string &path, ServiceConfig *out, std::string *error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return *error = "cannot read " + path + ": " + file.errorString().toStdString(), false;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (!doc.isObject()) {
        *error = path + ": not a JSON object" +
                 (parse.error ? " (" + parse.errorString().toStdString() + " at offset " +
                                    std::to_string(parse.offset) + ")"
                              : std::string());
        return false;
    }
    const QJsonObject o = doc.object();
    static const std::set<QString> kKnown = {
        "servicePort", "downloadPort", "servers", "contentDir",      "picturesDir",
        "database",    "log",          "tls",     "certificateFile", "faults",
        "exams",       "upload",       "picture", "version"};
    // A misspelled key makes the load fail instead of being silently ignored.
    for (const QString &k : o.keys())
        if (!kKnown.count(k))
            return *error = path + ": unknown key \"" + k.toStdString() + "\"", false;

    ServiceConfig c;
    // These defaults must be in place before ReadPort runs, which changes them only for keys the
    // file contains.
    SplitHostPort(BuildSettings::kServiceHost, &c.serviceAddress, &c.servicePort);
    c.downloadPrefix = BuildSettings::kDownloadHostPrefix;
    SplitHostPort(BuildSettings::kDownloadHostSuffix, &c.downloadSuffix, &c.downloadPort);
    if (!ReadPort(o, "servicePort", &c.servicePort, error) ||
        !ReadPort(o, "downloadPort", &c.downloadPort, error))
        return *error = path + ": " + *error, false;

    if (o.contains("servers")) {
        if (!o.value("servers").isArray())
            return *error = path + ": \"servers\" must be an array of server numbers", false;
        for (const QJsonValue &v : o.value("servers").toArray()) {
            const double d = v.toDouble(-1);
            if (!v.isDouble() || std::floor(d) != d || d < 0 || d > 99)
                return *error = path + ": server numbers run from 0 to 99", false;
            c.servers.push_back(static_cast<int>(d));
        }
    } else {
        for (int n = 0; n < kDefaultServerCount; ++n)
            c.servers.push_back(n);
    }

    // With the file at /etc/svc/a.json and no "log" key, the log becomes /etc/svc/requests.jsonl.
    // Absolute names are kept apart from clean-up.
    const QDir base = QFileInfo(file).absoluteDir();
    auto place = [&](const char *key, const char *fallback) {
        const QString name = o.value(key).toString(fallback);
        return QDir::cleanPath(base.absoluteFilePath(name)).toStdString();
    };
    c.contentDir = place("contentDir", "content");
    c.picturesDir = place("picturesDir", "pictures");
    c.database = place("database", "uploads.db");
    c.log = place("log", "requests.jsonl");
    // Resolved only when the key is present, because an empty name would turn into the
    // configuration folder and no longer mean "none".
    if (o.contains("certificateFile"))
        c.certificateFile = place("certificateFile", "");
    if (o.contains("tls") && !o.value("tls").isBool())
        return *error = path + ": \"tls\" must be true or false", false;
    c.tls = o.value("tls").toBool(true);

    // These sections are passed on as they are, without a check of their contents. Absent ones
    // stay absent from rules.
    for (const char *key : {"faults", "exams", "upload", "picture", "version"})
        if (o.contains(key))
            c.rules[key] = o.value(key);
    *out = c;
    return true;
}
