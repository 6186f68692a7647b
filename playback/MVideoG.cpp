#include "playback/MVideoG.h"

#include <QEvent>
#include <QExposeEvent>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPlatformSurfaceEvent>
#include <QWindow>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {
constexpr GLuint kPositionAttribute = 0;
// Drawings the native window does at once, in a row, for pictures that arrive together.
constexpr int kDirectCatchUps = 2;
constexpr GLuint kTextureAttribute = 1;

// A triangle strip over the whole viewport; texture row 0 (the first picture row) at the top.
GLfloat const vertexVertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
GLfloat const textureVertices[] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};

char const *const kSamplers[3] = {"tY", "tU", "tV"};

// The shader reads three 8-bit planes with chroma at half width and half height; any other
// layout would read past the planes, so such a frame is not drawn.
bool Planar420(AVFrame const *frame) {
    AVPixFmtDescriptor const *d = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    return d && (d->flags & AV_PIX_FMT_FLAG_PLANAR) && d->nb_components == 3 &&
           d->log2_chroma_w == 1 && d->log2_chroma_h == 1 && d->comp[0].depth == 8 &&
           frame->data[0] && frame->data[1] && frame->data[2];
}

// Builds the shader program, points the vertex arrays at the quad and makes the three plane
// textures, in the current context. False when the program does not link.
bool SetUp(QOpenGLFunctions &gl, QOpenGLShaderProgram &program, MVideoG::Planes &planes, bool es,
           int quality) {
    program.addShaderFromSourceCode(QOpenGLShader::Vertex, MVideoG::VertexSource());
    program.addShaderFromSourceCode(QOpenGLShader::Fragment, MVideoG::FragmentSource(es, quality));
    program.bindAttributeLocation("vIn", kPositionAttribute);
    program.bindAttributeLocation("tIn", kTextureAttribute);
    bool const linked = program.link();
    program.bind();

    gl.glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, vertexVertices);
    gl.glEnableVertexAttribArray(kPositionAttribute);
    gl.glVertexAttribPointer(kTextureAttribute, 2, GL_FLOAT, GL_FALSE, 0, textureVertices);
    gl.glEnableVertexAttribArray(kTextureAttribute);

    gl.glGenTextures(3, planes.textures);
    for (QSize &size : planes.sizes)
        size = QSize(); // new texture objects (a new context after reparenting) have none
    planes.lumaFilter = GL_LINEAR;
    for (int plane = 0; plane < 3; ++plane) {
        gl.glActiveTexture(GL_TEXTURE0 + plane);
        gl.glBindTexture(GL_TEXTURE_2D, planes.textures[plane]);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        program.setUniformValue(kSamplers[plane], plane);
    }
    return linked;
}

// Uploads the frame's planes into the textures and draws the quad over a viewport of the given
// size (device pixels) in the current context.
void DrawFrame(QOpenGLFunctions &gl, AVFrame const &frame, MVideoG::Planes &planes,
               QSize const &viewport) {
    int const widths[3] = {frame.width, frame.width / 2, frame.width / 2};
    int const heights[3] = {frame.height, frame.height / 2, frame.height / 2};
    for (int plane = 0; plane < 3; ++plane) {
        gl.glActiveTexture(GL_TEXTURE0 + plane);
        gl.glBindTexture(GL_TEXTURE_2D, planes.textures[plane]);
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.linesize[plane]);
        QSize const size(widths[plane], heights[plane]);
        // Storage is allocated only when the picture size changes; every other picture is
        // copied into the texture in place, which spares the driver a reallocation per frame.
        if (planes.sizes[plane] == size) {
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, widths[plane], heights[plane],
                               GL_LUMINANCE, GL_UNSIGNED_BYTE, frame.data[plane]);
        } else {
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, widths[plane], heights[plane], 0,
                            GL_LUMINANCE, GL_UNSIGNED_BYTE, frame.data[plane]);
            planes.sizes[plane] = size;
        }
    }
    // Leave the unpack state as Qt expects it in this context.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // When each picture sample lands on exactly one pixel, linear filtering of Y gives the
    // sample itself, so the cheaper nearest lookup shows the same picture; on a software
    // renderer that lookup costs a good part of the frame. Chroma is always magnified.
    GLint const lumaFilter = viewport == QSize(frame.width, frame.height) ? GL_NEAREST : GL_LINEAR;
    if (lumaFilter != planes.lumaFilter) {
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, planes.textures[0]);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, lumaFilter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, lumaFilter);
        planes.lumaFilter = lumaFilter;
    }
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
} // namespace

// The surface's own native window, which pictures are drawn into straight, with a context of
// its own. It takes no input: mouse and keys reach the widgets beneath as if it were not there.
class MVideoG::Direct : public QWindow, protected QOpenGLFunctions {
public:
    enum class Outcome { Drawn, NotExposed, Failed };

