/*
 * Builds download addresses as plain text from the ids, the build settings' host prefix and a
 * suffix that ServiceHosts picks, without contacting any server.
 */
#include "core/DownloadAddress.h"

#include "core/ServiceHosts.h"

#include "BuildSettings.h"

QString DownloadAddress::CoursePath(const QByteArray &lid, const QByteArray &cid) {
    return QString::fromLatin1(lid.toHex()) + QLatin1Char('/') + QString::fromLatin1(cid.toHex());
}

QString DownloadAddress::Host(int n, const QString &suffix) {
    return QString::fromUtf8(BuildSettings::kDownloadHostPrefix) + QString::number(n) + suffix;
}

QString DownloadAddress::PlaybackBase(const QByteArray &lid, const QByteArray &cid,
                                      const QString &suffix) {
    return suffix + QLatin1Char('/') + CoursePath(lid, cid) + QLatin1Char('/');
}

// The parts are joined with + and not with arg, so %1 and %2 stay in the result for the caller to
// fill in for each attempt.
QString DownloadAddress::QueueBase(const QByteArray &lid, const QByteArray &cid,
                                   const QString &fileName, const QString &suffix) {
    return QStringLiteral("http%1://") + QString::fromUtf8(BuildSettings::kDownloadHostPrefix) +
           QStringLiteral("%2") + PlaybackBase(lid, cid, suffix) + fileName;
}

QString DownloadAddress::DefaultSuffix() {
    return ServiceHosts::DownloadSuffix();
}
