/*
 * Shows a bare black window with a logo and offers two ways to close it, the button and Escape,
 * since a frameless window has no title bar.
 */
#include "app/WPlaceholder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QSize kWindowSize(960, 600);
const int kLogoPx = 190; // half the skin logo's size
} // namespace

WPlaceholder::WPlaceholder() {
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet("background: #000");
    resize(kWindowSize);

    QVBoxLayout *layout = new QVBoxLayout(this);
    QPushButton *close = new QPushButton(tr("Close"), this);
    // The window's style sheet also applies to its children, so the button is black too and needs
    // light text.
    close->setStyleSheet("color: #FFF");
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);

    QLabel *logo = new QLabel(this);
    const QPixmap pixmap(":/skin/logo");
    // Without the picture the label stays empty, but still fills the space below the button.
    if (!pixmap.isNull())
        logo->setPixmap(
            pixmap.scaled(kLogoPx, kLogoPx, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(logo, 1, Qt::AlignCenter);
    show();
}

void WPlaceholder::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(e);
}
