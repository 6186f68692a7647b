#include "app/Win.h"

#include <cmath>

#include <QApplication>
#include <QDataStream>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>

#include "app/WSide.h"
#include "core/Configs.h"
#include "core/Icon.h"
#include "core/Progress.h"
#include "core/Startup.h"
#include "core/WDialog.h"
#include "downloads/SDownloads.h"
#include "exam/MExam.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WMedia.h"
#include "playback/Decoder.h"
#include "playback/MImage.h"
#include "playback/MVideo.h"
#include "playback/Player.h"
#include "player/BButton.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WPane.h"
#include "player/WRate.h"
#include "player/WSlider.h"


namespace {
QSize const kMinimumSize(352, 198);
QSize const kStartSize(900, 600);
constexpr int kGripPx = 16;
constexpr int kTransferTimeoutMs = 60000;
// point size = this / average width at 100 pt, for an average character of 7.8 px
constexpr double kSizeOverWidth = 780;
constexpr int kMeasurePt = 100;
constexpr int kFirstFasterStep = 6; // 1.1x: the first speed that costs more processing
QString const kAwakeReason = QStringLiteral("Palying Video");

qint16 Units(int seconds) {
    return qint16(std::lround(seconds * 0.2));
}
} // namespace

Win::Win() : Win(API) {}

