// A label whose plain text wraps at word boundaries and, where a word is longer than a line (an
// address), anywhere inside it, so that none of it is cut. It is as tall as its lines at the
// width its layout gives it. User-interface thread only.
#pragma once

#include <QLabel>
#include <QStringList>

class QTextLayout;

class LWrap : public QLabel {
    Q_OBJECT
public:
    explicit LWrap(QWidget *parent = nullptr);

    // The lines the text takes at width pixels of content.
    QStringList Lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in lines of width pixels; returns the height they take.
    qreal LayOut(QTextLayout *layout, int width) const;
};
