#include "settings/WList.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {
// Wide enough for an hour, a rate or a short name at the list's own size; any wider entry
// is cut rather than widening the page.
constexpr int kShortestChars = 8;
constexpr int kPopupSparePx = 24; // the popup's frame and its scroll bar
} // namespace

WList::WList(QWidget *parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kShortestChars);
    view()->setTextElideMode(Qt::ElideRight);
}

QString WList::ShownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect const field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, field.width());
}

void WList::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void WList::showPopup() {
    // The popup may reach past the sidebar, never past the screen.
    int widest = view()->sizeHintForColumn(0) + kPopupSparePx;
    if (QScreen *shown = screen())
        widest = std::min(widest, shown->availableGeometry().width());
    view()->setMinimumWidth(std::max(width(), widest) - 2 * view()->frameWidth());
    QComboBox::showPopup();
}
