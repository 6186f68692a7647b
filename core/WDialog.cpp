#include "core/WDialog.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const QSize kMinimumSize(330, 100);
const int kMessageMinHeightPx = 80;
const int kButtonRowPx = 40; // room left under the message for the button row

} // namespace

WDialog::WDialog(QWidget *parent) : QDialog(parent) {
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(kMinimumSize);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_head = new QLabel(this);
    m_head->setObjectName("head");
    m_head->hide();
    m_layout->addWidget(m_head);

    m_body = new QWidget(this);
    m_layout->addWidget(m_body);

    QFrame *row = new QFrame(this);
    row->setObjectName("btns");
    m_buttons = new QHBoxLayout(row);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(1);
    m_layout->addWidget(row);

    if (parent)
        CentreOnParent();
    // Escape or the window system put the dialog away without a button: it goes all the same.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

WDialog *WDialog::Button(const QString &text, const std::function<void()> &action) {
    QPushButton *button = new QPushButton(text, m_buttons->parentWidget());
    m_buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action] {
        deleteLater();
        close();
        if (action)
            action();
    });
    return this;
}

WDialog *WDialog::Message(const QString &html, bool open) {
    QLabel *label = new QLabel("<div>" + html + "</div>", this);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    label->setStyleSheet("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5");
    label->setWordWrap(true);
    label->setMinimumHeight(kMessageMinHeightPx);
    // A rich-text label keeps mouse moves for itself; the message is only read, so the mouse
    // is left to the dialog, which is dragged by it.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    SetBody(label);
    if (open)
        QDialog::open();
    // The label has its real height only once the layout has run at the dialog's own size,
    // which for a dialog that is not shown yet has not happened.
    adjustSize();
    m_layout->invalidate();
    m_layout->activate();
    setFixedHeight(label->height() + kButtonRowPx);
    if (parentWidget())
        CentreOnParent();
    return this;
}

void WDialog::SetBody(QWidget *body) {
    delete m_layout->replaceWidget(m_body, body);
    delete m_body;
    m_body = body;
}

void WDialog::CentreOnParent() {
    const QWidget *window = parentWidget()->window();
    const QPoint centre = window->mapToGlobal(window->rect().center());
    move(centre - rect().center());
}

bool WDialog::event(QEvent *e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const QMouseEvent *me = static_cast<QMouseEvent *>(e);
        m_dragging = me->button() == Qt::LeftButton;
        if (m_dragging)
            m_origin = me->globalPos();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint global = static_cast<QMouseEvent *>(e)->globalPos();
            move(pos() + global - m_origin);
            m_origin = global;
        }
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

#include "moc_WDialog.cpp"
