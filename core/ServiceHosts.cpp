/*
 * Chooses between the build settings and two environment variables for the service host and the
 * download host suffix. The Parse functions decide what counts as a valid override, and both the
 * getters and OverrideError rely on them. A getter that meets an invalid override falls back to
 * the build settings silently, so OverrideError has to be asked for the reason. The environment is
 * read again on every call.
 */
#include "core/ServiceHosts.h"

#include <QHostAddress>

#include "BuildSettings.h"

namespace {

constexpr int kLastPort = 65535;

// An unset variable and one holding only spaces both come out empty, which the callers take as no
// override.
QString Variable(const char *name) {
    return QString::fromLocal8Bit(qgetenv(name)).trimmed();
}

bool IsLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    else if (bare.contains(QLatin1Char(':')))
        return false; // an IPv6 address needs its brackets before the port
    // setAddress reads literal addresses and looks no names up, so "localhost" above is the only
    // name accepted.
    QHostAddress address;
    return address.setAddress(bare) && address.isLoopback();
}

bool ParsePort(const QString &text, int *port) {
    bool ok = false;
    *port = text.toInt(&ok);
    // toInt accepts a leading plus sign, so "+80" needs its own refusal; negative numbers fail the
    // range check.
    return ok && !text.startsWith(QLatin1Char('+')) && *port >= 1 && *port <= kLastPort;
}

} // namespace

bool ServiceHosts::ParseServiceHost(const QString &text, QString *error) {
    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:18080"
    // splits into "[::1]" and "18080". A position of 0 means an empty host, and -1 means no colon.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    int port = 0;
    if (colon <= 0 || !ParsePort(text.mid(colon + 1), &port)) {
        *error = QStringLiteral("%1=\"%2\" must be a loopback host and a port, such as "
                                "127.0.0.1:18080")
                     .arg(QLatin1String(kServiceHostVariable), text);
        return false;
    }
    if (!IsLoopbackHost(text.left(colon))) {
        *error = QStringLiteral("%1=\"%2\": only a loopback host (127.x.x.x, localhost, [::1]) "
                                "may replace the built-in course service")
                     .arg(QLatin1String(kServiceHostVariable), text);
        return false;
    }
    return true;
}

bool ServiceHosts::ParseDownloadPort(const QString &text, const QString &hostPrefix,
                                     QString *error) {
    int port = 0;
    if (!ParsePort(text, &port)) {
        *error = QStringLiteral("%1=\"%2\" must be a port from 1 to 65535")
                     .arg(QLatin1String(kDownloadPortVariable), text);
        return false;
    }
    // Server 0 stands for all: the prefix decides whether the hosts are loopback ones.
    if (!IsLoopbackHost(hostPrefix + QLatin1Char('0'))) {
        *error = QStringLiteral("%1 applies only to loopback download hosts; this build's are "
                                "\"%2<n>\"")
                     .arg(QLatin1String(kDownloadPortVariable), hostPrefix);
        return false;
    }
    return true;
}

// The service host is checked first, and only the first bad override is reported.
QString ServiceHosts::OverrideError() {
    QString error;
    const QString host = Variable(kServiceHostVariable);
    if (!host.isEmpty() && !ParseServiceHost(host, &error))
        return error;
    const QString port = Variable(kDownloadPortVariable);
    if (!port.isEmpty() &&
        !ParseDownloadPort(port, QString::fromUtf8(BuildSettings::kDownloadHostPrefix), &error))
        return error;
    return QString();
}

QString ServiceHosts::Service() {
    const QString host = Variable(kServiceHostVariable);
    QString error;
    if (!host.isEmpty() && ParseServiceHost(host, &error))
        return host;
    return QString::fromUtf8(BuildSettings::kServiceHost);
}

QString ServiceHosts::DownloadSuffix() {
    const QString port = Variable(kDownloadPortVariable);
    QString error;
    // The port replaces the build settings' suffix entirely and is not added to it.
    if (!port.isEmpty() &&
        ParseDownloadPort(port, QString::fromUtf8(BuildSettings::kDownloadHostPrefix), &error))
        return QLatin1Char(':') + port;
    return QString::fromUtf8(BuildSettings::kDownloadHostSuffix);
}
