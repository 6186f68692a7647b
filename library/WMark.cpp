/*
 * Draws a small mark from one stored State. SetState is the way in: it sets tooltip and
 * visibility, then asks for a new layout and a repaint, and paintEvent picks the drawing by look.
 * The accent flag changes colours only, so it needs just the repaint.
 */
#include "library/WMark.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The pane's colours: its text, its highlight, and the exam screen's passed and alert colours.
QColor const kTrack(0, 0, 0, 40);
QColor const kFill(0x66, 0x66, 0x66);
QColor const kDone(0x00, 0x99, 0x88);
QColor const kAlert(0xbb, 0x00, 0x47);
QColor const kOnAccent(0xff, 0xff, 0xff);
QColor const kOnAccentTrack(255, 255, 255, 90);
// Equals the current row's background in WContent.cpp's style sheet, so the two have to change
// together.
QColor const kAccent(0xe7, 0xd1, 0x31);
constexpr int kGapPx = 4; // from the duration and the type icon
constexpr int kTopPx = 3; // as the duration label's top margin
constexpr int kPenPx = 2;
constexpr int kNotePx = 11;     // as the duration label's font
constexpr int kArcUnits = 16;   // QPainter arcs count in sixteenths of a degree
constexpr int kTopDegrees = 90; // arcs start at twelve o'clock
} // namespace

WMark::WMark(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mark"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The initial state is Nothing, and SetState returns early for an equal state, so it would not
    // hide a fresh mark.
    hide();
}

void WMark::SetState(State const &state) {
    if (state == m_state)
        return;
    m_state = state;
    setToolTip(state.text);
    setVisible(state.look != Nothing);
    // A note is as wide as its text, and the fixed size policy makes sizeHint the actual size, so
    // the layout has to ask again.
    updateGeometry();
    update();
}

void WMark::SetOnAccent(bool onAccent) {
    if (onAccent == m_onAccent)
        return;
    m_onAccent = onAccent;
    update();
}

// Shared by sizeHint and paintEvent, so the measured width fits the text drawn.
QFont WMark::NoteFont() const {
    QFont f = font();
    f.setPixelSize(kNotePx);
    return f;
}

QSize WMark::sizeHint() const {
    if (m_state.look == Note)
        return QSize(QFontMetrics(NoteFont()).horizontalAdvance(m_state.text) + 2 * kGapPx,
                     kRingPx + kTopPx);
    return QSize(kRingPx + 2 * kGapPx, kRingPx + kTopPx);
}

void WMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF const box(kGapPx, kTopPx, kRingPx, kRingPx);
    switch (m_state.look) {
    case Nothing:
        return;
    case Note:
        p.setFont(NoteFont());
        p.setPen(m_onAccent ? kOnAccent : kAlert);
        p.drawText(rect().adjusted(kGapPx, kTopPx, -kGapPx, 0), Qt::AlignCenter, m_state.text);
        return;
    case Ring: {
        // Inset by half the pen, 1 px a side, so the 2 px stroke stays within the 13 px box.
        QRectF const ring = box.adjusted(kPenPx / 2.0, kPenPx / 2.0, -kPenPx / 2.0, -kPenPx / 2.0);
        p.setPen(QPen(m_onAccent ? kOnAccentTrack : kTrack, kPenPx));
        p.drawEllipse(ring);
        // Clockwise from the top; the other way round in a right-to-left interface.
        int const span = m_state.percent * 360 * kArcUnits / 100;
        p.setPen(QPen(m_onAccent ? kOnAccent : kFill, kPenPx, Qt::SolidLine, Qt::FlatCap));
        // Qt counts positive angles anticlockwise, hence the minus sign. At 25 percent the span is
        // 25 * 360 * 16 / 100 = 1440 units, which is 90 degrees.
        p.drawArc(ring, kTopDegrees * kArcUnits,
                  layoutDirection() == Qt::RightToLeft ? span : -span);
        return;
    }
    case Check: {
        p.setPen(Qt::NoPen);
        p.setBrush(m_onAccent ? kOnAccent : kDone);
        p.drawEllipse(box);
        QPainterPath tick;
        // The tick's points are fractions of the box, so it scales with kRingPx.
        tick.moveTo(box.left() + box.width() * 0.26, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.34);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(m_onAccent ? kAccent : kOnAccent, 1.8, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPath(tick);
        return;
    }
    }
}
