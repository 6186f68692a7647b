#include "settings/SSettings.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAudioDeviceInfo>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyle>
#include <QUrl>

#include "core/Configs.h"
#include "core/ServiceHosts.h"
#include "core/Startup.h"
#include "core/WDialog.h"
#include "downloads/SDownloads.h"
#include "player/BButton.h"
#include "player/WSlider.h"
#include "settings/WList.h"

namespace {
constexpr int kFormMarginPx = 15;
constexpr int kFormHSpacingPx = 15;
constexpr int kFormVSpacingPx = 10;
constexpr int kSectionTopPx = 15;
constexpr int kSectionBottomPx = 5;
constexpr int kQualitySpacingPx = 25;

const char *const kOff = "Off";
const char *const kAuto = "Auto";
const char *const kDefaultDevice = "Default Output Device";
} // namespace

SSettings::SSettings(SDownloads *downloads, QWidget *parent)
    : WPane(parent), m_downloads(downloads), m_reset([] { CONFS->Reset(); }) {
    Title()->setText(tr("Settings"));
    m_help = new BButton(HeadIcon(QStringLiteral("help")), tr("Settings Help"), kButtonIconPx,
                         kButtonPx);
    TitleLayout()->addWidget(m_help);
    connect(m_help, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("https://%1/player/help/setting").arg(ServiceHosts::Service())));
    });

    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setContentsMargins(kFormMarginPx, kFormMarginPx, kFormMarginPx, kFormMarginPx);
    form->setHorizontalSpacing(kFormHSpacingPx);
    form->setVerticalSpacing(kFormVSpacingPx);
    form->setLabelAlignment(Qt::AlignLeft);
    InitGeneral(form);
    InitDownload(form);
    InitNetwork(form);
    InitVideo(form);
    InitAudio(form);
    InitActions(form);
    form->setItem(form->rowCount(), QFormLayout::SpanningRole,
                  new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    SetContent(content);
}

QRadioButton *SSettings::Quality(int quality) const {
    return qobject_cast<QRadioButton *>(m_quality->button(quality));
}

void SSettings::Section(QFormLayout *form, QString const &title, bool first) {
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("sect"));
    label->setContentsMargins(0, first ? 0 : kSectionTopPx, 0, kSectionBottomPx);
    form->addRow(label);
}

void SSettings::WheelWhenFocused(QWidget *control) {
    // A click or the tab key gives the focus; the wheel alone never does.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

bool SSettings::eventFilter(QObject *watched, QEvent *event) {
    QEvent::Type const type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
        if (auto *box = qobject_cast<QCheckBox *>(watched)) {
            // The indicator and the text, at the start of the row in its direction.
            QRect const active = QStyle::visualRect(
                box->layoutDirection(), box->rect(),
                QRect(0, 0, std::min(box->sizeHint().width(), box->width()), box->height()));
            if (!active.contains(static_cast<QMouseEvent *>(event)->pos()))
                return true;
        }
    }
    if (type == QEvent::Wheel) {
        auto *control = qobject_cast<QWidget *>(watched);
        if (control && !control->hasFocus()) {
            // Declined, so it goes on to the page's scroll area.
            event->ignore();
            return true;
        }
    }
    return WPane::eventFilter(watched, event);
}

