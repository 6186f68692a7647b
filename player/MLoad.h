// Loading overlay of the player area: a spinner with the cache progress and, while the source
// waits for the network, a status line and a "Network Help" button. User-interface thread only.
#pragma once

#include <QColor>
#include <QFrame>
#include <QUrl>

class QLabel;
class QPushButton;
class WLoad;

class MLoad : public QFrame {
    Q_OBJECT
public:
    explicit MLoad(QWidget *parent = nullptr);

    // Shows the overlay with the spinner at fraction (< 1); the status line and the help
    // button show only with a non-empty text.
    void Progress(double fraction, QString const &text);
    // Stops the spinner and hides the overlay.
    void Stop();
    bool Shown() const { return m_shown; }

    // Web site host with the language path; "Network Help" opens its "/player/" page.
    void SetDomain(QString const &domain) { m_domain = domain; }
    QUrl HelpUrl() const;

    WLoad *Spinner() const { return m_spinner; }
    QLabel *Status() const { return m_status; }
    QPushButton *Help() const { return m_help; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The box keeps at most 350 x 210 unless its column needs more height for the status.
    void FitBox();

    bool m_shown = false;
    QString m_domain;
    QColor m_colour;
    QWidget *m_box;
    WLoad *m_spinner;
    QLabel *m_status;
    QPushButton *m_help;
};
