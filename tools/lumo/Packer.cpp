/*
 * Repacks an AAC stream and an optional H.264 stream, without re-encoding, into one file made of a
 * header, a packet index and the packet bytes. Pack checks the streams against the field widths of
 * the header, then reads every packet once, copying it to a scratch file and noting its size and
 * type. Only then are the counts and the duration known, so the head is built last and written
 * first, followed by the scratch bytes. All numbers are big-endian, and failures go through Fail,
 * which keeps the text and returns false.
 */
#include "Packer.h"

#include <cstdio>
#include <limits>
#include <memory>

#include <QFile>
#include <QSaveFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

constexpr int kAvccHeaderBytes = 7;      // version, profile, compatibility, level, length size...
constexpr uint8_t kNalIdr = 5;           // H.264 NAL unit type of an IDR slice
// Audio packets use 0 in the same place, so the low nibble also tells the two streams apart.
constexpr uint8_t kFrameInter = 1;       // video frame types stored in the descriptor
constexpr uint8_t kFrameSeekPoint = 2;
constexpr uint8_t kFrameOtherKey = 3;
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr uint64_t kOffsetLimit = uint64_t(1) << 32; // packet offsets are 32-bit

struct FormatClose {
    // The pointer is a by-value parameter because FFmpeg wants the address of a pointer that it
    // can set to null.
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FileClose {
    void operator()(FILE *f) const { std::fclose(f); }
};

std::string AvError(int r) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(r, text, sizeof text);
    return text;
}

// Writes the lowest bytes of v, highest first: 301 in 2 bytes becomes 01 2d. Higher bits are cut
// off silently, so callers must check the range first.
void PutBe(std::string &out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

// True when a length-prefixed H.264 access unit holds an IDR slice.
bool HasIdr(const uint8_t *data, int size, int lengthBytes) {
    int64_t at = 0;
    // The strict comparison guarantees that the byte after the length field, which holds the unit
    // type, lies inside the packet. The 64-bit position cannot wrap on a huge length.
    while (at + lengthBytes < size) {
        uint32_t length = 0;
        for (int i = 0; i < lengthBytes; ++i)
            length = (length << 8) | data[at + i];
        at += lengthBytes;
        if ((data[at] & 0x1f) == kNalIdr)
            return true;
        at += length;
    }
    return false;
}

// Smallest size-field width (1..4 bytes) that holds the value; stored in the high nibble.
int SizeWidth(uint32_t size) {
    return size <= 0xff ? 1 : size <= 0xffff ? 2 : size <= 0xffffff ? 3 : 4;
}

} // namespace

bool Packer::Fail(std::string text) {
    m_error = std::move(text);
    return false;
}

