#include "player/WPane.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

#include "core/Configs.h"
#include "player/BButton.h"
#include "player/LElide.h"

namespace {
constexpr int kTitleGapPx = 3; // between the back button and the title
QMargins const kHeadMargins(10, 14, 10, 16);
} // namespace

QFontMetrics *WPane::fmetrics = nullptr;

WPane::WPane(QWidget *parent) : QWidget(parent) {
    hide();
    m_main = new QVBoxLayout(this);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(0);

    auto *head = new QFrame;
    head->setObjectName(QStringLiteral("SHead"));
    m_head = new QVBoxLayout(head);
    m_head->setContentsMargins(kHeadMargins);
    m_main->addWidget(head);

    m_titleRow = new QWidget;
    m_titleLayout = new QHBoxLayout(m_titleRow);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->setSpacing(0);
    bool const ltr = CONFS && CONFS->ltr;
    m_back = new BButton(HeadIcon(ltr ? QStringLiteral("a1l") : QStringLiteral("a1r")),
                         tr("Back to Courses"), kButtonIconPx, kButtonPx);
    m_titleLayout->addWidget(m_back);
    m_titleLayout->addSpacing(kTitleGapPx);
    // Long titles give way in a narrow sidebar, cut with an ellipsis at the room left beside
    // the header buttons, instead of pushing the buttons out or running under them.
    m_title = new LElide(kElidePx);
    m_title->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->addWidget(m_title);
    m_titleLayout->addStretch();
    m_head->addWidget(m_titleRow);

    m_scroll = new QScrollArea;
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    // The content sits in a holder that stays the scroll area's widget: a replaced content then
    // leaves without being re-parented, which would restyle every widget in it.
    auto *holder = new QWidget;
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    m_holder->setSpacing(0);
    m_content = new QWidget;
    m_holder->addWidget(m_content);
    m_scroll->setWidget(holder);
    QScroller::grabGesture(m_scroll, QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(m_scroll);
    QScrollerProperties properties = scroller->scrollerProperties();
    QVariant const off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    scroller->setScrollerProperties(properties);
    m_main->addWidget(m_scroll);
}

QString WPane::Elide(QString const &text) {
    if (!fmetrics)
        return text;
    // No text this short reaches the limit; shaping every name of a long course costs.
    if (qint64(text.size()) * fmetrics->maxWidth() <= kElidePx)
        return text;
    return fmetrics->elidedText(text, Qt::ElideRight, kElidePx);
}

QString WPane::DirMark() {
    return QString(QChar(CONFS && CONFS->ltr ? 0x200E : 0x200F));
}

QString WPane::Direction() {
    return CONFS && CONFS->ltr ? QStringLiteral("ltr") : QStringLiteral("rtl");
}

void WPane::SetContent(QWidget *content) {
    QWidget *old = m_content;
    m_holder->removeWidget(old);
    old->hide();
    old->deleteLater();
    m_content = content;
    m_holder->addWidget(content);
}

#include "moc_WPane.cpp"
