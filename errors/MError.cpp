/*
 * Looks a failure up in a fixed catalogue and shows its row as an overlay with icon, message and
 * buttons. Show finds the row, fills the message and goes one of three ways: the generic form, the
 * direct form or the update notice. These end in FitBox, which also runs after a resize and after
 * a layout request of the box, and fits gaps, icon and box height to the room there is. The
 * buttons only emit signals; the work is left to whoever is connected.
 */
#include "errors/MError.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The height is only the usual cap: FitBox raises it when the content needs more.
QSize const kBoxMax(350, 210);
constexpr int kBoxSpacing = 15;
constexpr int kTightSpacing = 4; // between the icon, the message and the footer in a low area
constexpr int kBoxMargin = 8;
constexpr int kFootMargin = 5;
constexpr int kButtonGapPx = 1;     // the black bar shows through as a line between the buttons
constexpr int kDownloadSection = 2; // the download section of the site's home page
// Relative to the help folder that HelpUrl puts in front: with section 2 it becomes "../#p2", one
// level above the help pages.
char const *const kUpAnchor = "../#p%1";
// The macro only marks the text for translation; tr looks it up when the overlay is shown, in the
// language installed then.
char const *const kUpLink = QT_TRANSLATE_NOOP("MError", "App DL");
char const *const kErrHelp = QT_TRANSLATE_NOOP("MError", "Err Help");
char const *const kNetHelp = QT_TRANSLATE_NOOP("MError", "Net Help");
// Failures that are not a refusal may pass: they offer Retry and the help page on errors.
char const *const kErrorsAnchor = "errors";

using M = MError;
using Match = MError::Match;
using Kind = MError::Kind;
using Fill = MError::Fill;

// clang-format off
std::vector<MError::Entry> const kCatalogue = {
    // match, code, message key, fill, kind, footer, buttons, link label, anchor
    {Match::Code, 0, nullptr, Fill::None, Kind::Hide, false, 0, nullptr, nullptr},
    {Match::Code, 1, QT_TRANSLATE_NOOP("MError", "App UpNew."), Fill::None, Kind::Up, true, 0, kUpLink, kUpAnchor},
    {Match::Code, 3, QT_TRANSLATE_NOOP("MError", "App Net %1."), Fill::Sub, Kind::Generic, true, M::kRetry, kNetHelp, "errors#net%1"},
    {Match::Code, 4, QT_TRANSLATE_NOOP("MError", "App Aduio %1."), Fill::Sub, Kind::Generic, true, M::kRetry, kErrHelp, "settings#aud-err"},
    {Match::Code, 5, QT_TRANSLATE_NOOP("MError", "App Exam."), Fill::None, Kind::Direct, true, M::kExam, nullptr, nullptr},
    {Match::Code, 11, QT_TRANSLATE_NOOP("MError", "File Open %1."), Fill::Sub, Kind::Generic, true, M::kRetry, kErrHelp, "errors#fopen"},
    {Match::Code, 12, QT_TRANSLATE_NOOP("MError", "File Read %1."), Fill::Sub, Kind::Generic, true, M::kRetry, kErrHelp, "errors#fread"},
    {Match::Code, 13, QT_TRANSLATE_NOOP("MError", "File Write %1."), Fill::Sub, Kind::Generic, true, M::kRetry, kErrHelp, "errors#fwrite"},
    {Match::Code, 14, QT_TRANSLATE_NOOP("MError", "File Space %1 < %2."), Fill::TextSub, Kind::Generic, true, M::kRetry, kErrHelp, "errors#fspace"},
    {Match::Code, 550, QT_TRANSLATE_NOOP("MError", "App UpReq."), Fill::None, Kind::Up, true, 0, kUpLink, kUpAnchor},
    {Match::Code, 580, QT_TRANSLATE_NOOP("MError", "DL Unknown."), Fill::None, Kind::Direct, false, 0, nullptr, nullptr},
    {Match::Code, 582, QT_TRANSLATE_NOOP("MError", "DL Incomplete."), Fill::None, Kind::Direct, false, 0, nullptr, nullptr},
    {Match::Code, 583, QT_TRANSLATE_NOOP("MError", "DL Expired."), Fill::None, Kind::Direct, true, M::kSupport, nullptr, nullptr},
    {Match::Code, 584, QT_TRANSLATE_NOOP("MError", "DL Limited."), Fill::None, Kind::Direct, true, M::kSupport, nullptr, nullptr},
    {Match::PlayFromCode, 0, QT_TRANSLATE_NOOP("MError", "App Play %1."), Fill::PlayNumber, Kind::Direct, true, M::kRedownload | M::kRetry, nullptr, nullptr},
    {Match::OtherText, 0, nullptr, Fill::Text, Kind::Generic, true, M::kRetry, kErrHelp, kErrorsAnchor},
    {Match::OtherNoText, 0, QT_TRANSLATE_NOOP("MError", "Unknown Error %1-%2."), Fill::CodeSub, Kind::Generic, true, M::kRetry, kErrHelp, kErrorsAnchor},
};
// clang-format on

