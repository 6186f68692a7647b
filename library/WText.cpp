#include "library/WText.h"

#include <QUrl>


WText::WText(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite, QDir const &dir)
    : WContent(item, segment, prerequisite), m_body(Pictures(item.body, dir)),
      m_data(dir.absoluteFilePath(QStringLiteral("data"))) {}

QString WText::Pictures(QString const &html, QDir const &dir) {
    // A bare path is read as a web address, where "#" and "?" end the path; and a quote or "&"
    // would end or change the attribute it sits in. Everything but letters, digits, "-._~" and
    // "/" is percent-encoded.
    QString const folder =
        QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(
                                        dir.absoluteFilePath(QStringLiteral("data")), "/"));
    QString body = html;
    return body.replace(QStringLiteral("/img"), folder, Qt::CaseSensitive);
}

#include "moc_WText.cpp"
