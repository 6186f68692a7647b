#include "LumoDemuxer.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

static_assert(lumo::kErrorEof == AVERROR_EOF, "lumo error codes follow FFmpeg's");
static_assert(lumo::kErrorAgain == AVERROR(EAGAIN), "lumo error codes follow FFmpeg's");
static_assert(lumo::kErrorExit == AVERROR_EXIT, "lumo error codes follow FFmpeg's");
static_assert(lumo::kErrorInvalid == AVERROR_INVALIDDATA, "lumo error codes follow FFmpeg's");
static_assert(lumo::kErrorNoMemory == AVERROR(ENOMEM), "lumo error codes follow FFmpeg's");

namespace {
constexpr AVRational kTimeBase = {1, 1000000}; // timestamps are microseconds
constexpr int64_t kMicrosPerSecond = 1000000;
} // namespace

// Byte source over the caller's AVIOContext, so every read goes through its callbacks and buffer.
class LumoDemuxer::AvioSource : public lumo::ByteSource {
public:
    explicit AvioSource(AVIOContext *io) : m_io(io) {}

    int ReadAt(int64_t offset, uint8_t *dst, int n) override {
        // After a short read the context is marked at its end and keeps the callback's error. The
        // mark is cleared before seeking: avio serves a short forward seek by reading on, and
        // with the mark still set it would call the place the end of the file. A read that
        // gives way to a seek request inside that seek reports its own error (EAGAIN), not the
        // end of the file.
        if (avio_tell(m_io) != offset || avio_feof(m_io)) {
            m_io->eof_reached = 0;
            m_io->error = 0;
            const int64_t r = avio_seek(m_io, offset, SEEK_SET);
            if (r < 0)
                return static_cast<int>(m_io->error < 0 ? m_io->error : r);
            if (r != offset)
                return -1;
        }
        m_io->error = 0;
        return avio_read(m_io, dst, n);
    }
    int64_t Size() override {
        const int64_t size = avio_size(m_io);
        return size >= 0 ? size : -1;
    }

private:
    AVIOContext *m_io;
};

LumoDemuxer::LumoDemuxer() = default;

LumoDemuxer::~LumoDemuxer() {
    Close();
}

int LumoDemuxer::Open(AVIOContext *io) {
    Close();
    if (!io)
        return AVERROR(EINVAL);
    m_source = std::make_unique<AvioSource>(io);
    int r = m_reader.ReadHeader(*m_source);
    if (r == 0)
        r = FillParameters();
    if (r < 0) {
        m_audio.reset();
        m_video.reset();
        m_source.reset();
    }
    return r;
}

static int SetExtradata(AVCodecParameters *par, const std::string &config) {
    if (config.empty())
        return 0;
    par->extradata =
        static_cast<uint8_t *>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return AVERROR(ENOMEM);
    std::memcpy(par->extradata, config.data(), config.size());
    par->extradata_size = static_cast<int>(config.size());
    return 0;
}

int LumoDemuxer::FillParameters() {
    const lumo::Header &h = m_reader.header();
    m_audio.reset(avcodec_parameters_alloc());
    if (!m_audio)
        return AVERROR(ENOMEM);
    m_audio->codec_type = AVMEDIA_TYPE_AUDIO;
    m_audio->codec_id = AV_CODEC_ID_AAC;
    m_audio->codec_tag = MKTAG('m', 'p', '4', 'a');
    m_audio->format = h.audioSampleFormat;
    m_audio->sample_rate = h.sampleRate;
    av_channel_layout_default(&m_audio->ch_layout, h.channels);
    if (int r = SetExtradata(m_audio.get(), h.audioConfig))
        return r;
    if (!h.hasVideo)
        return 0;
    m_video.reset(avcodec_parameters_alloc());
    if (!m_video)
        return AVERROR(ENOMEM);
    m_video->codec_type = AVMEDIA_TYPE_VIDEO;
    m_video->codec_id = AV_CODEC_ID_H264;
    m_video->codec_tag = MKTAG('a', 'v', 'c', '1');
    m_video->format = h.pixelFormat;
    m_video->width = h.width;
    m_video->height = h.height;
    return SetExtradata(m_video.get(), h.videoConfig);
}

void LumoDemuxer::Close() {
    m_reader.Close();
    m_audio.reset();
    m_video.reset();
    m_source.reset();
}

int LumoDemuxer::StreamCount() const {
    return m_audio ? (m_video ? 2 : 1) : 0;
}

const AVCodecParameters *LumoDemuxer::Parameters(int stream) const {
    return stream == 0 ? m_audio.get() : stream == 1 ? m_video.get() : nullptr;
}

AVRational LumoDemuxer::TimeBase(int) const {
    return kTimeBase;
}

int64_t LumoDemuxer::StreamDuration(int) const {
    return Duration();
}

AVRational LumoDemuxer::FrameRate(int stream) const {
    const lumo::Header &h = m_reader.header();
    const uint32_t packets = stream == 0 ? h.audioPackets : h.videoPackets;
    AVRational rate = {0, 1};
    if (h.duration > 0)
        av_reduce(&rate.num, &rate.den, packets, h.duration, INT_MAX);
    return rate;
}

int64_t LumoDemuxer::Duration() const {
    return int64_t(m_reader.header().duration) * kMicrosPerSecond;
}

int LumoDemuxer::ReadPacket(AVPacket *pkt) {
    av_packet_unref(pkt);
    if (!m_source)
        return AVERROR_EOF;
    // The bytes are read straight into the packet's own buffer: its flags byte, then the payload
    // the packet's data starts at (FFmpeg packets need no alignment, only the zeroed padding
    // behind them, which av_new_packet gives).
    lumo::Packet p;
    const int r = m_reader.ReadPacketInto(*m_source, p, [pkt](uint32_t n) -> uint8_t * {
        return av_new_packet(pkt, int(n)) == 0 ? pkt->data : nullptr;
    });
    if (r < 0) {
        av_packet_unref(pkt); // a packet still arriving holds no memory while the reader waits
        return r;
    }
    pkt->data = const_cast<uint8_t *>(p.data);
    pkt->size = p.size;
    pkt->stream_index = p.stream;
    pkt->flags = p.flags;
    pkt->pts = pkt->dts = p.pts;
    pkt->pos = p.pos;
    pkt->time_base = kTimeBase;
    return 0;
}

int LumoDemuxer::Seek(int64_t timestampUs, int flags) {
    return m_reader.Seek(timestampUs, flags);
}
