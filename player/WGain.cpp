/*
 * Keeps the volume in the slider alone: a click on the button moves the slider, and the slider's
 * valueChanged redraws the button's icon. The mouse entering widens the widget and shows the
 * slider, and leaving folds it again.
 */
#include "player/WGain.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>

#include "player/BButton.h"
#include "player/SVGIconEngine.h"
#include "player/WSlider.h"

namespace {
constexpr int kFoldedPx = 42;
constexpr int kUnfoldedWidthPx = 170;
} // namespace

WGain::WGain(QWidget *parent) : QWidget(parent) {
    setFixedSize(kFoldedPx, kFoldedPx);
    QFile file(QStringLiteral(":/img/volume.svg"));
    if (file.open(QIODevice::ReadOnly))
        m_svg = file.readAll();

    m_mute = new BButton(QStringLiteral("volume"), tr("Mute/Unmute"), 24, kFoldedPx, 0, 14);
    m_slider = new WSlider(0, 100, 50);
    m_slider->setFixedHeight(28);
    m_slider->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mute);
    layout->addWidget(m_slider, 0, Qt::AlignTop);

    connect(m_mute, &QPushButton::clicked, this, &WGain::Toggle);
    // Connected after the slider is built, so the button keeps its first icon until the value
    // changes.
    connect(m_slider, &QSlider::valueChanged, this, &WGain::Change);
}

QByteArray WGain::Waves(QByteArray const &svg, int volume) {
    // Textual on purpose: at volume 0 the first replacement gives "opacity: 0;" back and the
    // second then hides both waves.
    QString text = QString::fromUtf8(svg);
    // At 75 the waves get 1.5 and 0.5, at 25 they get 0.5 and -0.5; SVG clamps opacities to 0..1.
    text.replace(QStringLiteral("opacity: 1;"), QStringLiteral("opacity: %1;").arg(volume * 0.02));
    text.replace(QStringLiteral("opacity: 0;"),
                 QStringLiteral("opacity: %1;").arg((volume - 50) * 0.02));
    return text.toUtf8();
}

// The earlier volume is not remembered: 80 goes to 0, and the next click gives 50.
void WGain::Toggle() { m_slider->setValue(m_slider->value() <= 0 ? 50 : 0); }

void WGain::Change(int volume) {
    // QIcon takes ownership of the engine.
    m_mute->setIcon(QIcon(new SVGIconEngine(Waves(m_svg, volume))));
}

void WGain::enterEvent(QEvent *) {
    setFixedWidth(kUnfoldedWidthPx);
    m_slider->show();
}

void WGain::leaveEvent(QEvent *) {
    m_slider->hide();
    setFixedWidth(kFoldedPx);
    // Pending events are handled inside this call, so other handlers can run before it returns.
    QCoreApplication::processEvents();
}

#include "moc_WGain.cpp"
