/*
 * Builds one row of the download queue and switches what it shows. The constructor lays out the
 * delete button, the name and the progress text; the spinner and the error icon join that same
 * layout later, on the first Pause and the first Fail. Pause also clears an earlier error, while
 * Fail leaves the spinner and the state field as they are.
 */
#include "downloads/WDownload.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>

#include "downloads/DownloadStyle.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "player/BButton.h"
#include "player/WLoad.h"

namespace {
constexpr int kDeleteIconPx = 10;
constexpr int kDeleteButtonPx = 14;
constexpr int kSpinnerPx = 14;
constexpr int kSpinnerPenPx = 3;
constexpr int kErrorBottomPx = 2; // lines the icon up with the text's baseline
// The spinner of a row is given this object's address, so it has to live as long as the rows do.
QColor kSpinnerColour{QLatin1String(DownloadStyle::kSpinner)};
} // namespace

WDownload::WDownload(SDownloads *queue, int id, QByteArray const &lid, QByteArray const &cid,
                     QByteArray const &mid, int low, qint64 size, QString const &name)
    : m_id(id), m_lid(lid), m_cid(cid), m_mid(mid), m_low(low), m_size(size), m_name(name) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_delete = new BButton(QStringLiteral("close"), tr("Delete"), kDeleteIconPx, kDeleteButtonPx);
    layout->addWidget(m_delete);
    m_nameLabel = new QLabel(this);
    // Measured once, in the label's font at this moment; a later font change does not shorten the
    // name again.
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, kNameElidePx));
    m_nameLabel->setToolTip(name);
    layout->addWidget(m_nameLabel);
    layout->addStretch();
    m_progress = new QLabel(this);
    layout->addWidget(m_progress);
    // With the queue as context, the connection ends when the queue is destroyed, so a click
    // cannot reach a deleted one.
    connect(m_delete, &QPushButton::clicked, queue, [queue, this] { queue->Delete(this); });
}

QString WDownload::ErrorText(int code, int fileError) {
    switch (code) {
    case SDownloader::kNoSpace:
        return tr("File Space.");
    case SDownloader::kOpenFailed:
        return tr("File Open %1.").arg(fileError);
    case SDownloader::kWriteFailed:
        return tr("File Write %1.").arg(fileError);
    case SDownloads::kCourseGone:
        return tr("DL Course.");
    case 498:
        return tr("DL Expired.");
    case 499:
        return tr("DL Limited.");
    default:
        return QString();
    }
}

void WDownload::Pause(bool paused) {
    ClearError();
    if (!m_spinner) {
        m_spinner = new WLoad(this, kSpinnerPx, kSpinnerPenPx, 0, &kSpinnerColour);
        // The error icon may already stand at the end, so the spinner goes in by position, right
        // behind the progress text.
        static_cast<QHBoxLayout *>(layout())->insertWidget(layout()->indexOf(m_progress) + 1,
                                                           m_spinner);
    }
    m_spinner->Show(paused ? 1.0 : 0.0);
}

void WDownload::SetProgress(double progress) {
    // The cast cuts off: 0.999 reads 99%, and 100% appears only from 1.0 on.
    m_progress->setText(QStringLiteral("%1%").arg(int(progress * 100)));
}

void WDownload::Fail(int code, int fileError) {
    if (!m_error) {
        m_error = new QLabel(this);
        m_error->setPixmap(
            QIcon(QStringLiteral(":/img/error.svg")).pixmap(kErrorIconPx, kErrorIconPx));
        m_error->setFixedSize(kErrorIconPx, kErrorIconPx + kErrorBottomPx);
        m_error->setContentsMargins(0, 0, 0, kErrorBottomPx);
        layout()->addWidget(m_error);
    }
    const QString text = ErrorText(code, fileError);
    if (!text.isNull())
        m_error->setToolTip(text);
    // Needed on each failure, since ClearError only hides the label.
    m_error->show();
}

void WDownload::ClearError() {
    if (m_error)
        m_error->hide();
}

#include "moc_WDownload.cpp"
