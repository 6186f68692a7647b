// Proxy style that makes a left click on a slider jump straight to the clicked position instead
// of paging. User-interface thread only.
#pragma once

#include <QProxyStyle>

class SClickable : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, QStyleOption const *option = nullptr,
                  QWidget const *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
