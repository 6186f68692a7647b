// The player area: stacks the full-area screens (logo, still image, video surface, text, exam,
// error and loading overlays) and floats the top and bottom bars over them, hiding the bars
// while a video plays. The main window decides which screen shows; this lays them out.
// User-interface thread only.
#pragma once

#include <QIcon>
#include <QWidget>

struct AVFrame;
class BButton;
class MImage;
class MLoad;
class MVideo;
class WFoot;
class WHead;
class WLogo;

class WMain : public QWidget {
    Q_OBJECT
public:
    // Builds the logo screen and the top bar; the rest comes with Init.
    explicit WMain(QWidget *parent = nullptr);
    ~WMain() override;

    // Builds the other screens and the bottom bar, then lays out. Called once.
    void Init();
    // Clears the area before another screen shows: no item started, every screen hidden.
    void HideAll();
    // Bars: shown at once on activity, hidden after three idle ticks while an item plays.
    void Controls(bool active);
    // Decoder's picture: to the surface (which owns it from now on); ends the loading state.
    void Paint(AVFrame *frame);
    // Decoder's next picture is about to be converted: the surface gives back its frame.
    void ReleasePicture();
    // Decoder's cache progress: the loading overlay below 1, hidden at 1.
    void Loading(double fraction, QString const &text = QString());

    // Builds the surface for these rendering settings unless the present one was built with
    // the same; returns whether it was rebuilt. The settings come from the main window.
    bool BuildSurface(bool gpu, bool hwd, int quality);
    // An item has started with a picture of width x height (0 x 0 for audio).
    void Started(int width, int height);
    // Sidebar state kept by the main window; chooses the sidebar buttons' icons.
    void SetNarrow(bool narrow);
    void SetSidebar(bool open);
    // Web site host with the language path, for the help and home buttons.
    void SetDomain(QString const &domain);
    // Places every screen for the current size.
    void Layout();
    // The screen that shows failures; a child of this area, sized, hidden and shown with the
    // other screens from now on. It lies above the other screens, under the bars.
    void SetErrorScreen(QWidget *screen);
    // The text viewer, likewise; it lies under the sidebar button and the bars.
    void SetTextScreen(QWidget *screen);
    // The exam screen, likewise; it lies under the text viewer.
    void SetExamScreen(QWidget *screen);

    bool IsStarted() const { return m_started; }
    QString DefaultImage() const { return m_defaultImage; }
    void SetDefaultImage(QString const &name) { m_defaultImage = name; }

    MVideo *Surface() const { return m_surface; }
    QWidget *SurfaceWidget() const;
    MLoad *Load() const { return m_load; }
    QWidget *ErrorScreen() const { return m_error; }
    QWidget *TextScreen() const { return m_text; }
    MImage *Image() const { return m_image; }
    QWidget *ExamScreen() const { return m_exam; }
    WHead *Head() const { return m_head; }
    WFoot *Foot() const { return m_foot; }
    WLogo *Logo() const { return m_logo; }
    BButton *Side() const { return m_side; }
    QIcon SideIcon() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Screens that fill the whole area, skipping the ones not built.
    QList<QWidget *> Screens() const;
    void SideIcons();

    bool m_built = false;
    bool m_narrow = false;
    bool m_sidebar = true;
    bool m_started = false;
    int m_videoWidth = 1280;
    int m_videoHeight = 720;
    int m_idleTicks = 0;
    // rendering settings the surface was built with; none before the first build
    bool m_hasSurfaceSettings = false;
    bool m_gpu = false;
    bool m_hwd = false;
    int m_quality = 0;
    QString m_defaultImage;

    MVideo *m_surface = nullptr;
    MLoad *m_load = nullptr;
    MImage *m_image = nullptr;
    WHead *m_head = nullptr;
    WFoot *m_foot = nullptr;
    QWidget *m_exam = nullptr;
    // Error overlay and text viewer: null until those screens are built; every use below is
    // guarded so they drop in as children of the area.
    QWidget *m_error = nullptr;
    QWidget *m_text = nullptr;
    WLogo *m_logo = nullptr;
    BButton *m_side = nullptr;
    QIcon m_sideIcon;
    QIcon m_sideOnIcon;
    QIcon m_sideOnVIcon;
};
