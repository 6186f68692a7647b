// The FFmpeg side of the playback decoder, used on the decoder thread: the demuxer, I/O context,
// codec contexts and filter graphs of one run (Close frees them), and the packet and frames that
// every run reuses. On the raster path the interface thread also runs the video graph, under
// videoLock (see Decoder::ShowPicture).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include <QByteArray>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avio.h>
}

#include "playback/FFmpegPtr.h"
#include "playback/LumoDemuxer.h"

// What the audio graph's source takes: the decoded frames' rate, sample format and channels.
struct AudioInput {
    int rate = 0;
    int format = -1;   // AVSampleFormat
    uint64_t mask = 0; // channel layout bits
    int channels = 0;

    bool operator==(const AudioInput &o) const {
        return rate == o.rate && format == o.format && mask == o.mask && channels == o.channels;
    }
    bool operator!=(const AudioInput &o) const { return !(*this == o); }
};

struct DecoderMedia {
    ffmpeg::IoContextPtr io;
    std::unique_ptr<LumoDemuxer> demuxer;

    int audioStream = -1;
    int videoStream = -1;
    AVRational audioTimeBase{0, 1};
    AVRational videoTimeBase{0, 1};
    int audioIndexEntries = 0;

    ffmpeg::CodecContextPtr audioCodec;
    ffmpeg::GraphPtr audioGraph;
    AVFilterContext *audioIn = nullptr; // owned by audioGraph
    AVFilterContext *audioOut = nullptr;
    AudioInput audioInput; // what audioGraph was built for
    // The device's format, which every audio graph of the run ends in.
    int outRate = 0;
    QByteArray outFormat; // FFmpeg sample format name
    int outChannels = 0;
    ffmpeg::CodecContextPtr videoCodec;
    // guarded by videoLock: built and freed on the decoder thread, which also sends it commands;
    // fed and drained on the interface thread on the raster path.
    std::mutex videoLock;
    ffmpeg::GraphPtr videoGraph;
    AVFilterContext *videoIn = nullptr; // owned by videoGraph
    AVFilterContext *videoOut = nullptr;

    ffmpeg::PacketPtr packet{av_packet_alloc()};
    ffmpeg::FramePtr audioFrame{av_frame_alloc()};
    ffmpeg::FramePtr videoFrame{av_frame_alloc()};

    ~DecoderMedia() { Close(); }

    // Graphs and codecs first, then the demuxer, and the I/O context it reads through last.
    void Close() {
        {
            std::lock_guard<std::mutex> lock(videoLock);
            videoIn = videoOut = nullptr;
            videoGraph.reset();
        }
        audioIn = audioOut = nullptr;
        audioInput = AudioInput();
        audioStream = videoStream = -1;
        videoCodec.reset();
        audioGraph.reset();
        audioCodec.reset();
        if (demuxer)
            demuxer->Close();
        demuxer.reset();
        io.reset();
    }
};