QPushButton *ActionButton(QString const &text) {
    auto *button = new QPushButton(text);
    // Hidden explicitly, so that showing the footer does not bring the button up with it; each
    // Show decides which ones appear.
    button->hide();
    return button;
}
} // namespace

std::vector<MError::Entry> const &MError::Catalogue() {
    return kCatalogue;
}

// A row for the exact code wins over the fallbacks: 583 gives "DL Expired." whatever the text.
// Without such a row, 404 with a text takes the OtherText row, 404 without one the OtherNoText
// row, and 600 or more the PlayFromCode row even when a text came along.
MError::Entry const &MError::Find(int code, QString const &text) {
    Match wanted = text.isEmpty() ? Match::OtherNoText : Match::OtherText;
    if (code >= kPlayFromCode)
        wanted = Match::PlayFromCode;
    for (Entry const &entry : kCatalogue)
        if (entry.match == Match::Code && entry.code == code)
            return entry;
    for (Entry const &entry : kCatalogue)
        if (entry.match == wanted)
            return entry;
    Q_UNREACHABLE(); // the catalogue has a row for every match
}

MError::MError(QWidget *parent) : QFrame(parent) {
    hide();
    auto *box = new QWidget;
    m_box = box;
    box->setMaximumSize(kBoxMax);
    // With this policy the content's size hints set no minimum for the overlay; the layout gives
    // the box what room there is, up to its maximum size.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    m_icon = new QLabel;
    m_message = new QLabel;
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("font-size: 14px"));

    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("Foot"));
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("Btns"));
    buttons->setCursor(Qt::PointingHandCursor);
    m_redownload = ActionButton(tr("Redownload"));
    m_retry = ActionButton(tr("Retry"));
    m_exam = ActionButton(tr("Go to Exam"));
    m_support = ActionButton(tr("Support"));
    m_link = ActionButton(QString());
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kButtonGapPx);
    for (QPushButton *button : {m_redownload, m_retry, m_exam, m_support, m_link})
        row->addWidget(button);
    auto *foot = new QHBoxLayout(m_footer);
    foot->setContentsMargins(kFootMargin, 0, kFootMargin, 0);
    foot->addWidget(buttons);

    auto *column = new QVBoxLayout(box);
    column->setSpacing(kBoxSpacing);
    column->setContentsMargins(kBoxMargin, kBoxMargin, kBoxMargin, kBoxMargin);
    // This stretch and the one at the end keep the content centred vertically, also when the
    // footer is hidden.
    column->addStretch();
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_message);
    column->addWidget(m_footer);
    column->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(box);
    // A new font or text asks the box for a new layout: the box fits again.
    box->installEventFilter(this);

    // m_retrying is read at the click, so the button follows the last Show.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_retrying == Retrying::Course)
            emit RetryCourse();
        else
            emit RetryContent();
    });
    connect(m_redownload, &QPushButton::clicked, this, &MError::Redownload);
    connect(m_exam, &QPushButton::clicked, this, &MError::Exam);
    connect(m_support, &QPushButton::clicked, this, &MError::Support);
    connect(m_link, &QPushButton::clicked, this, &MError::Link);
}

void MError::Show(int code, int sub, QString const &text, Retrying retrying) {
    Entry const &entry = Find(code, text);
    m_code = code;
    if (entry.kind == Kind::Hide) {
        hide();
        return;
    }
    m_iconSource = QIcon(code == kNoticeCode ? QStringLiteral(":/img/errory.svg")
                                             : QStringLiteral(":/img/error.svg"));
    // Without this reset SetIconSize would return early at an unchanged size and keep the previous
    // picture.
    m_iconPx = 0; // another picture
    SetIconSize(kIconPx);
    QString const message = Text(entry, code, sub, text);
    switch (entry.kind) {
    case Kind::Hide:
        break;
    case Kind::Up:
        ShowUp(message);
        break;
    case Kind::Generic: {
        // Only some anchors have a place for the sub-code: "errors#net%1" with sub 7 becomes
        // "errors#net7", while "errors#fopen" stays as it is.
        QString anchor = QLatin1String(entry.anchor);
        if (anchor.contains(QLatin1String("%1")))
            anchor = anchor.arg(sub);
        Show(message, anchor, entry.buttons, tr(entry.link));
        break;
    }
    case Kind::Direct:
        m_footer->setVisible(entry.footer);
        m_message->setText(message);
        m_link->hide();
        ShowButtons(entry.buttons);
        show();
        break;
    }
    FitBox();
    // Has to come last: the generic Show resets it to Content, which would lose a Course passed in
    // here.
    m_retrying = retrying;
}

