// Test fixture for korvane-service: starts the service as a child process on free ports with a
// temporary configuration and content folder, and offers plain helpers to talk to it and to read
// its request log. Header-only so that each test program of this folder can include it.
#pragma once

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "common/TestSupport.h"

// The outcome of one request, read once it has finished.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray waitHeader; // "x-wait"
    bool hasWaitHeader = false;
    QByteArray location;
    QList<QNetworkReply::RawHeaderPair> headers;
    bool finished = false;

    // The value of a header of the answer (names compared without case), or a null array.
    QByteArray Header(const QByteArray &name) const {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

class ServiceProcess {
public:
    ServiceProcess() { QDir(m_dir.path()).mkpath("content"); }
    ~ServiceProcess() { Stop(); }

    QString Dir() const { return m_dir.path(); }
    QString ContentFile(const QString &lid, const QString &cid, const QString &name) const {
        return m_dir.path() + "/content/" + lid + "/" + cid + "/" + name;
    }
    // Writes a file of n deterministic bytes into the content folder; returns its bytes.
    QByteArray AddMedia(const QString &lid, const QString &cid, const QString &name, int n) {
        QByteArray data(n, Qt::Uninitialized);
        quint32 x = 2463534242u ^ static_cast<quint32>(n);
        for (int i = 0; i < n; ++i) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            data[i] = static_cast<char>(x);
        }
        QDir().mkpath(QFileInfo(ContentFile(lid, cid, name)).absolutePath());
        QFile f(ContentFile(lid, cid, name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return data;
    }

    // Writes the configuration (free ports unless given) and starts the service; false when it
    // did not report ready. stderr and the exit code stay readable through Process().
    bool Start(QJsonObject config = {}) {
        if (!config.contains("servicePort"))
            config["servicePort"] = 0;
        if (!config.contains("downloadPort"))
            config["downloadPort"] = 0;
        if (!config.contains("servers"))
            config["servers"] = QJsonArray{0, 1, 2, 13};
        config["certificateFile"] = "cert.pem";
        return StartWithFile(WriteConfig(QJsonDocument(config).toJson()));
    }
    QString WriteConfig(const QByteArray &text) {
        const QString path = m_dir.path() + "/config.json";
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
    bool StartWithFile(const QString &configPath) {
        m_process.reset(new QProcess);
        m_process->start(TestSupport::ToolsDir() + "/korvane-service",
                         {"--die-with-parent", configPath});
        if (!m_process->waitForStarted(TestSupport::Scaled(10000)))
            return false;
        while (!m_process->canReadLine()) {
            if (m_process->state() != QProcess::Running || !m_process->waitForReadyRead(TestSupport::Scaled(10000))) {
                m_process->waitForFinished(TestSupport::Scaled(10000));
                return false;
            }
        }
        m_ready = QJsonDocument::fromJson(m_process->readLine()).object();
        return m_ready.value("ready").toBool();
    }
    QProcess *Process() const { return m_process.get(); }
    const QJsonObject &Ready() const { return m_ready; }

    // Ends the service as a person would (SIGTERM); the exit code, or -1 when it hung or crashed.
    int Stop() {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return m_process && m_process->exitStatus() == QProcess::NormalExit
                       ? m_process->exitCode()
                       : -1;
        m_process->terminate();
        if (!m_process->waitForFinished(TestSupport::Scaled(10000))) {
            m_process->kill();
            m_process->waitForFinished();
            return -1;
        }
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }

    QUrl ServiceUrl(const QString &pathAndQuery) const {
        return QUrl("http://" + m_ready.value("service").toString() + pathAndQuery);
    }
    // The address form of the players: "<lid>/<cid>/<file>" on server N, with the given query.
    QUrl DownloadUrl(int server, const QString &path, const QString &query,
                     const QString &scheme = "http") const {
        return QUrl(scheme + "://" +
                    m_ready.value("servers").toObject().value(QString::number(server)).toString() +
                    "/" + path + "?" + query);
    }

    // The request log, one object per line.
    QList<QJsonObject> Log() const {
        QList<QJsonObject> entries;
        QFile f(m_dir.path() + "/requests.jsonl");
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    entries << QJsonDocument::fromJson(line).object();
        return entries;
    }
    // Entries whose path is the given one (the control requests are left out that way).
    QList<QJsonObject> LogFor(const QString &path) const {
        QList<QJsonObject> found;
        for (const QJsonObject &e : Log())
            if (e.value("path").toString() == path)
                found << e;
        return found;
    }

    // The records the service stored, in arrival order, as (kind, body).
    QList<QPair<int, QByteArray>> Uploads() const {
        QList<QPair<int, QByteArray>> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "service-uploads");
            db.setDatabaseName(m_dir.path() + "/uploads.db");
            if (db.open()) {
                QSqlQuery q("SELECT kind, body FROM uploads ORDER BY id", db);
                while (q.next())
                    rows << qMakePair(q.value(0).toInt(), q.value(1).toByteArray());
            }
        }
        QSqlDatabase::removeDatabase("service-uploads");
        return rows;
    }

    // Sends one request and waits for its end (at most timeoutMs, scaled).
    Fetched Fetch(QNetworkRequest request, const QByteArray &method = "GET",
                  const QByteArray &body = {}, int timeoutMs = 20000) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        if (!body.isNull())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(TestSupport::Scaled(timeoutMs), &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Fetched f;
        f.finished = reply->isFinished();
        if (!f.finished)
            reply->abort();
        f.error = reply->error();
        f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        f.body = reply->readAll();
        f.hasWaitHeader = reply->hasRawHeader("x-wait");
        f.waitHeader = reply->rawHeader("x-wait");
        f.location = reply->rawHeader("Location");
        f.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return f;
    }
    Fetched Get(const QUrl &url) { return Fetch(QNetworkRequest(url)); }

    // Replaces sections of the running service's rules; the control answer's status.
    int Control(const QByteArray &json) {
        QNetworkRequest r(ServiceUrl("/control"));
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return Fetch(r, "POST", json).status;
    }
    QJsonObject Rules() {
        return QJsonDocument::fromJson(Get(ServiceUrl("/control")).body).object();
    }

    QNetworkAccessManager &Network() { return m_network; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QJsonObject m_ready;
    QNetworkAccessManager m_network;
};
