/*
 * Builds a static screen with the logo, the application name and the version stacked in the
 * middle. The texts are read once, in the constructor, so the application's name and version must
 * be set before it runs.
 */
#include "player/WLogo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr int kLogoPx = 110;
} // namespace

WLogo::WLogo(QWidget *parent) : QWidget(parent) {
    setStyleSheet(QStringLiteral("background: #000"));

    // Scaled for the screen's device pixels so the logo stays sharp on high-density displays.
    qreal const ratio = qApp->devicePixelRatio();
    QPixmap logo(QStringLiteral(":/skin/logo"));
    // Without the logo resource the label stays empty but keeps its fixed place.
    if (!logo.isNull()) {
        logo = logo.scaled(QSize(kLogoPx, kLogoPx) * ratio, Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
        // At a ratio of 2 the picture is scaled to fit 220 px; this makes it count as 110 again,
        // so that it fits the label.
        logo.setDevicePixelRatio(ratio);
    }
    auto *picture = new QLabel;
    picture->setPixmap(logo);
    picture->setFixedSize(kLogoPx, kLogoPx);

    auto *name = new QLabel(QCoreApplication::applicationName());
    name->setFixedHeight(32);
    name->setStyleSheet(QStringLiteral("font-size: 32px; font-weight:bold; height: 5px"));
    auto *version = new QLabel(tr("Version %1").arg(QCoreApplication::applicationVersion()));
    version->setStyleSheet(QStringLiteral("font-size: 15px"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretches above and below keep the group centred vertically.
    layout->addStretch();
    layout->addWidget(picture, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    layout->addWidget(name, 0, Qt::AlignCenter);
    layout->addWidget(version, 0, Qt::AlignCenter);
    layout->addStretch();
}

#include "moc_WLogo.cpp"
