// Top bar of the player area: the application-name button and the window buttons. The main
// window wires the buttons. User-interface thread only.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QUrl>

class BButton;
class QPushButton;

class WHead : public QFrame {
    Q_OBJECT
public:
    // Screens that the bar floats over keep their content below it.
    static constexpr int kHeightPx = 70;

    explicit WHead(QWidget *parent = nullptr);

    // Web site host with the language path; the name button opens its home page.
    void SetDomain(QString const &domain) { m_domain = domain; }
    QUrl HomeUrl() const;

    QPushButton *Name() const { return m_name; }
    BButton *Pin() const { return m_pin; }
    BButton *Min() const { return m_min; }
    BButton *Max() const { return m_max; }
    BButton *Norm() const { return m_norm; }
    BButton *Full() const { return m_full; }
    BButton *Close() const { return m_close; }
    // The pin button's icon for the always-on-top state.
    QIcon PinIcon(bool onTop) const { return onTop ? m_pinOnIcon : m_pinIcon; }

private:
    QString m_domain;
    QIcon m_pinIcon;
    QIcon m_pinOnIcon;
    QPushButton *m_name;
    BButton *m_pin;
    BButton *m_min;
    BButton *m_max;
    BButton *m_norm;
    BButton *m_full;
    BButton *m_close;
};
