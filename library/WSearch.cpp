/*
 * Prepares HTML descriptions for display. HasText tells callers whether a label is worth making;
 * MakeDesc builds the label and places the lead through InFirstBlock.
 */
#include "library/WSearch.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include "player/WPane.h"

namespace {
QString const kLinkColour = QStringLiteral("#00F");
} // namespace

bool WSearch::HasText(QString const &html) {
    static QRegularExpression const spaces(QStringLiteral("\\s"));
    if (html.isEmpty())
        return false;
    return !QTextDocumentFragment::fromHtml(html).toPlainText().remove(spaces).isEmpty();
}

QString WSearch::InFirstBlock(QString const &lead, QString const &html) {
    // Opening tags of blocks at the very start, nested ones included ("<ul><li>").
    static QRegularExpression const opening(
        QStringLiteral("^\\s*(?:<(?:p|div|h[1-6]|blockquote|pre|center|ul|ol|li|dl|dt|dd|table|"
                       "thead|tbody|tr|td|th)\\b[^>]*>\\s*)+"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch const match = opening.match(html);
    if (!match.hasMatch())
        return lead + html;
    // With lead "1. ", "<ul><li>One" becomes "<ul><li>1. One"; html that opens with no block tag
    // gets the lead at its very front.
    return QString(html).insert(match.capturedEnd(), lead);
}

QLabel *WSearch::MakeDesc(QString const &html, QString const &lead, QMargins const &margins) {
    auto *label = new QLabel;
    label->setTextFormat(Qt::RichText);
    // arg binds to the middle literal alone, before the pieces are joined, so a "%1" inside the
    // description or the lead stays as written.
    label->setText(QStringLiteral("<style>a {color: ") + kLinkColour +
                   QStringLiteral("}</style><div dir='%1' style='line-height: 1.1;'>")
                       .arg(WPane::Direction()) +
                   InFirstBlock(lead, html) + QStringLiteral("</div>"));
    label->setObjectName(QStringLiteral("desc"));
    label->setContentsMargins(margins);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    return label;
}

#include "moc_WSearch.cpp"
