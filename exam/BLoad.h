// The exam screen's flat button: a text with a small spinner that turns while the button waits
// for an answer; a click is ignored meanwhile. User-interface thread only.
#pragma once

#include <QColor>
#include <QFrame>

class QLabel;
class WLoad;

class BLoad : public QFrame {
    Q_OBJECT
public:
    explicit BLoad(QString const &text, QWidget *parent = nullptr);

    // While loading, the spinner turns and clicks do nothing.
    void SetLoading(bool loading);
    bool Loading() const { return m_loading; }
    WLoad *Spinner() const { return m_spinner; }
    QLabel *Label() const { return m_label; }

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_loading = false;
    QColor m_colour{QStringLiteral("#FFF")}; // the spinner's, which keeps a pointer to it
    WLoad *m_spinner;
    QLabel *m_label;
};
