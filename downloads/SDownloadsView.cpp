// The download list pane's widgets: header buttons, the two notices and the list area.
#include "downloads/SDownloads.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/ServiceHosts.h"
#include "downloads/DownloadStyle.h"
#include "player/BButton.h"

namespace {
constexpr int kNoticeMarginPx = 15;
constexpr int kListMarginPx = 15;
constexpr int kRowSpacingPx = 15;

QLabel *Notice(QString const &text) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(kNoticeMarginPx, kNoticeMarginPx, kNoticeMarginPx, kNoticeMarginPx);
    label->setStyleSheet(QLatin1String(DownloadStyle::kNotice));
    return label;
}
} // namespace

void SDownloads::BuildView() {
    Title()->setText(tr("Download List"));
    int slot = 0;
    for (char const *name : {"play", "pause", "play_on", "pause_on"})
        m_icons[slot++] = QIcon(QStringLiteral(":/img/%1.svg").arg(HeadIcon(QLatin1String(name))));
    // After the title row's stretch, so they stand at its far end.
    m_reset = new BButton(HeadIcon(QStringLiteral("refresh")), tr("Reset Errors"), kButtonIconPx,
                          kButtonPx);
    m_pause = new BButton(HeadIcon(QStringLiteral("pause")), tr("Pause/Download"), kButtonIconPx,
                          kButtonPx);
    m_help = new BButton(HeadIcon(QStringLiteral("help")), tr("Downloads Help"), kButtonIconPx,
                         kButtonPx);
    m_pauseIcon = QStringLiteral("pause");
    m_reset->hide();
    TitleLayout()->addWidget(m_reset);
    TitleLayout()->addWidget(m_pause);
    TitleLayout()->addWidget(m_help);
    connect(m_reset, &QPushButton::clicked, this, &SDownloads::Reset);
    // The learner's resume keeps the item that playback holds out of the queue.
    connect(m_pause, &QPushButton::clicked, this, [this] { Apply(!m_paused, QByteArray()); });
    connect(m_help, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("https://%1/player/help/downloads").arg(ServiceHosts::Service())));
    });

    // Under the header, above the list.
    m_off = Notice(tr("Downloads Off."));
    m_empty = Notice(tr("Downloads Empty."));
    MainLayout()->insertWidget(1, m_off);
    MainLayout()->insertWidget(2, m_empty);

    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(kListMarginPx, kListMarginPx, kListMarginPx, kListMarginPx);
    outer->setSpacing(0);
    auto *inner = new QWidget;
    m_list = new QVBoxLayout(inner);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(kRowSpacingPx);
    outer->addWidget(inner);
    outer->addStretch(); // the rows gather at the top
    SetContent(content);
}
