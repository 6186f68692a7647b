// Interface of the video surfaces that show decoded pictures in the player area. Used on the
// user-interface thread only; frames reach it through the decoder's Paint signal (queued from
// the audio output thread on the OpenGL path, sent by the interface thread's own conversion on
// the raster path), and the surface owns each frame until the next one arrives or Release.
#pragma once

#include <memory>

#include <QPoint>
#include <QSize>

struct AVFrame;

class MVideo {
public:
    virtual ~MVideo();

    // Moves the surface to the letterboxed picture rectangle of the player area.
    virtual void Size(QPoint const &pos, QSize const &size) = 0;
    // Shows the surface for a picture of width x height and drops the current frame (black
    // until the next one); a width of 0 only hides it and keeps the frame.
    virtual void Show(int width, int height) = 0;
    // Takes ownership of frame (may be null), frees the previous one and redraws.
    virtual void Paint(AVFrame *frame) = 0;
    // Frees the current frame without redrawing: the next Paint follows at once, and the
    // picture it brings can be converted into the memory given back. Surfaces that draw from
    // a copy of their own keep the frame.
    virtual void Release() {}

    AVFrame const *Frame() const { return m_frame.get(); }
    // Frees a frame that no surface takes (for callers without the FFmpeg headers).
    static void Drop(AVFrame *frame);
    QSize Picture() const { return m_picture; }

protected:
    // Frees a frame with av_frame_free; defined where the FFmpeg headers are included.
    struct FrameFree {
        void operator()(AVFrame *frame) const;
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

    FramePtr m_frame;
    QSize m_picture; // the size given to the last Show with a width
};
