/*
 * Draws a turning arc that grows and shrinks, driven by an endlessly looping animation. Show
 * starts or stops the animation; each of its steps reaches Animate, which stores the phase and
 * asks for a repaint, and paintEvent works out the arc from that phase and the loop time.
 */
#include "player/WLoad.h"

#include <QPainter>
#include <QPaintEvent>
#include <QVariantAnimation>
#include <QtMath>

namespace {
constexpr int kLoopMs = 2000; // one grow-and-shrink cycle of the arc
constexpr int kBoldWeight = 75;
} // namespace

WLoad::WLoad(QWidget *parent, int d, int p, int f, QColor *colour)
    : QWidget(parent), m_d(d), m_p(p), m_f(f), m_colour(colour) {
    // Hidden explicitly, so that showing the parent does not show the spinner before Show does.
    hide();
    // The pen is centred on the arc and sticks out p / 2 on each side; 2 px are spare. A diameter
    // of 80 with a pen of 9 gives 91 px.
    setFixedSize(d + p + 2, d + p + 2);
    m_update = QRect(QPoint(0, 0), QPoint(d + p + 1, d + p + 1));
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    // Phases 0 to 1 grow the arc, 1 to 2 shrink it.
    m_animation->setEndValue(2.0);
    m_animation->setDuration(kLoopMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &WLoad::Animate);
}

bool WLoad::Animating() const { return m_animation->state() == QAbstractAnimation::Running; }

void WLoad::Show(double progress) {
    m_progress = progress;
    if (progress >= 1) {
        m_animation->stop();
        hide();
        return;
    }
    if (m_animation->state() == QAbstractAnimation::Stopped)
        m_animation->start();
    m_update.moveCenter(rect().center());
    show();
    update(m_update);
}

void WLoad::Animate(QVariant const &value) {
    m_phase = value.toDouble();
    m_update.moveCenter(rect().center());
    update(m_update);
}

void WLoad::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_background)
        painter.fillRect(event->rect(), *m_background);
    painter.setPen(QPen(*m_colour, m_p, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    // The arc grows clockwise from 45 to 315 degrees in the first second of a loop and shrinks
    // back in the second, while its start keeps turning clockwise.
    double const o = m_phase;
    int const t = m_animation->currentLoopTime();
    // drawArc counts in sixteenths of a degree, and negative values run clockwise. Both branches
    // meet at o = 1 with a start of 225 and a span of 315 degrees, so the arc does not jump there;
    // t / 2 adds a slow extra turn.
    int const start = int(-16 * (o <= 1 ? 225 * o : 495 * o - 270) - t / 2);
    int const span = int(-16 * (o <= 1 ? 45 + 270 * o : 585 - 270 * o));
    painter.drawArc(QRect((width() - m_d) / 2, (height() - m_d) / 2, m_d, m_d), start, span);

    // At 0 the arc stands alone. 0.456 reads 46%, and 0.997 already reads 100% while the spinner
    // still runs.
    if (m_progress > 0) {
        painter.setPen(QPen(QColor(QStringLiteral("#FFF")), m_p));
        QFont font = painter.font();
        font.setPixelSize(m_f);
        font.setWeight(kBoldWeight);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter,
                         QStringLiteral("%1%").arg(qRound(m_progress * 100)));
    }
}

#include "moc_WLoad.cpp"
