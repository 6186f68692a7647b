// FFmpeg side of the ".lumo" container: reads through the decoder's AVIOContext and hands out
// AVPackets and AVCodecParameters built from lumo::Reader. Used on the decoder thread only.
#pragma once

#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avio.h>
}

#include "playback/FFmpegPtr.h"
#include "playback/LumoReader.h"

class LumoDemuxer {
public:
    LumoDemuxer();
    ~LumoDemuxer();
    LumoDemuxer(const LumoDemuxer &) = delete;
    LumoDemuxer &operator=(const LumoDemuxer &) = delete;

    // Reads the header and index through io (its read and seek callbacks). 0 or a negative
    // AVERROR; ErrorText() says what is wrong and where. io stays owned by the caller.
    int Open(AVIOContext *io);
    void Close();
    const std::string &ErrorText() const { return m_reader.ErrorText(); }

    int StreamCount() const;
    const AVCodecParameters *Parameters(int stream) const;
    AVRational TimeBase(int stream) const;
    int64_t StreamDuration(int stream) const; // in TimeBase units
    AVRational FrameRate(int stream) const;   // also the average frame rate
    int64_t Duration() const;                 // microseconds; the start time is 0

    // 0, AVERROR_EOF, AVERROR(EAGAIN) (bytes not all there; the same packet on the next call)
    // or another negative AVERROR. pkt is unreferenced first.
    int ReadPacket(AVPacket *pkt);
    // Flags 0, AVSEEK_FLAG_BACKWARD or 16 (forward jump); never reads. Returns 0.
    int Seek(int64_t timestampUs, int flags);

    const lumo::Reader &Reader() const { return m_reader; }

private:
    using ParametersPtr = ffmpeg::ParametersPtr;
    class AvioSource;

    int FillParameters();

    lumo::Reader m_reader;
    std::unique_ptr<AvioSource> m_source;
    ParametersPtr m_audio;
    ParametersPtr m_video;
};
