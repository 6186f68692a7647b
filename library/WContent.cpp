#include "library/WContent.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTime>
#include <QVBoxLayout>

#include "app/Icon.h"
#include "app/Win.h"
#include "library/Json.h"
#include "library/WPane.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "player/LElide.h"

namespace {
constexpr qint64 kDaySec = 24 * 60 * 60;
constexpr double kDisabledOpacity = 0.5;
constexpr double kHeldArrowOpacity = 0.3;
// Not 1.0: the arrow keeps being drawn through its effect.
constexpr double kFreeArrowOpacity = 0.999;
QString const kCurrentStyle =
    QStringLiteral("WContent {background: #e7d131} #name {font-weight: bold} "
                   "#desc, #time, #name {color: #FFF}");

// Seconds the row's duration label shows, and the duration field itself.
qint64 LabelSeconds(QJsonObject const &item, WContent::TYPE kind) {
    switch (kind) {
    case WContent::Media:
        return Json::Long(item.value(QLatin1String("time"))) / 1000;
    case WContent::Text:
        return Json::Long(item.value(QLatin1String("time"))) * 60;
    case WContent::Exam:
        return Json::Long(
                   Json::Obj(item.value(QLatin1String("exam"))).value(QLatin1String("time"))) *
               60;
    }
    return 0;
}
} // namespace

WContent::WContent(int rowNumber, QJsonObject const &item, WSegment *segment, WExam *prerequisite,
                   bool enabled, TYPE kind)
    : m_number(rowNumber), m_kind(kind), m_enabled(enabled), m_prerequisite(prerequisite),
      m_segment(segment) {
    QString const type = Json::Str(item.value(QLatin1String("type")));
    QString const desc = Json::Str(item.value(QLatin1String("desc")));
    m_name = Json::Str(item.value(QLatin1String("name")));
    m_nameKey = m_name.toLower();
    m_descKey = desc.toLower();
    m_id = QByteArray::fromHex(Json::Str(item.value(QLatin1String("_id"))).toLatin1());
    qint64 const duration =
        kind == Exam
            ? Json::Long(Json::Obj(item.value(QLatin1String("exam"))).value(QLatin1String("time")))
            : LabelSeconds(item, kind);
    m_duration = duration > INT_MAX || duration < INT_MIN ? 0 : int(duration);

    m_shown = LabelSeconds(item, kind);
    m_type = type;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 6, 15, 6);
    layout->setSpacing(0);
    // The label is made when first asked for: most rows are never current, and rich text is
    // the dearest part of a row.
    m_desc = desc;
    if (!enabled) {
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(kDisabledOpacity);
        setGraphicsEffect(dim);
    }
}

// The first line is made when the row is about to be seen (its segment opens, or it lies outside
// any segment): a course opens with most segments folded, and most rows are never looked at.
void WContent::Populate() {
    if (m_line)
        return;
    m_line = new QWidget;
    m_line->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A long name gives way to the duration and the type icon, cut with an ellipsis at the
    // end of its reading direction; the tooltip has all of it.
    auto *name = new LElide(WPane::kElidePx);
    name->setObjectName(QStringLiteral("name"));
    name->SetFullText(WPane::DirMark() + QString::number(m_number) + QStringLiteral(". ") + m_name);
    m_nameLabel = name;
    m_nameLabel->setToolTip(m_name);
    row->addWidget(m_nameLabel);
    row->addStretch();
    if (m_shown != 0) {
        m_timeLabel = new QLabel(DurationText(m_shown));
        m_timeLabel->setObjectName(QStringLiteral("time"));
        m_timeLabel->setContentsMargins(4, 3, 4, 0);
        row->addWidget(m_timeLabel);
    }
    m_mark = new WMark;
    m_mark->SetState(m_markState);
    m_mark->SetOnAccent(m_current);
    row->addWidget(m_mark);
    auto *icon = new QLabel;
    icon->setPixmap(Icon::Icons.value(m_type));
    row->addWidget(icon);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_line);
}

QLabel *WContent::NameLabel() {
    Populate();
    return m_nameLabel;
}

QLabel *WContent::TimeLabel() {
    Populate();
    return m_timeLabel;
}

QString WContent::DurationText(qint64 seconds) {
    // The time-of-day formatter knows no day or longer.
    if (seconds < 0 || seconds >= kDaySec)
        return QString();
    static QRegularExpression const dropz(QStringLiteral("^0:0?"));
    return QTime::fromMSecsSinceStartOfDay(int(seconds * 1000))
        .toString(QStringLiteral("h:mm:ss"))
        .remove(dropz);
}

bool WContent::Search(QString const &query) {
    bool const visible = query.isEmpty() || m_nameKey.contains(query) || m_descKey.contains(query);
    setVisible(visible);
    return visible;
}

void WContent::Mark(bool current) {
    m_current = current;
    setStyleSheet(current ? kCurrentStyle : QString());
    Populate();
    if (QLabel *label = DescLabel())
        label->setVisible(current);
    m_mark->SetOnAccent(current);
    if (!m_segment)
        return;
    WSegHead *head = m_segment->Head();
    head->SetClickable(!current);
    head->ArrowOpacity()->setOpacity(current ? kHeldArrowOpacity : kFreeArrowOpacity);
    m_segment->SetHoldsCurrent(current);
    if (current)
        m_segment->SetExpanded(true);
}

QLabel *WContent::DescLabel() {
    if (!m_descLabel && !m_desc.isEmpty()) {
        if (HasText(m_desc)) {
            m_descLabel = WSearch::MakeDesc(m_desc, WPane::DirMark(), QMargins(0, 5, 0, 0));
            m_descLabel->hide();
            layout()->addWidget(m_descLabel);
        }
        m_desc.clear(); // decided once
    }
    return m_descLabel;
}

void WContent::ShowProgress(Progress::Item const &item) {
    m_tracked = true;
    m_progress = item;
    WMark::State state;
    if (m_kind == Media && m_duration > 0 && !item.spans.isEmpty()) {
        int const percent = Progress::Share(item.spans, m_duration);
        state.look = Progress::Done(item.spans, m_duration) ? WMark::Check : WMark::Ring;
        state.percent = percent;
        state.text = tr("Watched %1.").arg(percent);
    } else if (m_kind == Text && item.read) {
        state.look = WMark::Check;
        state.text = tr("Read.");
    }
    SetMark(state);
}

void WContent::SetSpans(Spans const &spans) {
    if (!m_tracked)
        return;
    Progress::Item item = m_progress;
    item.spans = spans;
    ShowProgress(item);
}

void WContent::SetRead() {
    if (!m_tracked || m_progress.read)
        return;
    if (!Progress::SetRead(m_id))
        return;
    Progress::Item item = m_progress;
    item.read = true;
    ShowProgress(item);
}

void WContent::SetMark(WMark::State const &state) {
    m_markState = state;
    if (m_mark)
        m_mark->SetState(state);
}

Win *WContent::Main() const {
    return qobject_cast<Win *>(window());
}

void WContent::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (Win *win = Main())
        win->Start(this);
}

#include "moc_WContent.cpp"
