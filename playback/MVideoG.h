// OpenGL video surface: uploads the Y, U and V planes of planar 8-bit 4:2:0 frames as three
// textures and converts them to RGB in a fragment shader. User-interface thread only.
//
// While no widget is stacked over it, the surface draws its pictures straight into a native
// window of its own: an OpenGL widget is otherwise drawn into a framebuffer that Qt composes
// into the whole window with everything around it, which on a software renderer costs more
// than the picture itself. As soon as a visible widget covers part of it (the control bars
// over a playing video), the native window is hidden and pictures go through the widget again,
// so what lies above shows as it always did.
#pragma once

#include <memory>

#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include "playback/MVideo.h"

class QOpenGLShaderProgram;

class MVideoG : public QOpenGLWidget, public MVideo, protected QOpenGLFunctions {
    Q_OBJECT
public:
    // quality is the vquality setting (1 high, 2 medium, 3 low); it chooses the fragment
    // shader's float precision on OpenGL ES.
    explicit MVideoG(int quality, QWidget *parent = nullptr);
    ~MVideoG() override;

    void Size(QPoint const &pos, QSize const &size) override;
    void Show(int width, int height) override;
    // Keeps frame and draws it at the next update (in the native window: once the events
    // already queued have run). A picture not yet drawn when the next one arrives is drawn
    // first, at once (see the source for when it is skipped instead).
    void Paint(AVFrame *frame) override;

    // Shader sources; es selects the OpenGL ES form with a precision statement.
    static QByteArray VertexSource();
    static QByteArray FragmentSource(bool es, int quality);

    // Texture object of plane 0 (Y), 1 (U) or 2 (V); 0 before the first initializeGL.
    GLuint Texture(int plane) const { return m_planes.textures[plane]; }
    // True while pictures are drawn straight into the surface's own native window.
    bool DrawsDirectly() const;

    // The textures of one OpenGL context and what they hold.
    struct Planes {
        GLuint textures[3] = {0, 0, 0};
        QSize sizes[3];     // storage allocated for each plane; empty before the first
        GLint lumaFilter = 0; // filter now set on the Y texture; 0 before set-up
    };

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Called after every drawing of the current frame, whichever way it was drawn.
    virtual void Drawn() {}

private:
    class Direct;

    // True when a visible widget is stacked over part of the surface.
    bool Covered() const;
    // Chooses between the native window and the widget for the pictures to come.
    void Place();
    // Watches the widgets that could be stacked over the surface.
    void Watch();
    // Draws the current frame now (now) or at the next update.
    void Redraw(bool now);
    // Records a drawing of the current frame that shows, and tells Drawn.
    void Drawing();

    int m_quality;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    Planes m_planes;
    QSize m_viewport;          // device pixels, from the last resizeGL
    bool m_drawn = true;       // the current frame has been drawn since it was taken
    bool m_catchingUp = false; // inside the drawing that Paint forces
    int m_catchUps = 0;        // drawings in a row that Paint forced
    Direct *m_direct = nullptr;      // the native window, owned by m_container; made when first used
    QWidget *m_container = nullptr;  // holds m_direct as a child widget of the surface
    bool m_directFailed = false;     // the native window could not draw: the widget draws
    bool m_drawPosted = false;       // a drawing in the native window is on its way
};
