#include "playback/MVideoG.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {
constexpr GLuint kPositionAttribute = 0;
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
} // namespace

MVideoG::MVideoG(int quality, QWidget *parent) : QOpenGLWidget(parent), m_quality(quality) {}

MVideoG::~MVideoG() {
    if (!m_program)
        return;
    makeCurrent();
    glDeleteTextures(3, m_textures);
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
    // would merge and the first would never be seen: draw it now instead. Only once between two
    // ordinary updates, though: if the interface thread is behind, a picture is skipped rather
    // than adding a drawing to the lag. Qt itself turns the repaint into an update when the
    // window was composed less than a screen refresh ago; the picture would not be seen anyway.
    if (frame && m_frame && !m_drawn && !m_caughtUp && isVisible()) {
        m_catchingUp = true;
        repaint();
        m_catchingUp = false;
    }
    m_frame.reset(frame);
    m_drawn = false;
    update();
}

void MVideoG::initializeGL() {
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);

    bool const es = context()->isOpenGLES();
    m_program = std::make_unique<QOpenGLShaderProgram>();
    m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, VertexSource());
    m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentSource(es, m_quality));
    m_program->bindAttributeLocation("vIn", kPositionAttribute);
    m_program->bindAttributeLocation("tIn", kTextureAttribute);
    m_program->link();
    m_program->bind();

    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, vertexVertices);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kTextureAttribute, 2, GL_FLOAT, GL_FALSE, 0, textureVertices);
    glEnableVertexAttribArray(kTextureAttribute);

    glGenTextures(3, m_textures);
    for (QSize &size : m_textureSizes)
        size = QSize(); // new texture objects (a new context after reparenting) have none
    m_lumaFilter = GL_LINEAR;
    for (int plane = 0; plane < 3; ++plane) {
        glActiveTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_program->setUniformValue(kSamplers[plane], plane);
    }
    glClearColor(0, 0, 0, 0);
}

void MVideoG::resizeGL(int w, int h) {
    m_viewport = QSize(w, h ? h : 1);
    glViewport(0, 0, m_viewport.width(), m_viewport.height());
}

void MVideoG::paintGL() {
    m_drawn = true;
    m_caughtUp = m_catchingUp;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_frame || !Planar420(m_frame.get())) {
        glClearColor(0, 0, 0, 0);
        return;
    }
    int const widths[3] = {m_frame->width, m_frame->width / 2, m_frame->width / 2};
    int const heights[3] = {m_frame->height, m_frame->height / 2, m_frame->height / 2};
    for (int plane = 0; plane < 3; ++plane) {
        glActiveTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, m_frame->linesize[plane]);
        QSize const size(widths[plane], heights[plane]);
        // Storage is allocated only when the picture size changes; every other picture is
        // copied into the texture in place, which spares the driver a reallocation per frame.
        if (m_textureSizes[plane] == size) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, widths[plane], heights[plane], GL_LUMINANCE,
                            GL_UNSIGNED_BYTE, m_frame->data[plane]);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, widths[plane], heights[plane], 0,
                         GL_LUMINANCE, GL_UNSIGNED_BYTE, m_frame->data[plane]);
            m_textureSizes[plane] = size;
        }
    }
    // Leave the unpack state as Qt expects it in this context.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // When each picture sample lands on exactly one pixel, linear filtering of Y gives the
    // sample itself, so the cheaper nearest lookup shows the same picture; on a software
    // renderer that lookup costs a good part of the frame. Chroma is always magnified.
    GLint const lumaFilter =
        m_viewport == QSize(m_frame->width, m_frame->height) ? GL_NEAREST : GL_LINEAR;
    if (lumaFilter != m_lumaFilter) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_textures[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, lumaFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, lumaFilter);
        m_lumaFilter = lumaFilter;
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

#include "moc_MVideoG.cpp"
