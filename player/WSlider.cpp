#include "player/WSlider.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QtMath>

#include "player/SClickable.h"

QColor const WSlider::kBase(QStringLiteral("#555"));
QColor const WSlider::kBuffered(QStringLiteral("#CCC"));
QColor const WSlider::kPlayed(QStringLiteral("#e7d131"));

WSlider::WSlider(int minimum, int maximum, int value) : QSlider(Qt::Horizontal) {
    setFocusPolicy(Qt::NoFocus);
    setRange(minimum, maximum);
    setValue(value);
    // Each slider owns its style instance; Qt does not take ownership in setStyle.
    auto *style = new SClickable;
    style->setParent(this);
    setStyle(style);
}

namespace {
// Width of a run that starts at column u and may reach up to limit columns, ending at edge.
int Run(int edge, int u, int limit) { return qMax(0, qMin(limit, edge - u)); }

// The bar is two pixel rows high; empty runs draw nothing.
void Fill(QPainter &painter, int u, int y, int width, QColor const &colour) {
    if (width > 0)
        painter.fillRect(u, y, width, 2, colour);
}
} // namespace

void WSlider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    int const w = width();
    int const y = height() / 2 - 1;
    int const bx = qRound(m_buffered * w);
    double const s = double(w) / qMax(maximum(), 1);
    int const px = qRound(value() * s);

    int u = 0;
    if (m_chapters) {
        for (Chapter const &chapter : *m_chapters) {
            int const b = qRound(chapter.time * s);
            // Each chapter start leaves a gap: the stretch ends one column before b.
            Fill(painter, u, y, b - 1 - u, kBase);
            Fill(painter, u, y, Run(bx, u, b - u - 1), kBuffered);
            Fill(painter, u, y, Run(px, u, b - u - 1), kPlayed);
            u = b + 1;
        }
    }
    Fill(painter, u, y, w - u, kBase);
    Fill(painter, u, y, Run(bx, u, w - u), kBuffered);
    Fill(painter, u, y, Run(px, u, w - u), kPlayed);

    // Only the handle comes from the style (its look is set by the application style sheet).
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderHandle;
    option.activeSubControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

int WSlider::ChapterAt(int x) const {
    if (!m_chapters || maximum() == 0)
        return -1;
    int found = -1;
    for (int i = 0; i < m_chapters->size(); ++i) {
        if (m_chapters->at(i).time * (width() - 2) / maximum() > x)
            break;
        found = i;
    }
    return found;
}

bool WSlider::event(QEvent *event) {
    if (event->type() != QEvent::ToolTip || !m_chapters || m_chapters->isEmpty())
        return QSlider::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    // A blank tip first, so the tip follows the mouse from chapter to chapter.
    QToolTip::showText(help->globalPos(), QStringLiteral(" "), this);
    int const index = ChapterAt(help->x());
    if (index >= 0)
        QToolTip::showText(help->globalPos(), m_chapters->at(index).name, this);
    return true;
}

void WSlider::mousePressEvent(QMouseEvent *event) {
    if (qRound(event->localPos().x()) < width() * m_buffered)
        QSlider::mousePressEvent(event);
}

void WSlider::mouseMoveEvent(QMouseEvent *event) {
    double const edge = width() * m_buffered;
    if (qRound(event->localPos().x()) <= edge) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    // Dragging stops at the end of the buffered part.
    QPointF const local(edge, 0);
    QMouseEvent clamped(event->type(), local, mapTo(window(), local.toPoint()),
                        mapToGlobal(local.toPoint()), event->button(), event->buttons(),
                        event->modifiers());
    QSlider::mouseMoveEvent(&clamped);
}

#include "moc_WSlider.cpp"
