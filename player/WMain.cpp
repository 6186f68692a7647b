#include "player/WMain.h"

#include <QResizeEvent>

#include "playback/MImage.h"
#include "playback/MVideoC.h"
#include "playback/MVideoG.h"
#include "playback/ThreadOrder.h"
#include "player/BButton.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLoad.h"
#include "player/WLogo.h"

namespace {
constexpr int kIdleTicksToHide = 3;
constexpr int kSideMarginPx = 48; // the floating sidebar button's distance from the corner

// a / b rounded to nearest, halves away from zero, for non-negative a and positive b.
int RoundedRatio(qint64 a, qint64 b) {
    return int((2 * a + b) / (2 * b));
}
} // namespace

WMain::WMain(QWidget *parent)
    : QWidget(parent), m_sideIcon(QStringLiteral(":/img/side.svg")),
      m_sideOnIcon(QStringLiteral(":/img/side_on.svg")),
      m_sideOnVIcon(QStringLiteral(":/img/side_on_v.svg")) {
    setObjectName(QStringLiteral("main"));
    setMinimumSize(250, 197);
    setAttribute(Qt::WA_Hover);
    m_logo = new WLogo(this);
    m_head = new WHead(this);
}

WMain::~WMain() {
    // The surface is a child widget; deleting it through its interface unhooks it first.
    delete m_surface;
}

void WMain::Init() {
    m_image = new MImage(this);
    m_load = new MLoad(this);
    m_load->hide();
    // The exam screen and the text viewer come from the main window (SetExamScreen,
    // SetTextScreen), which owns the rows they show.
    m_side = new BButton(QStringLiteral("side_on"), tr("Toggle Sidebar"), 22, 34, 34);
    m_side->setParent(this);
    m_side->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.4); border-radius: 3px"));
    m_side->hide();
    // The error overlay comes from the main window (SetErrorScreen), which acts on its buttons.
    m_foot = new WFoot(this);

    m_logo->raise();
    m_head->raise();
    m_built = true;
    HideAll();
    SideIcons();
    Layout();
}

QList<QWidget *> WMain::Screens() const {
    QList<QWidget *> screens;
    for (QWidget *w : {static_cast<QWidget *>(m_load), m_exam, m_text,
                       static_cast<QWidget *>(m_image), m_error})
        if (w)
            screens << w;
    return screens;
}

QWidget *WMain::SurfaceWidget() const {
    return dynamic_cast<QWidget *>(m_surface);
}

void WMain::HideAll() {
    m_started = false;
    if (m_load)
        m_load->Stop();
    for (QWidget *w :
         {m_error, m_exam, m_text, static_cast<QWidget *>(m_image),
          static_cast<QWidget *>(m_foot), static_cast<QWidget *>(m_side)})
        if (w)
            w->hide();
    if (m_surface)
        m_surface->Show(0, 0);
}

void WMain::Controls(bool active) {
    if (!m_built)
        return;
    bool show = true;
    if (active) {
        m_idleTicks = 0;
    } else {
        // Only the third idle tick hides; later ones leave the bars alone.
        if (++m_idleTicks != kIdleTicksToHide)
            return;
        show = false;
    }
    m_foot->setVisible(show && m_started);
    if (m_head->isHidden() != show)
        return;
    m_head->setVisible(show);
    setCursor(!show && window()->isFullScreen() ? Qt::BlankCursor : Qt::ArrowCursor);
}

void WMain::Paint(AVFrame *frame) {
    ThreadOrder::Acquire(frame); // handed over by the audio output thread
    if (m_surface)
        m_surface->Paint(frame);
    else
        MVideo::Drop(frame);
    if (m_load && m_load->Shown())
        m_load->Stop();
}

void WMain::ReleasePicture() {
    if (m_surface)
        m_surface->Release();
}

void WMain::Loading(double fraction, QString const &text) {
    m_logo->hide();
    if (m_error)
        m_error->hide();
    if (!m_load)
        return;
    if (fraction < 1)
        m_load->Progress(fraction, text);
    else if (m_load->Shown())
        m_load->Stop();
}

bool WMain::BuildSurface(bool gpu, bool hwd, int quality) {
    if (m_surface && m_hasSurfaceSettings && gpu == m_gpu && hwd == m_hwd && quality == m_quality)
        return false;
    delete m_surface;
    QWidget *widget = nullptr;
    if (gpu) {
        auto *surface = new MVideoG(quality, this);
        surface->setAttribute(Qt::WA_OpaquePaintEvent);
        m_surface = surface;
        widget = surface;
    } else {
        auto *surface = new MVideoC(this);
        m_surface = surface;
        widget = surface;
    }
    widget->hide();
    widget->setAutoFillBackground(false);
    widget->lower();
    m_hasSurfaceSettings = true;
    m_gpu = gpu;
    m_hwd = hwd;
    m_quality = quality;
    Layout();
    return true;
}

void WMain::Started(int width, int height) {
    m_started = true;
    m_videoWidth = width;
    m_videoHeight = height;
}

void WMain::SetNarrow(bool narrow) {
    m_narrow = narrow;
    SideIcons();
}

void WMain::SetSidebar(bool open) {
    m_sidebar = open;
    SideIcons();
}

void WMain::SetDomain(QString const &domain) {
    m_head->SetDomain(domain);
    if (m_load)
        m_load->SetDomain(domain);
}

QIcon WMain::SideIcon() const {
    if (!m_sidebar)
        return m_sideIcon;
    return m_narrow ? m_sideOnVIcon : m_sideOnIcon;
}

void WMain::SideIcons() {
    if (!m_built)
        return;
    m_side->setIcon(SideIcon());
    m_foot->Side()->setIcon(SideIcon());
}

void WMain::SetErrorScreen(QWidget *screen) {
    m_error = screen;
    m_error->hide();
    m_error->stackUnder(m_foot);
    Layout();
}

void WMain::SetExamScreen(QWidget *screen) {
    m_exam = screen;
    m_exam->hide();
    // Below the text viewer and the floating controls, as every screen of the player area.
    m_exam->stackUnder(m_text ? m_text : m_side);
    Layout();
}

void WMain::SetTextScreen(QWidget *screen) {
    m_text = screen;
    m_text->hide();
    m_text->stackUnder(m_side);
    Layout();
}

void WMain::resizeEvent(QResizeEvent *) {
    Layout();
}

void WMain::Layout() {
    int const w = width();
    int const h = height();
    m_logo->setFixedSize(w, h);
    m_head->setFixedWidth(w);
    if (!m_built)
        return;

    // Letterboxing: bars above and below when the picture is wider than the area, else beside.
    if (m_surface && m_videoWidth > 0 && m_videoHeight > 0) {
        int const hfit = RoundedRatio(qint64(w) * m_videoHeight, m_videoWidth);
        int const wfit = RoundedRatio(qint64(h) * m_videoWidth, m_videoHeight);
        if (hfit <= h)
            m_surface->Size(QPoint(0, (h - hfit) / 2), QSize(w, hfit));
        else
            m_surface->Size(QPoint((w - wfit) / 2, 0), QSize(wfit, h));
    }
    for (QWidget *screen : Screens())
        screen->setFixedSize(w, h);
    m_side->move(w - kSideMarginPx, h - kSideMarginPx);
    m_foot->move(0, h - m_foot->height());
    m_foot->setFixedWidth(w);
}

#include "moc_WMain.cpp"
