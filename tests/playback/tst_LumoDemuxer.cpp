// ctest: timeout 180
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "common/TestSupport.h"
#include "playback/LumoDemuxer.h"

namespace {

// 2 s of 22.05 kHz mono AAC and 64x48 H.264 at 10 frames/s with a key frame every 5 frames.
const QStringList kMakeMp4 = {"-v",
                              "error",
                              "-y",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=440:sample_rate=22050:duration=2",
                              "-f",
                              "lavfi",
                              "-i",
                              "testsrc=size=64x48:rate=10:duration=2",
                              "-c:a",
                              "aac",
                              "-b:a",
                              "32k",
                              "-c:v",
                              "libx264",
                              "-preset",
                              "ultrafast",
                              "-g",
                              "5",
                              "-keyint_min",
                              "5",
                              "-sc_threshold",
                              "0",
                              "-pix_fmt",
                              "yuv420p",
                              "-shortest"};

// A file behind AVIO callbacks, with only its first `available` bytes there yet; reads beyond
// them fail with EAGAIN as the playback source does while it waits.
struct FileIo {
    QFile file;
    // A negative value lifts the limit, so the whole file can be read.
    qint64 available = -1;
    // Reads the smaller of the request and the bytes below the limit. With available = 2000 and
    // the position at 1900 in a longer file, a request for 4096 bytes returns 100, and the next
    // one returns AVERROR(EAGAIN). At the real end of the file the answer is AVERROR_EOF instead,
    // so the caller knows that waiting is pointless.
    static int Read(void *opaque, uint8_t *buf, int size) {
        auto *self = static_cast<FileIo *>(opaque);
        const qint64 limit = self->available < 0 ? self->file.size() : self->available;
        const qint64 left = limit - self->file.pos();
        if (left <= 0)
            return self->file.pos() >= self->file.size() ? AVERROR_EOF : AVERROR(EAGAIN);
        const qint64 n = self->file.read(reinterpret_cast<char *>(buf), qMin<qint64>(size, left));
        return n > 0 ? int(n) : AVERROR_EOF;
    }
    // The size reported for AVSEEK_SIZE is that of the complete file, even while available hides
    // part of it, so the demuxer sees the final size from the start. Other requests take offset as
    // absolute, and a seek beyond available succeeds; the read after it is what returns EAGAIN.
    static int64_t Seek(void *opaque, int64_t offset, int whence) {
        auto *self = static_cast<FileIo *>(opaque);
        if (whence == AVSEEK_SIZE)
            return self->file.size();
        return self->file.seek(offset) ? offset : AVERROR(EIO);
    }
};

// AVIO may replace the buffer it was given, and avio_context_free does not release it, so the
// buffer is freed through the context first. Afterwards its address would be lost.
struct IoFree {
    void operator()(AVIOContext *io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using IoPtr = std::unique_ptr<AVIOContext, IoFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

constexpr int kIoBufferBytes = 0x20000;

// The context keeps a plain pointer to fio, so fio has to outlive the returned IoPtr. The tests
// declare fio, then io, then the demuxer, which destroys them in the opposite order.
IoPtr MakeIo(FileIo &fio) {
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    return IoPtr(
        avio_alloc_context(buffer, kIoBufferBytes, 0, &fio, &FileIo::Read, nullptr, &FileIo::Seek));
}

// Returns null when a step fails, and the CodecPtr frees the half-prepared context on that path.
// The parameters are copied before avcodec_open2 because the decoder reads its extradata while
// opening.
CodecPtr OpenDecoder(const AVCodecParameters *par) {
    CodecPtr ctx(avcodec_alloc_context3(avcodec_find_decoder(par->codec_id)));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), par) < 0 ||
        avcodec_open2(ctx.get(), avcodec_find_decoder(par->codec_id), nullptr) < 0)
        return nullptr;
    return ctx;
}

