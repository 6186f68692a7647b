/*
 * Frees decoded frames through FFmpeg.
 */
#include "playback/MVideo.h"

extern "C" {
#include <libavutil/frame.h>
}

MVideo::~MVideo() = default;

void MVideo::FrameFree::operator()(AVFrame *frame) const {
    av_frame_free(&frame);
}

// Null is accepted; the caller's own pointer is left dangling.
void MVideo::Drop(AVFrame *frame) {
    av_frame_free(&frame);
}
