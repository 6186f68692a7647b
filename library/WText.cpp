#include "library/WText.h"

#include <QUrl>

#include "library/Json.h"

WText::WText(int rowNumber, QJsonObject const &item, WSegment *segment, WExam *prerequisite,
             bool enabled, QDir const &dir)
    : WContent(rowNumber, item, segment, prerequisite, enabled, Text),
      m_body(Pictures(Json::Str(item.value(QLatin1String("text"))), dir)),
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