// Sends one packet (or the flush when pkt is null) and counts the frames that come out.
// Video frames must have the stream's size and key frames are remembered.
int Decode(AVCodecContext *ctx, const AVPacket *pkt, AVFrame *frame, int *keyFrames = nullptr) {
    if (avcodec_send_packet(ctx, pkt) < 0)
        return -1;
    int frames = 0;
    // The loop empties the decoder before the next send, which could otherwise be refused with
    // EAGAIN. It ends on the first non-zero result, be it EAGAIN, the end after a flush or an
    // error.
    while (avcodec_receive_frame(ctx, frame) == 0) {
        if (ctx->codec_type == AVMEDIA_TYPE_VIDEO && (frame->width != 64 || frame->height != 48))
            return -1;
        if (keyFrames && frame->key_frame)
            ++*keyFrames;
        ++frames;
    }
    return frames;
}

} // namespace

// The tests share two files that initTestCase makes once, an MP4 and the same media packed as
// .lumo, and each opens its own demuxer on the packed file or a cut copy of it. Expected values
// come from the MP4 as FFmpeg reads it, the fixture settings and the packed bytes. QtTest calls
// initTestCase first and runs none of the tests if it fails.
class tst_LumoDemuxer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void parameters();
    void decodesEveryPacket();
    void seekLandsOnDecodableKeyFrame();
    void missingBytesWaitThenArriveWhole();
    void rejectsCorruptFile();

private:
    // Not a slot, so QtTest does not run it as a test. The caller holds fio and io because the
    // demuxer goes on reading through them after Open.
    void OpenPacked(LumoDemuxer &demuxer, FileIo &fio, IoPtr &io);
    QTemporaryDir m_dir{TestSupport::TempRoot() + "/demux-XXXXXX"};
    QString m_mp4, m_packed;
};

void tst_LumoDemuxer::initTestCase() {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg (scripts/packages.txt) is needed to make the fixture");
    m_mp4 = m_dir.filePath("in.mp4");
    m_packed = m_dir.filePath("in.lumo");
    QByteArray err;
    QCOMPARE(TestSupport::Run(ffmpeg, kMakeMp4 + QStringList{m_mp4}, nullptr, &err), 0);
    QCOMPARE(TestSupport::Run(TestSupport::ToolsDir() + "/lumo", {"pack", m_mp4, m_packed}, nullptr,
                              &err),
             0);
}

void tst_LumoDemuxer::OpenPacked(LumoDemuxer &demuxer, FileIo &fio, IoPtr &io) {
    fio.file.setFileName(m_packed);
    QVERIFY(fio.file.open(QIODevice::ReadOnly));
    io = MakeIo(fio);
    QVERIFY(io);
    QCOMPARE(demuxer.Open(io.get()), 0);
}

void tst_LumoDemuxer::parameters() {
    FileIo fio;
    IoPtr io;
    LumoDemuxer demuxer;
    OpenPacked(demuxer, fio, io);

    AVFormatContext *mp4 = nullptr;
    QCOMPARE(avformat_open_input(&mp4, m_mp4.toLocal8Bit().constData(), nullptr, nullptr), 0);
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> mp4Owner(
        mp4, [](AVFormatContext *f) { avformat_close_input(&f); });
    QCOMPARE(avformat_find_stream_info(mp4, nullptr), 0);
    const AVCodecParameters *srcAudio = nullptr, *srcVideo = nullptr;
    // Any stream that is not audio counts as video; this holds for the fixture, which has one of
    // each.
    for (unsigned i = 0; i < mp4->nb_streams; ++i)
        (mp4->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? srcAudio : srcVideo) =
            mp4->streams[i]->codecpar;
    QVERIFY(srcAudio && srcVideo);

    QCOMPARE(demuxer.StreamCount(), 2);
    const AVCodecParameters *audio = demuxer.Parameters(0);
    QCOMPARE(audio->codec_type, AVMEDIA_TYPE_AUDIO);
    QCOMPARE(audio->codec_id, AV_CODEC_ID_AAC);
    QCOMPARE(audio->codec_tag, uint32_t(MKTAG('m', 'p', '4', 'a')));
    QCOMPARE(audio->format, int(AV_SAMPLE_FMT_FLTP));
    QCOMPARE(audio->sample_rate, 22050);
    QCOMPARE(audio->ch_layout.nb_channels, 1);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(audio->extradata), audio->extradata_size),
             QByteArray(reinterpret_cast<char *>(srcAudio->extradata), srcAudio->extradata_size));
    const AVCodecParameters *video = demuxer.Parameters(1);
    QCOMPARE(video->codec_type, AVMEDIA_TYPE_VIDEO);
    QCOMPARE(video->codec_id, AV_CODEC_ID_H264);
    QCOMPARE(video->codec_tag, uint32_t(MKTAG('a', 'v', 'c', '1')));
    QCOMPARE(video->format, int(AV_PIX_FMT_YUV420P));
    QCOMPARE(video->width, 64);
    QCOMPARE(video->height, 48);
    // For avc1 the extradata carries the parameter sets and the size of the NAL length fields;
    // without it the packets cannot be decoded.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(video->extradata), video->extradata_size),
             QByteArray(reinterpret_cast<char *>(srcVideo->extradata), srcVideo->extradata_size));

    const lumo::Header &h = demuxer.Reader().header();
    // The packets span a little over 2 s (AAC priming), rounded up to whole seconds.
    QCOMPARE(h.duration, 3u);
    QCOMPARE(h.videoPackets, 20u);
    QCOMPARE(demuxer.Duration(), 3000000);
    for (int s = 0; s < 2; ++s) {
        QCOMPARE(av_cmp_q(demuxer.TimeBase(s), AVRational{1, 1000000}), 0);
        QCOMPARE(demuxer.StreamDuration(s), 3000000);
    }
    // The rate is packets divided by the rounded duration, so video gives 20 / 3, about 6.67, and
    // not the 10 frames/s it was encoded at.
    QCOMPARE(av_cmp_q(demuxer.FrameRate(0), AVRational{int(h.audioPackets), 3}), 0);
    QCOMPARE(av_cmp_q(demuxer.FrameRate(1), AVRational{20, 3}), 0);
}

