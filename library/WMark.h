// The progress mark of a content row: a ring filling with the share watched of a media item, a
// check once the item counts as watched, an exam passed or a text read, or a short note (an
// exam's retake wait). Shows state only; the row sets it. GUI thread.
#pragma once

#include <QString>
#include <QWidget>

class WMark : public QWidget {
    Q_OBJECT
public:
    enum Look { Nothing, Ring, Check, Note };
    struct State {
        Look look = Nothing;
        int percent = 0; // Ring: 0..100
        QString text;    // Note: the text shown; every look: the tooltip
        bool operator==(State const &other) const {
            return look == other.look && percent == other.percent && text == other.text;
        }
        bool operator!=(State const &other) const { return !(*this == other); }
    };

    static constexpr int kRingPx = 13; // as tall as the row's type icon

    explicit WMark(QWidget *parent = nullptr);

    void SetState(State const &state);
    State const &Current() const { return m_state; }
    // The row is highlighted: drawn in the highlight's text colour.
    void SetOnAccent(bool onAccent);
    bool OnAccent() const { return m_onAccent; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont NoteFont() const;

    State m_state;
    bool m_onAccent = false;
};
