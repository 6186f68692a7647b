/*
 * Builds the course service's URLs and binary request bodies, sends them and reduces each reply to
 * a few plain values. An exchange runs from Request, which sets up TLS, through the network
 * manager to OnFinished, whose callback judges the reply with ErrorOf before passing anything on.
 * The static helpers hold the wire format and touch no member, so they work without a network.
 * Callbacks arrive later, from the event loop.
 */
#include "app/Service.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {
QByteArray const kOctetStream = QByteArrayLiteral("application/octet-stream");
QByteArray const kWaitHeader = QByteArrayLiteral("x-wait");
constexpr int kFirstClientError = 400;
constexpr int kFirstServerError = 500;

// Surrounding white space is allowed: " 30 " gives 30. Empty text, "abc" and a number too large
// for int give 0, so callers cannot tell these from a real 0.
int Number(QByteArray const &text) {
    bool ok = false;
    int const value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}
} // namespace

Service::Service(QNetworkAccessManager *network, QString api)
    : m_network(network), m_api(std::move(api)) {}

QUrl Service::WithPath(QString const &path) const {
    QString url = m_api;
    int const query = url.indexOf(QLatin1Char('?'));
    url.insert(query < 0 ? url.size() : query, path);
    return QUrl(url);
}

QUrl Service::UploadUrl() const {
    return QUrl(m_api);
}

QUrl Service::VersionUrl() const {
    return WithPath(QStringLiteral("player/"));
}

QUrl Service::PictureUrl(QString const &name) const {
    return WithPath(QStringLiteral("img/") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

// The codes are negative, so subtracting raises the byte: kViewRecord gives 109 + 1 = 110 and
// kExamAnswers gives 111. The identifiers follow with no separator or length.
QByteArray Service::RecordHeader(int code, QByteArray const &lid, QByteArray const &cid) {
    return QByteArray(1, char(kRecordBase - code)) + kFormat + lid + cid;
}

QByteArray Service::ExamCheckBody(QByteArray const &lid, QByteArray const &examId) {
    return QByteArray(1, kExamCheckKind) + kFormat + lid + examId;
}

// "33-35" gives 33 and 35. "33" and "1-2-3" return false and leave both outputs as they were.
bool Service::ParseVersion(QByteArray const &body, int *required, int *newest) {
    QList<QByteArray> const parts = body.split('-');
    if (parts.size() != 2)
        return false;
    *required = Number(parts[0]);
    *newest = Number(parts[1]);
    return true;
}

int Service::WaitSeconds(QByteArray const &header) {
    return Number(header);
}

// Qt's own error comes first because it is the more exact one. A reply without an HTTP status
// reads as 0 and so ends as ProtocolFailure, like an unfollowed 302.
int Service::ErrorOf(QNetworkReply *reply) {
    if (reply->error() != QNetworkReply::NoError)
        return reply->error();
    // Qt reports 4xx and 5xx itself; a redirect that was not followed is no answer either.
    int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= kFirstServerError)
        return QNetworkReply::UnknownServerError;
    if (status >= kFirstClientError)
        return QNetworkReply::UnknownContentError;
    if (status < 200 || status > 299)
        return QNetworkReply::ProtocolFailure;
    return QNetworkReply::NoError;
}

QNetworkRequest Service::Request(QUrl const &url) const {
    QNetworkRequest request(url);
    // Certificate errors are never ignored: such a reply fails like any network failure.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    return request;
}

// Passing this as the context object drops the connection when the service is destroyed. The
// manager deletes the reply after it finishes, so done must read what it needs at once and not
// keep the pointer.
void Service::OnFinished(QNetworkReply *reply, std::function<void(QNetworkReply *)> done) {
    connect(reply, &QNetworkReply::finished, this,
            [reply, done = std::move(done)] { done(reply); });
}

void Service::PostRecord(QByteArray const &body, std::function<void(bool)> done) {
    QNetworkRequest request = Request(UploadUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, kOctetStream);
    OnFinished(m_network->post(request, body),
               [done = std::move(done)](QNetworkReply *reply) { done(ErrorOf(reply) == 0); });
}

void Service::CheckVersion(std::function<void(bool, QByteArray const &)> done) {
    OnFinished(m_network->get(Request(VersionUrl())),
               [done = std::move(done)](QNetworkReply *reply) {
                   bool const ok = ErrorOf(reply) == 0;
                   // A failed reply gives an empty body, so the text of an error page is never
                   // taken for a version.
                   done(ok, ok ? reply->readAll() : QByteArray());
               });
}

void Service::FetchPicture(QString const &name,
                           std::function<void(bool, QByteArray const &)> done) {
    OnFinished(m_network->get(Request(PictureUrl(name))),
               [done = std::move(done)](QNetworkReply *reply) {
                   bool const ok = ErrorOf(reply) == 0;
                   done(ok, ok ? reply->readAll() : QByteArray());
               });
}

void Service::CheckExam(QByteArray const &lid, QByteArray const &examId,
                        std::function<void(int, int)> done) {
    QNetworkRequest request = Request(UploadUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, kOctetStream);
    OnFinished(m_network->post(request, ExamCheckBody(lid, examId)),
               [done = std::move(done)](QNetworkReply *reply) {
                   // The wait is passed on even when the exchange failed, so the callback has to
                   // check the error first.
                   done(ErrorOf(reply), WaitSeconds(reply->rawHeader(kWaitHeader)));
               });
}