Win::Win(QString const &api) : m_service(&m_network, api) {
    // 1. The window itself.
    hide();
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setWindowModality(Qt::NonModal);
    setWindowFlags(Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(kMinimumSize);
    resize(kStartSize);
    // 2.-6. Metrics, grid, player area, sidebar, layout.
    MakeMetrics();
    m_grid = new QGridLayout(this);
    m_grid->setSpacing(1);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_main = new WMain(this);
    m_main->SetDomain(domain);
    m_grid->addWidget(m_main, 0, 0);
    BuildSidebar();
    Resize();
    // 7. On screen, busy until the rest is built.
    m_grip = new QSizeGrip(this);
    m_grip->resize(kGripPx, kGripPx);
    m_grip->move(width() - kGripPx, height() - kGripPx);
    show();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    // 8.-9.
    Icon::Fill();
    m_side->Init();
    m_main->Init();
    BuildScreens();
    m_main->Head()->Norm()->hide();
    // 10.-14. The decoder and every connection; the sliders take their stored values after.
    m_decoder = new Decoder;
    qRegisterMetaType<WMedia *>();
    Connect();
    // 15.-17. Service requests.
    m_network.setTransferTimeout(kTransferTimeoutMs);
    m_network.setAutoDeleteReplies(true);
    ReplayUploads();
    CheckUpdate();
    // 18.-19.
    startTimer(kTickMs, Qt::CoarseTimer);
    setCursor(Qt::ArrowCursor);
    m_complete = true;
    if (m_closeAsked)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

Win::~Win() {
    delete m_decoder;
    // Pictures already queued to the player area own their frames: hand them over to the
    // surface, which frees them, instead of dropping the events with the widget.
    QCoreApplication::sendPostedEvents(m_main, QEvent::MetaCall);
    if (m_awake)
        DisplaySleep::Release(m_aid);
    Icon::Clear();
    delete WPane::fmetrics;
    WPane::fmetrics = nullptr;
}

void Win::MakeMetrics() {
    QFont font(QStringLiteral("lmfont"), kMeasurePt);
    int const average = QFontMetrics(font).averageCharWidth();
    if (average > 0)
        font.setPointSize(int(std::floor(kSizeOverWidth / average)));
    delete WPane::fmetrics;
    WPane::fmetrics = new QFontMetrics(font);
}

void Win::BuildSidebar() {
    m_side = new WSide(this);
    connect(m_side, &WSide::Clearing, this, [this] {
        m_main->HideAll();
        m_main->Logo()->show();
    });
    m_side->Add(new SCourses(this));
    m_course = new SCourse;
    m_course->SetHost(this);
    m_side->Add(m_course);
    m_side->Home();
}

void Win::Connect() {
    Decoder *d = m_decoder;
    connect(d, &Decoder::Paint, m_main, &WMain::Paint);
    connect(d, &Decoder::ReleasePicture, m_main, &WMain::ReleasePicture);
    connect(d, qOverload<double, QString const &>(&Decoder::Loading), m_main, &WMain::Loading);
    connect(d, qOverload<int, int, QString const &>(&Decoder::Error), this, &Win::Error);
    connect(d, &Decoder::Started, this, &Win::Started);
    connect(d, &Decoder::Downloading, this, &Win::Downloading);
    connect(d, qOverload<int, bool>(&Decoder::Playing), this, &Win::Playing);

    OutputSize();
    m_main->installEventFilter(this);

    WHead *head = m_main->Head();
    connect(head->Pin(), &QPushButton::clicked, this, &Win::ToggleOnTop);
    connect(head->Min(), &QPushButton::clicked, this, &Win::Minimise);
    connect(head->Max(), &QPushButton::clicked, this, &QWidget::showMaximized);
    connect(head->Close(), &QPushButton::clicked, this, &QWidget::close);
    connect(head->Norm(), &QPushButton::clicked, this, &QWidget::showNormal);
    connect(head->Full(), &QPushButton::clicked, this, &QWidget::showFullScreen);
    WFoot *foot = m_main->Foot();
    connect(foot->Play(), &QPushButton::clicked, this, &Win::TogglePlay);
    connect(foot->Seek(), &QSlider::valueChanged, this, &Win::Jump);
    // Set after connecting: the sliders start at 50 and 5, so stored defaults emit nothing and
    // the decoder keeps its own gain and tempo until a slider moves.
    connect(foot->Gain()->Slider(), &QSlider::valueChanged, this, &Win::Gain);
    foot->Gain()->Slider()->setValue(CONFS->pgain);
    connect(foot->Rate()->Slider(), &QSlider::valueChanged, this, &Win::Rate);
    foot->Rate()->Slider()->setValue(CONFS->prate);

    connect(foot->Side(), &QPushButton::clicked, this, &Win::SideTog);
    connect(m_main->Side(), &QPushButton::clicked, this, &Win::SideTog);
    ConnectError();
    connect(m_exam, &MExam::Ended, this, &Win::ExamEnded);
}

// Layout decision: the sidebar beside the player from 651 px on, below it when narrower.
void Win::Resize() {
    if (m_grip)
        m_grip->move(width() - kGripPx, height() - kGripPx);
    int const narrow = width() < kNarrowBelowPx ? 1 : 0;
    if (narrow == m_layoutState)
        return;
    m_layoutState = narrow;
    m_main->SetNarrow(narrow);
    SideIcons();
    m_grid->removeWidget(m_side);
    if (narrow) {
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
        m_side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_grid->addWidget(m_side, 1, 0);
    } else {
        // The grid does not count the width of a widget whose size policy is ignored and would
        // share the window between the columns, cutting the sidebar off below 701 px.
        m_side->setFixedWidth(WSide::kWidthPx);
        m_side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        m_grid->addWidget(m_side, 0, 1);
    }
}

void Win::SideIcons() {
    m_main->SetSidebar(!m_side->isHidden());
}

void Win::SideTog() {
    m_side->setVisible(m_side->isHidden());
    SideIcons();
}

void Win::ShowSidebar() {
    m_side->show();
    SideIcons();
}

void Win::ToggleOnTop() {
    m_onTop = !m_onTop;
    setWindowFlag(Qt::WindowStaysOnTopHint, m_onTop);
    show(); // new window flags hide the window
    m_main->Head()->Pin()->setIcon(m_main->Head()->PinIcon(m_onTop));
}

// A frameless window is minimised through a framed one.
void Win::Minimise() {
    setWindowFlag(Qt::FramelessWindowHint, false);
    show();
    showMinimized();
    setWindowFlag(Qt::FramelessWindowHint, true);
    show();
}

// Windows are made without OpenGL while the raster surface is chosen (see main): the OpenGL
// driver alone adds tens of megabytes to a player that never uses it. The OpenGL surface needs a
// window that composes OpenGL content, so the first time it is built the window is made again
// with that ability, in the same place and state.
void Win::AllowOpenGl() {
    if (!QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets))
        return;
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    if (!windowHandle() || windowHandle()->surfaceType() != QSurface::RasterSurface)
        return;
    const bool visible = isVisible();
    const Qt::WindowStates state = windowState();
    const QRect place = geometry();
    destroy(true, false);
    create();
    setGeometry(place);
    setWindowState(state);
    setVisible(visible);
}

void Win::WindowState() {
    WHead *head = m_main->Head();
    head->Norm()->setVisible(isMaximized() || isFullScreen());
    head->Max()->setVisible(!isMaximized());
    head->Full()->setVisible(!isFullScreen());
    m_main->Controls(true);
}

void Win::ToggleFullScreen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void Win::TogglePlay() {
    if (!m_decoder)
        return;
    m_main->Controls(true);
    bool woken = false;
    if (!m_decoder->Stopped()) {
        woken = !m_decoder->player()->Playing();
        m_decoder->player()->SetPlaying(woken);
    }
    SetPlaying(woken);
}

void Win::SetPlaying(bool playing) {
    m_playing = playing;
    m_main->Foot()->SetPlaying(playing);
    KeepAwake();
}

void Win::KeepAwake() {
    bool const wanted = m_playing && m_media && m_info.video;
    if (wanted && !m_awake) {
        m_awakeResult = DisplaySleep::Create(DisplaySleep::kNoDisplaySleep, DisplaySleep::kLevelOn,
                                             kAwakeReason, &m_aid);
        m_awake = m_awakeResult == DisplaySleep::kSuccess;
    } else if (!wanted && m_awake) {
        DisplaySleep::Release(m_aid);
        m_awake = false;
    }
}

void Win::Jump(int second) {
    m_decoder->Jump(second, 0);
}

// Ten seconds from the decoder's last position: backward to the seek point before, forward as
// a jump.
void Win::Step(int seconds) {
    m_decoder->Jump(m_decoder->LastPosition() + seconds, seconds < 0 ? 1 : 16);
}

void Win::Gain(int value) {
    CONFS->pgain = value;
    m_decoder->SetGain(value * 0.01);
}

void Win::Rate(int step) {
    CONFS->prate = step;
    double const tempo = step * 0.1 + 0.5;
    m_decoder->SetTempo(tempo);
    m_main->Foot()->Rate()->Label()->setText(QString::asprintf("%01.1fx", tempo));
    if (step < kFirstFasterStep || CONFS->pratea)
        return;
    auto *notice = new WDialog(this);
    notice->Button(tr("Understand"), [] {
        CONFS->pratea = true;
        CONFS->Update(QStringLiteral("pratea"), 1);
    });
    notice->Message(tr("Rate Computation."), true);
}

void Win::OutputSize() {
    qreal const ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    m_decoder->SetOutputSize(int(std::lround(m_main->width() * ratio)),
                             int(std::lround(m_main->height() * ratio)));
}

void Win::StartMedia(WMedia *media, MediaItem const &item, NowPlaying const &info) {
    m_media = media;
    m_item = item;
    m_info = info;
    m_positionReported = false;
    // The playback downloader fetches this item itself: the download list lets go of its file.
    PauseDownloads(true, item.id);
    m_decoder->Start(media, item, PlaybackSettings::From(*CONFS));
}

void Win::Started(WMedia *, int width, int height) {
    m_main->Started(width, height);
    m_main->Foot()->Load(m_info.name, m_info.duration, &m_info.chapters);
    m_main->Load()->Stop();
    m_main->Image()->hide();
    if (!m_info.video) {
        m_main->Image()->Show(m_info.image.isEmpty() ? m_main->DefaultImage() : m_info.image);
    } else if (m_main->Surface()) {
        m_main->Surface()->Show(width, height);
    }
    m_main->Controls(true);
    m_main->Layout();
}

void Win::Downloading(int second) {
    WSlider *seek = m_main->Foot()->Seek();
    seek->SetBuffered(seek->maximum() > 0 ? double(second) / seek->maximum() : 0);
    seek->update();
}

void Win::Playing(int position, bool seeked) {
    if (position >= 0) {
        if (seeked) {
            CloseSpan();
            m_spanStart = position;
        }
        m_lastPosition = position;
        m_positionReported = true;
        m_main->Foot()->Playing(position);
        return;
    }
    if (m_decoder) {
        m_main->Controls(true);
        bool playing = false;
        if (!m_decoder->Stopped()) {
            if (position == -1) {
                m_decoder->player()->SetPlaying(true);
                playing = true;
            } else if (m_decoder->player()->Running()) {
                m_decoder->player()->SetPlaying(false);
            }
        }
        SetPlaying(playing);
    }
    ShowSidebar();
}

// The stretch also joins the item's local progress, in seconds, and the item's row shows it at
// once. A position reported after the item stopped belongs to no item.
void Win::CloseSpan() {
    if (m_lastPosition - m_spanStart <= kSpanUnitSec)
        return;
    m_spans.append(VView{Units(m_spanStart), Units(m_lastPosition)});
    ::Spans merged; // the type, not the window's list of viewed spans
    if (m_media &&
        Progress::Add(m_item.id, Span{m_spanStart, m_lastPosition}, m_info.duration, &merged)) {
        if (m_current && m_current->Id() == m_item.id)
            m_current->SetSpans(merged);
    }
}

QByteArray Win::ViewRecord(QByteArray const &id, QList<VView> const &spans) {
    QByteArray record = id.left(12);
    QDataStream out(&record, QIODevice::Append);
    for (VView const &span : spans)
        out << span.start << span.end;
    return record;
}

void Win::Error(int code, int sub, QString const &text) {
    Stop(false, false);
    ShowSidebar();
    m_main->HideAll();
    ShowError(code, sub, text);
}

#include "moc_Win.cpp"
