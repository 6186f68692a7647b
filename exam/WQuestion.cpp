/*
 * Keeps one question's choice solely in its exclusive button group, so no second copy of the
 * answer can go stale.
 */
#include "exam/WQuestion.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPainter>
#include <QStyleOption>

WQuestion::WQuestion(QByteArray const &id, QWidget *parent)
    : QWidget(parent), m_id(id), m_group(new QButtonGroup(this)) {
    m_group->setExclusive(true);
}

int WQuestion::Answer() const {
    return m_group->checkedId();
}

void WQuestion::Clear() {
    QAbstractButton *checked = m_group->checkedButton();
    if (!checked)
        return;
    // Exclusivity must come back after the uncheck, or later clicks would add choices instead of
    // replacing the earlier one.
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
}

void WQuestion::paintEvent(QPaintEvent *) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_WQuestion.cpp"