void tst_LumoDemuxer::decodesEveryPacket() {
    FileIo fio;
    IoPtr io;
    LumoDemuxer demuxer;
    OpenPacked(demuxer, fio, io);
    CodecPtr codecs[2] = {OpenDecoder(demuxer.Parameters(0)), OpenDecoder(demuxer.Parameters(1))};
    QVERIFY(codecs[0] && codecs[1]);
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());

    QFile file(m_packed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray zeros(AV_INPUT_BUFFER_PADDING_SIZE, '\0');
    int packets[2] = {}, frames[2] = {};
    int64_t lastPts = -1;
    int r;
    while ((r = demuxer.ReadPacket(pkt.get())) == 0) {
        // The payload as the file holds it, behind the entry's flags byte, with zeroed padding.
        const lumo::Entry &e = demuxer.Reader().entryAt(demuxer.Reader().current() - 1);
        // ReadPacket has already moved on, hence current() - 1 above. The entry's size counts the
        // flags byte, so the payload is one byte shorter and starts at e.pos + 1.
        QCOMPARE(pkt->size, int(e.size) - 1);
        QVERIFY(file.seek(e.pos + 1));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(pkt->data), pkt->size), file.read(pkt->size));
        // Decoders may read past the end of the data, so FFmpeg requires this many zeroed bytes
        // behind it.
        QCOMPARE(QByteArray(reinterpret_cast<char *>(pkt->data) + pkt->size, zeros.size()), zeros);
        const int s = pkt->stream_index;
        QVERIFY(s == 0 || s == 1);
        QCOMPARE(pkt->pts, pkt->dts);
        // Equal timestamps are allowed, as audio and video packets can share one; starting lastPts
        // at -1 lets the first packet have 0.
        QVERIFY(pkt->pts >= lastPts);
        lastPts = pkt->pts;
        ++packets[s];
        const int n = Decode(codecs[s].get(), pkt.get(), frame.get());
        QVERIFY2(n >= 0, "the decoder refused a packet or gave a wrong picture size");
        frames[s] += n;
    }
    QCOMPARE(r, AVERROR_EOF);
    // The flush brings out frames the decoders still hold; without it the frame counts below could
    // fall short of the packet counts.
    for (int s = 0; s < 2; ++s)
        frames[s] += Decode(codecs[s].get(), nullptr, frame.get());
    const lumo::Header &h = demuxer.Reader().header();
    QCOMPARE(packets[0], int(h.audioPackets));
    QCOMPARE(packets[1], int(h.videoPackets));
    QCOMPARE(frames[0], int(h.audioPackets));
    QCOMPARE(frames[1], int(h.videoPackets));
    QCOMPARE(demuxer.ReadPacket(pkt.get()), AVERROR_EOF);
}

