// A drop-down list of the settings page whose width does not follow its entries: the list takes
// the room its row gives it, the shown entry is cut with an ellipsis where that room ends, and
// the popup is wide enough for the longest entry. User-interface thread only.
#pragma once

#include <QComboBox>

class WList : public QComboBox {
    Q_OBJECT
public:
    explicit WList(QWidget *parent = nullptr);

    // The shown entry as it fits the list's text field.
    QString ShownText() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
