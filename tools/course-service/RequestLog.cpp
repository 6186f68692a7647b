/*
 * Turns each entry into one compact JSON line and appends it to the file that Open opened. The
 * line is built before the lock is taken, so threads wait for each other only during the write.
 * Until Open has succeeded, Write discards its entries.
 */
#include "RequestLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

RequestLog::~RequestLog() {
    if (m_file)
        fclose(m_file);
}

bool RequestLog::Open(const std::string &path, std::string *error) {
    // Append mode keeps the lines of earlier runs.
    m_file = fopen(path.c_str(), "a");
    if (!m_file) {
        *error = "cannot open the request log " + path + ": " + strerror(errno);
        return false;
    }
    return true;
}

void RequestLog::Write(const LogEntry &e) {
    QJsonObject o;
    o["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    o["server"] = QString::fromStdString(e.server);
    o["scheme"] = QString::fromStdString(e.scheme);
    if (e.serverNumber >= 0)
        o["serverNumber"] = e.serverNumber;
    o["method"] = QString::fromStdString(e.method);
    o["path"] = QString::fromStdString(e.path);
    o["query"] = QString::fromStdString(e.query);
    if (!e.range.empty())
        o["range"] = QString::fromStdString(e.range);
    o["status"] = e.status;
    // JSON numbers are doubles here, exact for counts up to 2^53.
    o["bytes"] = static_cast<double>(e.bytes);
    o["clientGone"] = e.clientGone;
    if (!e.fault.empty())
        o["fault"] = QString::fromStdString(e.fault);
    if (!e.error.empty())
        o["error"] = QString::fromStdString(e.error);
    if (!e.body.empty())
        o["body"] = QString::fromStdString(e.body);
    if (e.arrival)
        o["arrival"] = static_cast<double>(e.arrival);
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_file)
        return;
    // Line and newline go out in one call under the lock, so lines from different threads do not
    // mix.
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_file);
    fflush(m_file);
}
