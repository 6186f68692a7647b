// Where a course's media files lie on the content download servers. Both downloaders (the
// playback-time one and the download list's worker) build their addresses from these, so the
// package-and-course path has one form. Plain values, usable from any thread.
#pragma once

#include <QByteArray>
#include <QString>

class DownloadAddress {
public:
    // The package-and-course path: "<lid hex>/<cid hex>", lower case.
    static QString CoursePath(const QByteArray &lid, const QByteArray &cid);
    // The host name of download host number n: the build settings' prefix, n, then suffix.
    static QString Host(int n, const QString &suffix = DefaultSuffix());
    // The playback downloader's download base, which continues the host name after the host
    // number: the suffix, "/", the package-and-course path, "/". The media file name follows it.
    static QString PlaybackBase(const QByteArray &lid, const QByteArray &cid,
                                const QString &suffix = DefaultSuffix());
    // The download list worker's address base: "http%1://", the host of server %2, "/", the
    // package-and-course path, "/", the media file name. %1 takes the scheme's "s" or nothing,
    // %2 the server number.
    static QString QueueBase(const QByteArray &lid, const QByteArray &cid, const QString &fileName,
                             const QString &suffix = DefaultSuffix());
    static QString DefaultSuffix();
};
