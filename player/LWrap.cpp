/*
 * Measures and paints the label's text with a QTextLayout of its own in place of QLabel's drawing.
 * LayOut does the line breaking, and heightForWidth, Lines and paintEvent all go through it, so
 * the height a layout reserves matches the lines that get painted. Nothing is kept between calls:
 * each builds a fresh layout from the current text, font and alignment.
 */
#include "player/LWrap.h"

#include <cmath>

#include <QPainter>
#include <QTextLayout>

LWrap::LWrap(QWidget *parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

qreal LWrap::LayOut(QTextLayout *layout, int width) const {
    // Only the horizontal part of the alignment goes to the lines; paintEvent applies the vertical
    // part.
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setFont(font());
    layout->setText(text());
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Margins can eat up the whole width, so a line gets at least 1 px.
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return y;
}

QStringList LWrap::Lines(int width) const {
    QTextLayout layout;
    LayOut(&layout, width);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine const line = layout.lineAt(i);
        lines << text().mid(line.textStart(), line.textLength());
    }
    return lines;
}

int LWrap::heightForWidth(int width) const {
    QMargins const m = contentsMargins();
    QTextLayout layout;
    // Margins come off the width before wrapping and are added to the height after it. Rounding up
    // keeps a fraction of a pixel from cutting the last line.
    return int(std::ceil(LayOut(&layout, width - m.left() - m.right()))) + m.top() + m.bottom();
}

// On one line when there is room for it.
QSize LWrap::sizeHint() const {
    QMargins const m = contentsMargins();
    int const width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

// Any width will do; one line high at least.
QSize LWrap::minimumSizeHint() const {
    QMargins const m = contentsMargins();
    return QSize(0, fontMetrics().height() + m.top() + m.bottom());
}

void LWrap::paintEvent(QPaintEvent *) {
    QRect const area = contentsRect();
    QTextLayout layout;
    qreal const height = LayOut(&layout, area.width());
    qreal top = area.top();
    // Text taller than the area starts at its top and runs over at the bottom. Otherwise 30 px of
    // text in a 40 px area starts 5 px down when centred and 10 px down when aligned to the
    // bottom.
    if (alignment() & Qt::AlignVCenter)
        top += std::max(0.0, (area.height() - height) / 2);
    else if (alignment() & Qt::AlignBottom)
        top += std::max(0.0, area.height() - height);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

#include "moc_LWrap.cpp"
