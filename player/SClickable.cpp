/*
 * Answers the slider's absolute-position hint with the left button and leaves other hints to the
 * base style.
 */
#include "player/SClickable.h"

int SClickable::styleHint(StyleHint hint, QStyleOption const *option, QWidget const *widget,
                          QStyleHintReturn *returnData) const {
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
