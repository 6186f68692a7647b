/*
 * Folds and unfolds as the mouse enters and leaves: the fixed width switches between two sizes and
 * the slider's visibility follows it, while the label stays.
 */
#include "player/WRate.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "player/WSlider.h"

namespace {
constexpr int kFoldedWidthPx = 36;
constexpr int kUnfoldedWidthPx = 170;
} // namespace

WRate::WRate(QWidget *parent) : QWidget(parent) {
    setFixedSize(kFoldedWidthPx, 40);
    // Starts at step 5, which matches the label's text: 0.5 + 5 * 0.1 = 1.0x.
    m_slider = new WSlider(0, 35, 5);
    m_slider->hide();
    m_label = new QLabel(QStringLiteral("1.0x"));
    m_label->setStyleSheet(QStringLiteral("background: #DDD; color: #111; border-radius: 3px; "
                                          "font-size: 12px; padding: 2px 3px; font-weight: bold"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedSize(36, 16);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    layout->addWidget(m_slider);
    layout->addWidget(m_label);
}

void WRate::enterEvent(QEvent *) {
    setFixedWidth(kUnfoldedWidthPx);
    m_slider->show();
}

void WRate::leaveEvent(QEvent *) {
    m_slider->hide();
    setFixedWidth(kFoldedWidthPx);
    // Runs pending events before returning, so other handlers may run inside this call.
    QCoreApplication::processEvents();
}

#include "moc_WRate.cpp"