    explicit Direct(MVideoG &owner) : m_owner(owner) {
        setSurfaceType(QSurface::OpenGLSurface);
        setFlags(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        // The picture covers the whole window: no depth, stencil or alpha to keep.
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(0);
        format.setStencilBufferSize(0);
        format.setAlphaBufferSize(0);
        setFormat(format);
    }

    // Draws the owner's current frame, black without one.
    Outcome Draw() {
        if (!isExposed())
            return Outcome::NotExposed;
        if (!m_context && !Create())
            return Outcome::Failed;
        if (!m_context->makeCurrent(this))
            return Outcome::Failed;
        QSize const viewport = size() * devicePixelRatio();
        glViewport(0, 0, viewport.width(), viewport.height());
        AVFrame const *frame = m_owner.Frame();
        if (frame && Planar420(frame))
            DrawFrame(*this, *frame, m_planes, viewport);
        else
            glClear(GL_COLOR_BUFFER_BIT);
        m_context->swapBuffers(this);
        return Outcome::Drawn;
    }

protected:
    bool event(QEvent *event) override {
        // The context's objects go while the window can still be made current; a new window
        // (the top-level window made again) gets a new context at its first drawing.
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            Release();
        return QWindow::event(event);
    }
    void exposeEvent(QExposeEvent *) override;

private:
    bool Create() {
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(requestedFormat());
        if (!context->create() || !context->makeCurrent(this))
            return false;
        m_context = std::move(context);
        initializeOpenGLFunctions();
        m_program = std::make_unique<QOpenGLShaderProgram>();
        bool const linked = SetUp(*this, *m_program, m_planes, m_context->isOpenGLES(),
                                  m_owner.m_quality);
        glClearColor(0, 0, 0, 1);
        if (!linked)
            Release();
        return linked;
    }

    void Release() {
        if (!m_context)
            return;
        // Without a current context the objects go with the context itself.
        bool const current = m_context->makeCurrent(this);
        if (current)
            glDeleteTextures(3, m_planes.textures);
        m_program.reset();
        if (current)
            m_context->doneCurrent();
        m_context.reset();
        m_planes = Planes();
    }

    MVideoG &m_owner;
    std::unique_ptr<QOpenGLContext> m_context; // made at the first drawing
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    Planes m_planes;
};

MVideoG::MVideoG(int quality, QWidget *parent) : QOpenGLWidget(parent), m_quality(quality) {
    Watch();
}

MVideoG::~MVideoG() {
    delete m_container; // with the native window and its context
    m_container = nullptr;
    m_direct = nullptr;
    if (!m_program)
        return;
    makeCurrent();
    glDeleteTextures(3, m_planes.textures);
    m_program.reset();
    doneCurrent();
}

QByteArray MVideoG::VertexSource() {
    return "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;void main(void) "
           "{gl_Position = vIn;tOut = tIn;}";
}

QByteArray MVideoG::FragmentSource(bool es, int quality) {
    // Studio-range BT.601-like conversion; the matrix is given column by column.
    QString const source = QStringLiteral(
        "%1varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;"
        "void main(void) {vec3 yuv; vec3 rgb;yuv.x = texture2D(tY, tOut).r - 0.07;"
        "yuv.y = texture2D(tU, tOut).r - 0.5;yuv.z = texture2D(tV, tOut).r - 0.5;"
        "rgb = mat3(1.2,\t\t\t1.2,\t\t\t1.2,0,\t\t\t\t-0.40,\t\t2.00,1.6,\t\t\t-0.80,\t\t0) "
        "* yuv;gl_FragColor = vec4(rgb, 1);}");
    QString precision;
    if (es) {
        char const *p = quality == 3 ? "lowp" : quality == 2 ? "mediump" : "highp";
        precision = QStringLiteral("precision %1 float;").arg(QLatin1String(p));
    }
    return source.arg(precision).toLocal8Bit();
}

void MVideoG::Size(QPoint const &pos, QSize const &size) {
    move(pos);
    setFixedSize(size);
}

void MVideoG::Show(int width, int height) {
    setVisible(width != 0);
    if (width == 0)
        return;
    Paint(nullptr);
    m_picture = QSize(width, height);
}

void MVideoG::Paint(AVFrame *frame) {
    // The audio output thread hands a picture over when the sound before it has gone to the
    // device, a period at a time, so two pictures often arrive microseconds apart. Their updates
    // would merge and the first would never be seen: draw it now instead. Only so often between
    // two ordinary drawings, though: if the interface thread is behind, a picture is skipped
    // rather than adding a drawing to the lag. Through the widget that is once (Qt itself turns
    // the repaint into an update when the window was composed less than a screen refresh ago;
    // the picture would not be seen anyway); the native window, which draws at once and costs
    // less, takes a third picture that arrives with the two.
    int const catchUps = DrawsDirectly() ? kDirectCatchUps : 1;
    if (frame && m_frame && !m_drawn && m_catchUps < catchUps && isVisible()) {
        m_catchingUp = true;
        Redraw(true);
        m_catchingUp = false;
    }
    m_frame.reset(frame);
    m_drawn = false;
    Redraw(false);
}

bool MVideoG::DrawsDirectly() const {
    return m_container && !m_container->isHidden();
}

void MVideoG::Redraw(bool now) {
    if (!DrawsDirectly()) {
        if (now)
            repaint();
        else
            update();
        return;
    }
    if (!now) {
        // Drawn once the events already queued have run, as an update would be.
        if (!m_drawPosted) {
            m_drawPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_drawPosted = false;
                    if (DrawsDirectly())
                        Redraw(true);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    switch (m_direct->Draw()) {
    case Direct::Outcome::Drawn:
        Drawing();
        break;
    case Direct::Outcome::NotExposed:
        break; // drawn when exposed
    case Direct::Outcome::Failed:
        qWarning("MVideoG: no OpenGL drawing in a native window; the widget draws");
        m_directFailed = true;
        Place();
        break;
    }
}

void MVideoG::Direct::exposeEvent(QExposeEvent *) {
    if (isExposed())
        m_owner.Redraw(true);
}

void MVideoG::Drawing() {
    m_drawn = true;
    m_catchUps = m_catchingUp ? m_catchUps + 1 : 0;
    Drawn();
}

bool MVideoG::Covered() const {
    QWidget const *top = window();
    QRect const area(mapTo(top, QPoint(0, 0)), size());
    for (QWidget const *w = this; !w->isWindow(); w = w->parentWidget()) {
        // Later children are stacked over earlier ones.
        QObjectList const &siblings = w->parentWidget()->children();
        for (int i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            if (!siblings.at(i)->isWidgetType())
                continue;
            auto const *sibling = static_cast<QWidget const *>(siblings.at(i));
            if (sibling->isWindow() || !sibling->isVisible())
                continue;
            if (QRect(sibling->mapTo(top, QPoint(0, 0)), sibling->size()).intersects(area))
                return true;
        }
    }
    return false;
}

void MVideoG::Place() {
    // Made as soon as the surface shows, so that the window is up, with its context, by the
    // time the first picture comes.
    bool const direct = !m_directFailed && isVisible() && !Covered();
    if (direct == DrawsDirectly())
        return;
    if (direct) {
        if (!m_container) {
            m_direct = new Direct(*this);
            m_container = QWidget::createWindowContainer(m_direct, this);
            m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_container->setFocusPolicy(Qt::NoFocus);
            m_container->setGeometry(rect());
        }
        m_container->show(); // drawn when exposed
    } else {
        m_container->hide();
        update(); // the widget's framebuffer may hold an older picture
    }
}

void MVideoG::Watch() {
    for (QWidget *w = this; !w->isWindow(); w = w->parentWidget()) {
        QWidget *parent = w->parentWidget();
        parent->installEventFilter(this);
        for (QObject *child : parent->children())
            if (child != w && child->isWidgetType())
                child->installEventFilter(this);
    }
}

bool MVideoG::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (static_cast<QChildEvent *>(event)->child()->isWidgetType())
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        Place();
        break;
    default:
        break;
    }
    return QOpenGLWidget::eventFilter(watched, event);
}

bool MVideoG::event(QEvent *event) {
    bool const handled = QOpenGLWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show: // an ancestor may have been given a new parent since
        Watch();
        Place();
        break;
    case QEvent::Resize:
        if (m_container)
            m_container->setGeometry(rect());
        Place();
        break;
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::ZOrderChange:
        Place();
        break;
    default:
        break;
    }
    return handled;
}

void MVideoG::initializeGL() {
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);
    m_program = std::make_unique<QOpenGLShaderProgram>();
    SetUp(*this, *m_program, m_planes, context()->isOpenGLES(), m_quality);
    glClearColor(0, 0, 0, 0);
}

void MVideoG::resizeGL(int w, int h) {
    m_viewport = QSize(w, h ? h : 1);
    glViewport(0, 0, m_viewport.width(), m_viewport.height());
}

void MVideoG::paintGL() {
    // While the native window shows the pictures, the widget is drawn only for Qt's own
    // composition (a resize, a grab), unseen beneath it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_frame || !Planar420(m_frame.get()))
        glClearColor(0, 0, 0, 0);
    else
        DrawFrame(*this, *m_frame, m_planes, m_viewport);
    if (!DrawsDirectly())
        Drawing();
}

#include "moc_MVideoG.cpp"