QString MError::Text(Entry const &entry, int code, int sub, QString const &text) const {
    QString const key = entry.key ? tr(entry.key) : QString();
    switch (entry.fill) {
    case Fill::None:
        return key;
    case Fill::Sub:
        return key.arg(sub);
    case Fill::TextSub: // filled at once, so a "%2" inside the text stays as it is
        return key.arg(text, QString::number(sub));
    case Fill::CodeSub:
        return key.arg(QString::number(code), QString::number(sub));
    case Fill::PlayNumber:
        // Widened before the sign is turned, because the lowest int has no positive counterpart.
        // Code 600 with sub -22 gives "600-22".
        return key.arg(QStringLiteral("%1-%2").arg(code).arg(-qint64(sub)));
    case Fill::Text:
        return text;
    }
    return key;
}

void MError::Show(QString const &message, QString const &anchor, int buttons,
                  QString const &linkLabel) {
    // A caller of this form cannot choose the target, so a Course left by an earlier failure must
    // not remain.
    m_retrying = Retrying::Content;
    m_footer->show();
    m_message->setText(message);
    m_link->hide();
    ShowButtons(buttons);
    show();
    m_link->setText(linkLabel);
    m_link->show();
    m_anchor = anchor;
    FitBox();
}

bool MError::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_box && event->type() == QEvent::LayoutRequest)
        FitBox();
    return QFrame::eventFilter(watched, event);
}

void MError::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    FitBox();
}

void MError::SetIconSize(int px) {
    if (px == m_iconPx)
        return;
    m_iconPx = px;
    // Fixed, so that the column never squeezes the picture: it is drawn whole or made smaller.
    m_icon->setFixedSize(px, px);
    m_icon->setPixmap(m_iconSource.pixmap(px, px));
}

void MError::FitBox() {
    if (m_iconSource.isNull())
        return;
    ensurePolished(); // measured in the fonts the style gives
    QLayout *column = m_box->layout();
    // The message wraps, so the height needed depends on the width the box will get.
    int const width = std::min(kBoxMax.width(), this->width());
    auto spacing = [column](int px) {
        if (column->spacing() != px) // a change asks for a new layout, which fits again
            column->setSpacing(px);
    };
    // Starts from the full gaps and icon each time; otherwise a box once made small would stay so
    // after the overlay has grown.
    spacing(kBoxSpacing);
    SetIconSize(kIconPx);
    int needed = column->totalHeightForWidth(width);
    if (needed > height()) {
        // Too low for the whole box: the gaps close up first, then the icon gets smaller.
        spacing(kTightSpacing);
        needed = column->totalHeightForWidth(width);
        // The height was measured with the icon at 80, so the icon gives up just the missing
        // pixels: 230 needed in 200 leaves 50. With 300 needed the result would be -20 and is held
        // at 24; if closing the gaps was enough, it stays 80.
        SetIconSize(std::clamp(kIconPx - (needed - height()), kSmallestIconPx, kIconPx));
        needed = column->totalHeightForWidth(width);
    }
    // Allows more than 210 when the content needs it, so a long message is not cut at the usual
    // cap.
    m_box->setMaximumHeight(std::max(kBoxMax.height(), needed));
}

void MError::ShowUp(QString const &message) {
    Show(message, QString::fromLatin1(kUpAnchor).arg(kDownloadSection), 0, tr(kUpLink));
}

// Sets all four action buttons each time, so none is left over from an earlier failure;
// kRedownload | kRetry, for example, shows those two and hides the others. The link button is
// handled by the callers.
void MError::ShowButtons(int buttons) {
    m_support->setVisible(buttons & kSupport);
    m_retry->setVisible(buttons & kRetry);
    m_redownload->setVisible(buttons & kRedownload);
    m_exam->setVisible(buttons & kExam);
}

// The part after # in the anchor ends up as the URL's fragment: "errors#net7" opens the page
// errors at net7.
QUrl MError::HelpUrl() const {
    return QUrl(QStringLiteral("https://%1/player/help/").arg(m_domain) + m_anchor);
}

void MError::Link() {
    emit Open(HelpUrl());
}

#include "moc_MError.cpp"
