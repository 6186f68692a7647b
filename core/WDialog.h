// The application's one message dialog: frameless and application-modal, with an optional head
// line, a body and a row of buttons that each close the dialog and then run their action.
// However it is closed, it deletes itself later, so it is always made with new. GUI thread only.
#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class WDialog : public QDialog {
    Q_OBJECT
public:
    explicit WDialog(QWidget *parent);

    // Adds a button to the end of the row. Pressing it deletes the dialog later, closes it and
    // then runs action (when given).
    WDialog *Button(const QString &text, const std::function<void()> &action = {});
    // Puts an HTML message in the body's place; open shows the dialog without blocking.
    WDialog *Message(const QString &html, bool open);

    // The head line, hidden until a caller sets its text and shows it.
    QLabel *Head() const { return m_head; }
    QWidget *Body() const { return m_body; }
    // Replaces the body; the old body is deleted.
    void SetBody(QWidget *body);

protected:
    bool event(QEvent *e) override;

private:
    void CentreOnParent();

    bool m_dragging = false;
    QPoint m_origin; // global mouse position at the last drag step
    QWidget *m_body = nullptr;
    QLabel *m_head = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};