QComboBox *SSettings::List(QStringList const &entries) {
    // Sized by the room of its row, not by its longest entry: a long device name would
    // otherwise widen the whole page past the sidebar.
    auto *box = new WList;
    WheelWhenFocused(box);
    box->addItems(entries);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Hours, rates and device names read left to right in every language.
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

QCheckBox *SSettings::Flag(QString const &text, bool checked, std::function<void(bool)> store) {
    auto *box = new QCheckBox(text);
    // The row is wider than the box's indicator and text: a click on the empty rest of it
    // does nothing (eventFilter).
    box->installEventFilter(this);
    box->setChecked(checked);
    connect(box, &QCheckBox::clicked, this, std::move(store));
    return box;
}

void SSettings::InitGeneral(QFormLayout *form) {
    Section(form, tr("General Settings"), true);
    m_language = List(Startup::Languages());
    // No entry matches an empty name, and the list then shows its first entry.
    const int index = m_language->findText(CONFS->plang);
    if (index >= 0)
        m_language->setCurrentIndex(index);
    connect(m_language, &QComboBox::currentTextChanged, this, &SSettings::ChangeLanguage);
    form->addRow(tr("Language"), m_language);

    m_continue = Flag(tr("Continue Playback"), CONFS->pcont, [](bool on) {
        CONFS->pcont = on;
        CONFS->Update(QStringLiteral("pcont"), int(on));
    });
    form->addRow(m_continue);
    m_focusPause = Flag(tr("Pause on Focus Lost"), CONFS->ppause, [](bool on) {
        CONFS->ppause = on;
        CONFS->Update(QStringLiteral("ppause"), int(on));
    });
    form->addRow(m_focusPause);
}

void SSettings::InitDownload(QFormLayout *form) {
    Section(form, tr("Night Download"));
    QStringList hours{QLatin1String(kOff)};
    for (int hour = 0; hour < kLastHour; ++hour)
        hours << QString::number(hour);
    m_fromBox = List(hours);
    m_tillBox = List({QLatin1String(kOff)});
    m_tillBox->setEnabled(false);
    form->addRow(tr("From"), m_fromBox);
    form->addRow(tr("Till"), m_tillBox);
    auto *warn = new QLabel(QStringLiteral("<div>%1</div>").arg(tr("Dl Warn.")));
    warn->setWordWrap(true);
    form->addRow(warn);

    connect(m_tillBox, &QComboBox::currentTextChanged, this, &SSettings::ChangeTill);
    // Connected first, so that selecting the stored start hour stores and schedules it the
    // same way a choice of the learner does.
    connect(m_fromBox, &QComboBox::currentTextChanged, this, &SSettings::ChangeFrom);
    const int from = m_fromBox->findText(QString::number(CONFS->dlfrom));
    if (CONFS->dlfrom < 0 || from < 0) {
        m_from = -1;
        m_downloads->Set(-1, 0);
    } else {
        m_fromBox->setCurrentIndex(from);
    }
}

void SSettings::InitNetwork(QFormLayout *form) {
    Section(form, tr("Network Settings"));
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayoutDirection(Qt::LeftToRight);
    m_bufferLabel = new QLabel(BufferText(CONFS->pcache));
    m_bufferLabel->setFixedWidth(kBufferLabelPx);
    // The store takes one size more than the slider offers; a stored 100 is shown as it is
    // used, at the slider's end, not as the 99 the slider would clamp it to.
    m_buffer = new WSlider(kBufferMin, std::max(kBufferMax, CONFS->pcache.load()), CONFS->pcache);
    m_buffer->setOrientation(Qt::Horizontal);
    WheelWhenFocused(m_buffer);
    layout->addWidget(m_bufferLabel);
    layout->addWidget(m_buffer);
    form->addRow(row);
    // The label follows every value; only a released drag is stored, so the wheel and the
    // keys change what the label says but nothing else.
    connect(m_buffer, &QSlider::valueChanged, this,
            [this](int value) { m_bufferLabel->setText(BufferText(value)); });
    connect(m_buffer, &QSlider::sliderReleased, this, [this] {
        CONFS->pcache = m_buffer->value();
        CONFS->Update(QStringLiteral("pcache"), m_buffer->value());
    });

    m_low = Flag(tr("Download Low Complexity File"), CONFS->vlow, [](bool on) {
        CONFS->vlow = on;
        CONFS->Update(QStringLiteral("vlow"), int(on));
    });
    form->addRow(m_low);
}

// The same devices playback picks from: those of the default device's back end. A stored device
// that is not among them shows the default entry, as playback then uses it; nothing is stored.
void SSettings::FillDevices() {
    if (m_devicesListed)
        return;
    m_devicesListed = true;
    QStringList devices{QLatin1String(kDefaultDevice)};
    const QString realm = QAudioDeviceInfo::defaultOutputDevice().realm();
    for (const QAudioDeviceInfo &d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
        if (d.realm() == realm && !devices.contains(d.deviceName()))
            devices << d.deviceName();
    const QSignalBlocker quiet(m_device);
    m_device->clear();
    m_device->addItems(devices);
    m_device->setCurrentIndex(std::max(0, m_device->findText(CONFS->adevice)));
}

void SSettings::showEvent(QShowEvent *event) {
    WPane::showEvent(event);
    FillDevices();
    // Measured once the style sheet has given the label its font, with the widest value the
    // store can hold, so the slider does not move while its value changes.
    m_bufferLabel->ensurePolished();
    const int widest = m_bufferLabel->fontMetrics().horizontalAdvance(BufferText(100)) +
                       m_bufferLabel->contentsMargins().left() +
                       m_bufferLabel->contentsMargins().right() + 2 * m_bufferLabel->margin();
    m_bufferLabel->setFixedWidth(std::max(kBufferLabelPx, widest));
    // A list's popup is a window of its own, which the page's font does not reach by itself.
    for (QComboBox *list : findChildren<QComboBox *>())
        list->view()->setFont(m_bufferLabel->font());
}

QString SSettings::BufferText(int mib) const {
    return QStringLiteral("%1 %2MB").arg(tr("Buffer")).arg(mib);
}

void SSettings::InitVideo(QFormLayout *form) {
    Section(form, tr("Video Settings"));
    m_gpu = Flag(tr("Render Video Using GPU"), CONFS->vgpu, [](bool on) {
        CONFS->vgpu = on;
        CONFS->Update(QStringLiteral("vgpu"), int(on));
    });
    form->addRow(m_gpu);

    auto *group = new QGroupBox;
    group->setFlat(true);
    group->setStyleSheet(QStringLiteral("QGroupBox {border: none; margin: 0; padding: 0}"));
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kQualitySpacingPx);
    m_quality = new QButtonGroup(this);
    const QString names[] = {tr("High"), tr("Medium"), tr("Low")};
    for (int quality = 1; quality <= 3; ++quality) {
        auto *button = new QRadioButton(names[quality - 1]);
        button->setChecked(quality == CONFS->vquality);
        m_quality->addButton(button, quality);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(m_quality, &QButtonGroup::idToggled, this, [](int quality, bool checked) {
        if (checked)
            CONFS->Quality(quality);
    });
    form->addRow(tr("Quality"), group);
}

void SSettings::InitAudio(QFormLayout *form) {
    Section(form, tr("Audio Settings"));
    // Listing the devices asks every sound back end and costs a noticeable part of the start;
    // the list is filled when the page is first shown (FillDevices). Until then it holds the
    // stored choice, so the control already shows it.
    QStringList devices{QLatin1String(kDefaultDevice)};
    if (!CONFS->adevice.isEmpty() && !devices.contains(CONFS->adevice))
        devices << CONFS->adevice;
    m_device = List(devices);
    m_device->setCurrentIndex(std::max(0, m_device->findText(CONFS->adevice)));
    connect(m_device, &QComboBox::currentTextChanged, this, [](QString const &text) {
        CONFS->SetText(&Configs::adevice, text);
        CONFS->Update(QStringLiteral("adevice"), text);
    });
    form->addRow(tr("Device"), m_device);

    m_sampleType = List({QLatin1String(kAuto), QStringLiteral("Float"), QStringLiteral("Int16"),
                         QStringLiteral("Int32"), QStringLiteral("UInt8")});
    m_sampleType->setCurrentIndex(std::max(0, m_sampleType->findText(CONFS->asample)));
    connect(m_sampleType, &QComboBox::currentTextChanged, this, [](QString const &text) {
        CONFS->SetText(&Configs::asample, text);
        CONFS->Update(QStringLiteral("asample"), text);
    });
    form->addRow(tr("Sample Type"), m_sampleType);

    QStringList rates{QLatin1String(kAuto)};
    for (int rate : {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000})
        rates << QString::number(rate);
    // Playback asks the device for any stored rate, also one the list does not offer: that
    // one is shown as an entry of its own rather than as "Auto". Nothing is stored.
    const int rate = CONFS->arate;
    if (rate != 0 && !rates.contains(QString::number(rate)))
        rates << QString::number(rate);
    m_sampleRate = List(rates);
    m_sampleRate->setCurrentIndex(
        rate == 0 ? 0 : std::max(0, m_sampleRate->findText(QString::number(rate))));
    connect(m_sampleRate, &QComboBox::currentTextChanged, this, [](QString const &text) {
        CONFS->arate = text == QLatin1String(kAuto) ? 0 : text.toInt();
        CONFS->Update(QStringLiteral("arate"), CONFS->arate.load());
    });
    form->addRow(tr("Sample Rate"), m_sampleRate);

    m_mono = Flag(tr("Mono Audio"), CONFS->amono != 0, [](bool on) {
        CONFS->amono = on ? 1 : 0;
        CONFS->Update(QStringLiteral("amono"), CONFS->amono.load());
    });
    form->addRow(m_mono);
    m_amplify = Flag(tr("Amplify Audio"), CONFS->aamp != 0, [](bool on) {
        CONFS->aamp = on ? 1 : 0;
        CONFS->Update(QStringLiteral("aamp"), CONFS->aamp.load());
    });
    form->addRow(m_amplify);
}

void SSettings::InitActions(QFormLayout *form) {
    m_resetButton = new QPushButton(tr("Reset Database"));
    m_resetButton->setObjectName(QStringLiteral("reset"));
    m_resetButton->setFlat(true);
    connect(m_resetButton, &QPushButton::clicked, this, &SSettings::AskReset);
    form->addRow(m_resetButton);
}

WDialog *SSettings::Ask() {
    m_dialog = new WDialog(window());
    // Only this window waits for the answer.
    m_dialog->setWindowModality(Qt::WindowModal);
    return m_dialog;
}

void SSettings::ChangeLanguage(QString const &language) {
    CONFS->Lang(language);
    // The catalogue is loaded at start-up, so the new language shows after a restart.
    Ask()
        ->Button(tr("Later"))
        ->Button(tr("Restart"), [] { CONFS->Relaunch(); })
        ->Message(tr("Language Change Restart."), true);
}

void SSettings::AskReset() {
    Ask()
        ->Button(tr("Cancel"))
        ->Button(QStringLiteral("Reset DB"), [this] { m_reset(); })
        ->Message(tr("Reset Database?"), true);
}

void SSettings::ChangeFrom(QString const &text) {
    const bool off = text == QLatin1String(kOff);
    const int from = off ? -1 : text.toInt();
    CONFS->dlfrom = from;
    CONFS->Update(QStringLiteral("dlfrom"), from);
    m_tillBox->setEnabled(!off);
    if (off) {
        // "Till" keeps its entries and the stored end hour for the next start hour.
        m_from = -1;
        m_downloads->Set(-1, 0);
        return;
    }
    QSignalBlocker block(m_tillBox);
    // A stored end hour outside the offered ones is brought to the nearest offered.
    const int till = std::clamp<int>(CONFS->dltill, from + 1, kLastHour);
    m_tillBox->clear();
    for (int hour = from + 1; hour <= kLastHour; ++hour)
        m_tillBox->addItem(QString::number(hour));
    CONFS->DlTill(till);
    m_tillBox->setCurrentText(QString::number(till));
    m_from = from;
    m_downloads->Set(from, till);
}

void SSettings::ChangeTill(QString const &text) {
    CONFS->DlTill(text.toInt());
    m_downloads->Set(m_from, text.toInt());
}

#include "moc_SSettings.cpp"
