// A one-line label that shows its text cut at the right, with an ellipsis, to the smaller of a
// longest width and the room its layout gives it, and cuts it again when that room changes.
// User-interface thread only.
#pragma once

#include <QLabel>

class LElide : public QLabel {
    Q_OBJECT
public:
    explicit LElide(int longestPx, QWidget *parent = nullptr);

    // The whole text; the label shows as much of it as fits.
    void SetFullText(QString const &text);
    QString FullText() const { return m_full; }

    // Any room will do: the text is cut to it.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Elide();

    int m_longestPx;
    QString m_full;
};
