// A one-line label that shows its text cut at its logical end, with an ellipsis, to the smaller
// of a longest width and the room its layout gives it, and cuts it again when that room changes.
// It asks its layout for the room of the whole text. Before it is first laid out it cuts only
// at the longest width. User-interface thread only.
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
    // The room of the whole text, up to the longest width.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // sized: the label has just been given its size.
    void Elide(bool sized = false);

    int m_longestPx;
    QString m_full;
    QString m_shown; // what Elide set last; another text came through setText
};
