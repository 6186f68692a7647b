// Owning handles for FFmpeg objects: every FFmpeg allocation in the playback engine lives in one
// of these, so clean-up is the handle going out of scope and never a scattered av_*_free call.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avio.h>
#include <libavutil/fifo.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

namespace ffmpeg {

struct CodecContextDeleter {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct ParametersDeleter {
    void operator()(AVCodecParameters *p) const { avcodec_parameters_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct GraphDeleter {
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct FifoDeleter {
    void operator()(AVFifo *f) const { av_fifo_freep2(&f); }
};
struct MemDeleter {
    void operator()(void *p) const { av_free(p); }
};
// The context's buffer may have been replaced by avio itself, so both are freed here.
struct IoContextDeleter {
    void operator()(AVIOContext *io) const {
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphDeleter>;
using FifoPtr = std::unique_ptr<AVFifo, FifoDeleter>;
using MemPtr = std::unique_ptr<uint8_t, MemDeleter>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDeleter>;

} // namespace ffmpeg
