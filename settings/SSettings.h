// The settings page: a sidebar pane whose controls write every user setting into the settings
// record and the store the moment they change, hand the night-download hours to the download
// queue and offer a restart after a language change. User-interface thread.
#pragma once

#include <functional>

#include <QPointer>
#include <QString>

#include "core/WDialog.h"
#include "player/WPane.h"

class BButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class SDownloads;
class WSlider;

class SSettings : public WPane {
    Q_OBJECT
public:
    // The buffer label's width, widened when the styled font needs more for "Buffer 100MB".
    static constexpr int kBufferLabelPx = 70;
    static constexpr int kBufferMin = 1;
    static constexpr int kBufferMax = 99; // MiB; the store accepts up to 100
    static constexpr int kLastHour = 24;  // a window till 24 closes at midnight

    // Builds the page from the settings record and hands the stored night-download hours to
    // the queue, which starts its schedule.
    explicit SSettings(SDownloads *downloads, QWidget *parent = nullptr);

    // Replaces what "Reset DB" does (tests); by default the database is deleted and the
    // application relaunched.
    void SetReset(std::function<void()> reset) { m_reset = std::move(reset); }

    // The start hour of the night window handed to the queue, -1 while "Off".
    int StartHour() const { return m_from; }
    // The dialog opened last by a language change or "Reset Database", while it is open.
    WDialog *Dialog() const { return m_dialog; }

    BButton *Help() const { return m_help; }
    QComboBox *Language() const { return m_language; }
    QCheckBox *Continue() const { return m_continue; }
    QCheckBox *FocusPause() const { return m_focusPause; }
    QComboBox *From() const { return m_fromBox; }
    QComboBox *Till() const { return m_tillBox; }
    WSlider *Buffer() const { return m_buffer; }
    QLabel *BufferLabel() const { return m_bufferLabel; }
    QCheckBox *Low() const { return m_low; }
    QCheckBox *Gpu() const { return m_gpu; }
    // 1 "High", 2 "Medium", 3 "Low".
    QRadioButton *Quality(int quality) const;
    QComboBox *Device() const { return m_device; }
    QComboBox *SampleType() const { return m_sampleType; }
    QComboBox *SampleRate() const { return m_sampleRate; }
    QCheckBox *Mono() const { return m_mono; }
    QCheckBox *Amplify() const { return m_amplify; }
    QPushButton *ResetButton() const { return m_resetButton; }

protected:
    void showEvent(QShowEvent *event) override;
    // Lists and the slider leave the wheel to the page unless the learner has focused them;
    // check boxes take clicks only on their indicator and text.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitGeneral(QFormLayout *form);
    void InitDownload(QFormLayout *form);
    void InitNetwork(QFormLayout *form);
    void InitVideo(QFormLayout *form);
    void InitAudio(QFormLayout *form);
    void InitActions(QFormLayout *form);
    void FillDevices();

    void Section(QFormLayout *form, QString const &title, bool first = false);
    QComboBox *List(QStringList const &entries);
    // A check box showing checked; a click hands the new state to store.
    QCheckBox *Flag(QString const &text, bool checked, std::function<void(bool)> store);
    QString BufferText(int mib) const;
    // The wheel over control changes it only while it has the focus; otherwise the page scrolls.
    void WheelWhenFocused(QWidget *control);

    void ChangeLanguage(QString const &language);
    void ChangeFrom(QString const &text);
    void ChangeTill(QString const &text);
    void AskReset();
    WDialog *Ask();

    SDownloads *m_downloads;
    int m_from = -1;
    std::function<void()> m_reset;
    QPointer<WDialog> m_dialog;

    BButton *m_help = nullptr;
    QComboBox *m_language = nullptr;
    QCheckBox *m_continue = nullptr;
    QCheckBox *m_focusPause = nullptr;
    QComboBox *m_fromBox = nullptr;
    QComboBox *m_tillBox = nullptr;
    WSlider *m_buffer = nullptr;
    QLabel *m_bufferLabel = nullptr;
    QCheckBox *m_low = nullptr;
    QCheckBox *m_gpu = nullptr;
    QButtonGroup *m_quality = nullptr;
    QComboBox *m_device = nullptr;
    bool m_devicesListed = false;
    QComboBox *m_sampleType = nullptr;
    QComboBox *m_sampleRate = nullptr;
    QCheckBox *m_mono = nullptr;
    QCheckBox *m_amplify = nullptr;
    QPushButton *m_resetButton = nullptr;
};
