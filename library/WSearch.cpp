#include "library/WSearch.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {
QString const kLinkColour = QStringLiteral("#00F");
} // namespace

bool WSearch::HasText(QString const &html) {
    static QRegularExpression const spaces(QStringLiteral("\\s"));
    if (html.isEmpty())
        return false;
    return !QTextDocumentFragment::fromHtml(html).toPlainText().remove(spaces).isEmpty();
}

QLabel *WSearch::MakeDesc(QString const &html, QString const &lead, QMargins const &margins) {
    auto *label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<style>a {color: ") + kLinkColour +
                   QStringLiteral("}</style><div style='line-height: 1.1;'>") + lead + html +
                   QStringLiteral("</div>"));
    label->setObjectName(QStringLiteral("desc"));
    label->setContentsMargins(margins);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    return label;
}

#include "moc_WSearch.cpp"
