#include "library/WText.h"

#include "library/Json.h"

WText::WText(int rowNumber, QJsonObject const &item, WSegment *segment, WExam *prerequisite,
             bool enabled, QDir const &dir)
    : WContent(rowNumber, item, segment, prerequisite, enabled, Text),
      m_body(Pictures(Json::Str(item.value(QLatin1String("text"))), dir)),
      m_data(dir.absoluteFilePath(QStringLiteral("data"))) {}

QString WText::Pictures(QString const &html, QDir const &dir) {
    QString body = html;
    return body.replace(QStringLiteral("/img"), dir.absoluteFilePath(QStringLiteral("data")),
                        Qt::CaseSensitive);
}

#include "moc_WText.cpp"