bool Packer::Pack(const std::string &input, const std::string &output) {
    AVFormatContext *raw = nullptr;
    int r = avformat_open_input(&raw, input.c_str(), nullptr, nullptr);
    if (r < 0)
        return Fail(input + ": cannot open: " + AvError(r));
    // Takes ownership only after a successful open; on failure avformat_open_input has already
    // freed the context.
    std::unique_ptr<AVFormatContext, FormatClose> fmt(raw);
    if ((r = avformat_find_stream_info(fmt.get(), nullptr)) < 0)
        return Fail(input + ": cannot read stream information: " + AvError(r));

    const int audioIndex = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioIndex < 0)
        return Fail(input + ": no audio stream");
    const AVCodecParameters *audio = fmt->streams[audioIndex]->codecpar;
    if (audio->codec_id != AV_CODEC_ID_AAC)
        return Fail(input + ": the audio stream is not AAC");
    // The upper limits here and below come from the 2-byte fields of the head, where a larger
    // value would be cut off.
    if (audio->extradata_size <= 0 || audio->extradata_size > 0xffff)
        return Fail(input + ": the AAC stream has no decoder configuration (raw ADTS input?)");
    if (audio->sample_rate <= 0 || audio->sample_rate > 0xffff || audio->ch_layout.nb_channels <= 0)
        return Fail(input + ": unsupported audio sample rate or channel count");

    const int videoIndex = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodecParameters *video = videoIndex >= 0 ? fmt->streams[videoIndex]->codecpar : nullptr;
    int nalLengthBytes = 4;
    if (video) {
        if (video->codec_id != AV_CODEC_ID_H264)
            return Fail(input + ": the video stream is not H.264");
        if (video->extradata_size < kAvccHeaderBytes || video->extradata[0] != 1 ||
            video->extradata_size > 0xffff)
            return Fail(input + ": the H.264 stream has no \"avcC\" configuration (use MP4 input)");
        if (video->width <= 0 || video->width > 0xffff || video->height <= 0 ||
            video->height > 0xffff)
            return Fail(input + ": unsupported video size");
        // The low two bits hold the width less one, so 3 means 4-byte lengths. HasIdr needs the
        // right width to step from unit to unit.
        nalLengthBytes = (video->extradata[4] & 3) + 1;
    }

    // Packet bytes go to a scratch file while the index is collected, since the header and
    // index (which come first) depend on all packets.
    std::unique_ptr<FILE, FileClose> scratch(std::tmpfile());
    if (!scratch)
        return Fail("cannot create a scratch file");
    // No offsets are stored: a packet starts at the head size plus the sizes before it. The
    // entries must therefore stay in the order in which the scratch file is written.
    std::vector<IndexEntry> index;
    uint32_t audioPackets = 0, videoPackets = 0;
    uint64_t dataBytes = 0;
    int64_t startUs = std::numeric_limits<int64_t>::max(), endUs = 0;
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    if (!pkt)
        return Fail("out of memory");
    while ((r = av_read_frame(fmt.get(), pkt.get())) >= 0) {
        const int s = pkt->stream_index;
        // Without video, videoIndex is negative and matches no packet, so one test covers both
        // cases.
        if (s != audioIndex && s != videoIndex) {
            av_packet_unref(pkt.get());
            continue;
        }
        const AVRational tb = fmt->streams[s]->time_base;
        const int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (pts != AV_NOPTS_VALUE) {
            const int64_t at = av_rescale_q(pts, tb, AVRational{1, int(kMicrosPerSecond)});
            startUs = std::min(startUs, at);
            endUs = std::max(endUs, at + av_rescale_q(pkt->duration, tb,
                                                      AVRational{1, int(kMicrosPerSecond)}));
        }
        const bool key = pkt->flags & AV_PKT_FLAG_KEY;
        uint8_t kind = 0;
        if (s == videoIndex) {
            // An IDR slice decides before the demuxer's key flag; a packet flagged as key without
            // one gets a type of its own.
            kind = HasIdr(pkt->data, pkt->size, nalLengthBytes) ? kFrameSeekPoint
                   : key                                        ? kFrameOtherKey
                                                                : kFrameInter;
            ++videoPackets;
        } else {
            ++audioPackets;
        }
        // The extra byte is the flags byte written before each packet, so the index size covers
        // both.
        const uint32_t size = uint32_t(pkt->size) + 1;
        // A 300-byte inter frame has size 301, which needs 2 bytes, so its descriptor is 0x21; a
        // 200-byte audio packet gets 0x10.
        index.push_back({uint8_t((SizeWidth(size) << 4) | kind), size});
        dataBytes += size;
        const uint8_t flags = key ? AV_PKT_FLAG_KEY : 0;
        if (std::fwrite(&flags, 1, 1, scratch.get()) != 1 ||
            std::fwrite(pkt->data, 1, size_t(pkt->size), scratch.get()) != size_t(pkt->size))
            return Fail("cannot write the scratch file");
        av_packet_unref(pkt.get());
    }
    // The loop ends on any negative result, and only the end of the file is a normal one.
    if (r != AVERROR_EOF)
        return Fail(input + ": read error: " + AvError(r));
    if (audioPackets == 0)
        return Fail(input + ": the audio stream holds no packets");

    // Whole seconds, rounded up, from the packets' time span; the input's own duration when the
    // packets carry no timestamps.
    const int64_t lengthUs = startUs != std::numeric_limits<int64_t>::max() ? endUs - startUs
                             : fmt->duration > 0                           ? fmt->duration
                                                                           : 0;
    // Adding one second less a microsecond rounds up: 2100000 becomes 3099999 and gives 3. The
    // result is at least 1, even for an unknown length.
    const uint32_t duration =
        uint32_t(std::max<int64_t>(1, (lengthUs + kMicrosPerSecond - 1) / kMicrosPerSecond));

    std::string head = "mp4s";
    head.push_back(0); // spare
    head.push_back(video ? 1 : 0);
    PutBe(head, duration, 4);
    PutBe(head, audioPackets, 4);
    // An unknown format is -1, which would be stored as ffff, so planar float is assumed, and YUV
    // 4:2:0 for video below.
    PutBe(head, uint32_t(audio->format >= 0 ? audio->format : AV_SAMPLE_FMT_FLTP), 2);
    PutBe(head, uint32_t(audio->extradata_size), 2);
    head.append(reinterpret_cast<const char *>(audio->extradata), size_t(audio->extradata_size));
    PutBe(head, uint32_t(audio->ch_layout.nb_channels), 2);
    PutBe(head, uint32_t(audio->sample_rate), 2);
    if (video) {
        PutBe(head, videoPackets, 4);
        PutBe(head, uint32_t(video->format >= 0 ? video->format : AV_PIX_FMT_YUV420P), 2);
        PutBe(head, uint32_t(video->extradata_size), 2);
        head.append(reinterpret_cast<const char *>(video->extradata),
                    size_t(video->extradata_size));
        PutBe(head, uint32_t(video->width), 2);
        PutBe(head, uint32_t(video->height), 2);
    }
    for (const IndexEntry &e : index) {
        head.push_back(char(e.descriptor));
        // The high nibble gives the width of the size field, so a reader must take the descriptor
        // first to know how many bytes follow.
        PutBe(head, e.size, e.descriptor >> 4);
    }
    // The head counts too, since packet offsets are measured from the start of the file.
    if (head.size() + dataBytes > kOffsetLimit)
        return Fail(input + ": more than 4 GiB of packet data");

    // QSaveFile writes to a temporary file and replaces the output only on commit, so any earlier
    // return leaves an existing file as it was.
    QSaveFile out(QString::fromStdString(output));
    if (!out.open(QIODevice::WriteOnly))
        return Fail(output + ": cannot write: " + out.errorString().toStdString());
    out.write(head.data(), qint64(head.size()));
    std::rewind(scratch.get());
    std::vector<char> chunk(1 << 16);
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), scratch.get())) > 0)
        out.write(chunk.data(), qint64(n));
    // The writes above need no checks of their own: QSaveFile remembers a failed write and commit
    // then returns false.
    if (std::ferror(scratch.get()) || !out.commit())
        return Fail(output + ": cannot write: " + out.errorString().toStdString());
    return true;
}
