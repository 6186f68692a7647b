// OpenGL video surface: uploads the Y, U and V planes of planar 8-bit 4:2:0 frames as three
// textures and converts them to RGB in a fragment shader. User-interface thread only.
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
    // Keeps frame and draws it at the next update. A picture not yet drawn when the next one
    // arrives is drawn first, at once (see the source for when it is skipped instead).
    void Paint(AVFrame *frame) override;

    // Shader sources; es selects the OpenGL ES form with a precision statement.
    static QByteArray VertexSource();
    static QByteArray FragmentSource(bool es, int quality);

    // Texture object of plane 0 (Y), 1 (U) or 2 (V); 0 before the first initializeGL.
    GLuint Texture(int plane) const { return m_textures[plane]; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    int m_quality;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    GLuint m_textures[3] = {0, 0, 0};
    QSize m_textureSizes[3];   // storage allocated for each plane; empty before the first
    QSize m_viewport;          // device pixels, from the last resizeGL
    GLint m_lumaFilter = 0;    // filter now set on the Y texture; 0 before initializeGL
    bool m_drawn = true;       // paintGL has run since the current frame was taken
    bool m_catchingUp = false; // inside the repaint that Paint forces
    bool m_caughtUp = false;   // the last drawing was one that Paint forced
};
