// The course service's four exchanges (upload record, version check, course picture, exam
// check) on the main window's network manager. Each request ends in one callback; a failed
// exchange (network or TLS error, or an HTTP status outside 2xx) never reads as a success.
// GUI thread.
#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

class Service : public QObject {
public:
    // Record codes of the upload records; the record kind byte is 109 - code.
    static constexpr int kViewRecord = -1;
    static constexpr int kExamAnswers = -2;
    static constexpr int kRecordBase = 109;
    static constexpr char kFormat = 2;
    static constexpr char kExamCheckKind = 0x32;

    // api: the request URL template with its one "?" ("https://host/?p=2&v=33&u=...").
    // Replies are deleted by the network manager, which must be set to do so.
    Service(QNetworkAccessManager *network, QString api);

    QUrl UploadUrl() const;
    QUrl VersionUrl() const;
    // The picture's name is sent as one path segment, percent-encoded, so a name from a course
    // document cannot reach another address of the service.
    QUrl PictureUrl(QString const &name) const;

    // The front of an upload record: kind, format, package and course identifiers.
    static QByteArray RecordHeader(int code, QByteArray const &lid, QByteArray const &cid);
    static QByteArray ExamCheckBody(QByteArray const &lid, QByteArray const &examId);
    // The version answer "<required>-<newest>": false unless it has exactly two parts; a part
    // that is not a number counts as 0.
    static bool ParseVersion(QByteArray const &body, int *required, int *newest);
    // The "x-wait" header in seconds; 0 when absent or not a number.
    static int WaitSeconds(QByteArray const &header);
    // The error of a finished reply: Qt's own, or one made for a status outside 2xx; 0 for none.
    static int ErrorOf(QNetworkReply *reply);

    // accepted: the service answered the post without error.
    void PostRecord(QByteArray const &body, std::function<void(bool accepted)> done);
    void CheckVersion(std::function<void(bool ok, QByteArray const &body)> done);
    void FetchPicture(QString const &name,
                      std::function<void(bool ok, QByteArray const &body)> done);
    // error: ErrorOf the reply (0 for none); wait: the "x-wait" seconds.
    void CheckExam(QByteArray const &lid, QByteArray const &examId,
                   std::function<void(int error, int wait)> done);

private:
    QUrl WithPath(QString const &path) const;
    QNetworkRequest Request(QUrl const &url) const;
    // Calls done once the reply finished, unless this object is gone by then.
    void OnFinished(QNetworkReply *reply, std::function<void(QNetworkReply *)> done);

    QNetworkAccessManager *m_network;
    QString m_api;
};
