#include "library/WContent.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTime>
#include <QVBoxLayout>

#include "core/Icon.h"
#include "library/CourseHost.h"
#include "player/LElide.h"
#include "player/WPane.h"

namespace {
constexpr qint64 kDaySec = 24 * 60 * 60;
constexpr double kDisabledOpacity = 0.5;
QString const kCurrentStyle =
    QStringLiteral("WContent {background: #e7d131} #name {font-weight: bold} "
                   "#desc, #time, #name {color: #FFF}");
} // namespace

WContent::WContent(CourseDoc::Item const &item, WSegment *segment, WExam *prerequisite)
    : m_item(item), m_desc(item.desc), m_prerequisite(prerequisite), m_segment(segment) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 6, 15, 6);
    layout->setSpacing(0);
    // The description's label is made when first asked for: most rows are never current, and
    // rich text is the dearest part of a row.
    if (!m_item.enabled) {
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
    name->SetFullText(WPane::DirMark() + QString::number(m_item.number) + QStringLiteral(". ") +
                      m_item.name);
    m_nameLabel = name;
    m_nameLabel->setToolTip(m_item.name);
    row->addWidget(m_nameLabel);
    row->addStretch();
    if (m_item.labelSeconds != 0) {
        m_timeLabel = new QLabel(DurationText(m_item.labelSeconds));
        m_timeLabel->setObjectName(QStringLiteral("time"));
        m_timeLabel->setContentsMargins(4, 3, 4, 0);
        row->addWidget(m_timeLabel);
    }
    m_mark = new WMark;
    m_mark->SetState(m_markState);
    m_mark->SetOnAccent(m_current);
    row->addWidget(m_mark);
    auto *icon = new QLabel;
    icon->setPixmap(Icon::Icons.value(m_item.type));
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
    bool const visible = CourseDoc::Matches(m_item, query);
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
    emit Marked(current);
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
    if (m_item.kind == CourseDoc::Item::Media && m_item.duration > 0 && !item.spans.isEmpty()) {
        int const percent = Progress::Share(item.spans, m_item.duration);
        state.look = Progress::Done(item.spans, m_item.duration) ? WMark::Check : WMark::Ring;
        state.percent = percent;
        state.text = tr("Watched %1.").arg(percent);
    } else if (m_item.kind == CourseDoc::Item::Text && item.read) {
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
    if (!Progress::SetRead(m_item.id))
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

void WContent::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_host)
        m_host->Start(this);
}

#include "moc_WContent.cpp"
