// The frame of every sidebar pane: a header with a back button and a title over a kinetic
// scroll area whose content widget the pane replaces when it rebuilds. Also the eliding and
// direction-mark rules that every list text of the sidebar follows. GUI thread.
#pragma once

#include <QString>
#include <QWidget>

#include "player/LElide.h"

class BButton;
class QFontMetrics;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class WPane : public QWidget {
    Q_OBJECT
public:
    // List texts are elided with the shared font metrics, whose scale makes this cut only
    // extreme lengths.
    static constexpr int kElidePx = 2300;
    static constexpr int kButtonIconPx = 18;
    static constexpr int kButtonPx = 30;

    // Builds the frame, hidden, with an empty content widget.
    explicit WPane(QWidget *parent = nullptr);

    // Metrics of the interface font at the point size whose average character is about 7.8 px
    // wide, made by the main window and kept for the whole run; list texts are elided with it
    // at kElidePx, so only extreme lengths are cut.
    static QFontMetrics *fmetrics;

    // text elided on the right to kElidePx with fmetrics; unchanged before the metrics
    // exist.
    static QString Elide(QString const &text);
    // U+200E when the interface runs left to right, U+200F otherwise: put in front of list
    // texts so that mixed-script titles line up with the interface direction.
    static QString DirMark();
    // The interface's direction as rich text names it ("ltr", "rtl"): descriptions are laid
    // out in it, whatever their own script.
    static QString Direction();
    // The name of the header's look of the light icon `name`: dark on the header's accent.
    static QString HeadIcon(QString const &name) { return name + QStringLiteral("_h"); }

    QWidget *TitleRow() const { return m_titleRow; }
    QWidget *Content() const { return m_content; }
    QVBoxLayout *MainLayout() const { return m_main; }
    QVBoxLayout *HeadLayout() const { return m_head; }
    QHBoxLayout *TitleLayout() const { return m_titleLayout; }
    QLabel *Title() const { return m_title; }
    BButton *Back() const { return m_back; }
    QScrollArea *Scroll() const { return m_scroll; }

    // Makes content what the scroll area shows; the previous content is deleted later together
    // with everything in it.
    void SetContent(QWidget *content);

protected:
    QWidget *m_titleRow;
    QWidget *m_content;
    QVBoxLayout *m_main;
    QVBoxLayout *m_head;
    QHBoxLayout *m_titleLayout;
    LElide *m_title;
    BButton *m_back;
    QScrollArea *m_scroll;
    QVBoxLayout *m_holder; // holds the content inside the scroll area
};
