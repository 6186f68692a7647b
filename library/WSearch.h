// Anything in a searchable pane that a query can hide: segments and content rows. Also the
// description label that both show under their first line. GUI thread.
#pragma once

#include <QFrame>
#include <QMargins>

class QLabel;

class WSearch : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

    // Applies a lower-cased query; shows or hides the widget and returns whether it is visible.
    virtual bool Search(QString const &query) = 0;

    // Whether an HTML description shows any text: markup and whitespace alone count as empty.
    static bool HasText(QString const &html);
    // The rich-text description label, object name "desc": word wrap, links open in the
    // browser. lead goes in front of the description inside its block (a direction mark).
    static QLabel *MakeDesc(QString const &html, QString const &lead, QMargins const &margins);
    // html with lead (a direction mark, a number) put inside its first block: in front of a
    // paragraph it would make a block of its own, an empty line, with a direction of its own.
    static QString InFirstBlock(QString const &lead, QString const &html);
};