void tst_LumoDemuxer::seekLandsOnDecodableKeyFrame() {
    FileIo fio;
    IoPtr io;
    LumoDemuxer demuxer;
    OpenPacked(demuxer, fio, io);
    CodecPtr video = OpenDecoder(demuxer.Parameters(1));
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());

    QCOMPARE(demuxer.Seek(1200000, 0), 0);
    // Seek moves the reader without reading a packet, so current() is the entry the next
    // ReadPacket delivers; type 2 marks a seek point.
    const int landed = demuxer.Reader().current();
    QCOMPARE(demuxer.Reader().entryAt(landed).type, uint8_t(2));
    QCOMPARE(demuxer.ReadPacket(pkt.get()), 0);
    QCOMPARE(pkt->stream_index, 1);
    QVERIFY(pkt->flags & AV_PKT_FLAG_KEY);
    QCOMPARE(pkt->pos, 4); // four more frames until the next seek point
    int keyFrames = 0;
    // The decoder is new and gets just this packet and the flush, so one decoded key frame shows
    // that the landing point needs nothing from earlier packets.
    int decoded = Decode(video.get(), pkt.get(), frame.get(), &keyFrames);
    decoded += Decode(video.get(), nullptr, frame.get(), &keyFrames);
    QCOMPARE(decoded, 1);
    QCOMPARE(keyFrames, 1);
}

void tst_LumoDemuxer::missingBytesWaitThenArriveWhole() {
    FileIo fio;
    IoPtr io;
    LumoDemuxer demuxer;
    fio.file.setFileName(m_packed);
    QVERIFY(fio.file.open(QIODevice::ReadOnly));
    fio.available = 2000; // header, index and the first packet or two
    io = MakeIo(fio);
    QCOMPARE(demuxer.Open(io.get()), 0);
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    int delivered = 0;
    while (demuxer.ReadPacket(pkt.get()) == 0)
        ++delivered;
    const int waiting = demuxer.Reader().current();
    QCOMPARE(waiting, delivered);
    QVERIFY(waiting > 0);
    const lumo::Entry &e = demuxer.Reader().entryAt(waiting);
    // The entry ends beyond the limit, so missing bytes are the reason for the wait.
    QVERIFY(e.pos + e.size > 2000);
    QCOMPARE(demuxer.ReadPacket(pkt.get()), AVERROR(EAGAIN));
    QCOMPARE(demuxer.Reader().current(), waiting);
    QVERIFY2(!pkt->buf && pkt->size == 0, "a packet still arriving must hold no memory");

    // With the limit lifted, the retry must return the complete packet from its first payload
    // byte, not just the part that was missing.
    fio.available = -1;
    QCOMPARE(demuxer.ReadPacket(pkt.get()), 0);
    QCOMPARE(demuxer.Reader().current(), waiting + 1);
    QCOMPARE(pkt->size, int(e.size) - 1);
    // This moves the file position beneath the AVIO context, so it comes after the last
    // ReadPacket.
    fio.file.seek(e.pos + 1);
    const QByteArray expected = fio.file.read(e.size - 1);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(pkt->data), pkt->size), expected);
}

void tst_LumoDemuxer::rejectsCorruptFile() {
    QFile in(m_packed);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    bytes.truncate(150); // inside the index
    const QString cut = m_dir.filePath("cut.lumo");
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    FileIo fio;
    fio.file.setFileName(cut);
    QVERIFY(fio.file.open(QIODevice::ReadOnly));
    IoPtr io = MakeIo(fio);
    LumoDemuxer demuxer;
    // Data that ends inside the index is reported as AVERROR_EXIT, not as EOF or EAGAIN, so a
    // damaged file is not taken for a finished or waiting one.
    QCOMPARE(demuxer.Open(io.get()), AVERROR_EXIT);
    QVERIFY(!demuxer.ErrorText().empty());
    // A failed Open leaves an empty demuxer that can still be called: no streams, and reading
    // gives EOF.
    QCOMPARE(demuxer.StreamCount(), 0);
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    QCOMPARE(demuxer.ReadPacket(pkt.get()), AVERROR_EOF);
}

KORVANE_TEST_MAIN(tst_LumoDemuxer)
#include "tst_LumoDemuxer.moc"
