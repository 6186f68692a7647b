// Stream set-up of the playback decoder: opening the codecs and building the filter graphs that
// turn decoded frames into what the video surface and the sound device take. Decoder thread.
#include <algorithm>

#include <QAudioDeviceInfo>
#include <QAudioFormat>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include "playback/Decoder.h"
#include "playback/DecoderMedia.h"
#include "playback/Player.h"

namespace {

constexpr int kRasterGraphThreads = 4; // scaling is the costly step on the raster path

// This FFmpeg's scale filter does not slice its work over the graph's threads; its scaler has a
// thread count of its own (1 unless set), which takes effect when the filter next sets up its
// scaler: at the graph's configuration and at each size command. A library without that option
// scales on one thread, which is still correct.
void SetScalerThreads(AVFilterContext *scale, int threads) {
    av_opt_set_int(scale, "threads", threads, AV_OPT_SEARCH_CHILDREN);
}

// Creates a named filter instance in the graph; throws allocCode when that fails and initCode
// with FFmpeg's result when its arguments are refused.
// scalerThreads > 0 sets the instance to slice threading with that many scaler threads.
AVFilterContext *Create(AVFilterGraph *graph, const char *filter, const char *name,
                        const QString &args, int allocCode, int initCode, int scalerThreads = 0) {
    AVFilterContext *f = avfilter_graph_alloc_filter(graph, avfilter_get_by_name(filter), name);
    if (!f)
        throw EX{allocCode, 0};
    if (scalerThreads > 0) {
        f->thread_type = AVFILTER_THREAD_SLICE;
        SetScalerThreads(f, scalerThreads);
    }
    const QByteArray latin = args.toLatin1();
    const int r = avfilter_init_str(f, args.isEmpty() ? nullptr : latin.constData());
    if (r < 0)
        throw EX{initCode, r};
    return f;
}

void Link(AVFilterContext *from, AVFilterContext *to, int code) {
    const int r = avfilter_link(from, 0, to, 0);
    if (r < 0)
        throw EX{code, r};
}

const char *ScalerFlags(int quality) {
    switch (quality) {
    case 3:
        return "neighbor";
    case 2:
        return "bilinear";
    default:
        return "bicubic";
    }
}

// Opens the stream's decoder; the codes are those of the first four set-up steps of its kind.
ffmpeg::CodecContextPtr OpenCodec(const AVCodecParameters *par, int firstCode, bool frameThreads) {
    const AVCodec *codec = par ? avcodec_find_decoder(par->codec_id) : nullptr;
    if (!codec)
        throw EX{firstCode, 0};
    ffmpeg::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        throw EX{firstCode + 1, 0};
    int r = avcodec_parameters_to_context(ctx.get(), par);
    if (r < 0)
        throw EX{firstCode + 2, r};
    ctx->thread_count = 1;
    if (frameThreads)
        ctx->thread_type = FF_THREAD_FRAME;
    r = avcodec_open2(ctx.get(), codec, nullptr);
    if (r < 0)
        throw EX{firstCode + 3, r};
    return ctx;
}

} // namespace

int Decoder::ScalerThreads(int pictureWidth, int pictureHeight, int width, int height) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return kRasterGraphThreads;
    // The size the scale filter gives with force_original_aspect_ratio=decrease.
    const int64_t w = std::min<int64_t>(width, av_rescale(height, pictureWidth, pictureHeight));
    const int64_t h = std::min<int64_t>(height, av_rescale(width, pictureHeight, pictureWidth));
    return w == pictureWidth && h == pictureHeight ? 1 : kRasterGraphThreads;
}

// The new output size reaches the scaler as size commands, with its thread count for that size
// set first. Under the graph's lock: the interface thread scales with it.
void Decoder::ResizeScaler() {
    DecoderMedia &m = *m_media;
    std::lock_guard<std::mutex> lock(m.videoLock);
    const int width = m_outputWidth.load();
    const int height = m_outputHeight.load();
    if (AVFilterContext *scale = avfilter_graph_get_filter(m.videoGraph.get(), "vscale")) {
        const AVFilterLink *in = scale->inputs[0];
        SetScalerThreads(scale, ScalerThreads(in->w, in->h, width, height));
    }
    const QByteArray w = QByteArray::number(width);
    const QByteArray h = QByteArray::number(height);
    Check(avfilter_graph_send_command(m.videoGraph.get(), "vscale", "w", w.constData(), nullptr, 0,
                                      0),
          702);
    Check(avfilter_graph_send_command(m.videoGraph.get(), "vscale", "h", h.constData(), nullptr, 0,
                                      0),
          703);
}

void Decoder::PreVid(int stream) {
    DecoderMedia &m = *m_media;
    m.videoStream = stream;
    m.videoTimeBase = m.demuxer->TimeBase(stream);
    m.videoCodec = OpenCodec(m.demuxer->Parameters(stream), 610, true);
    const AVCodecContext *ctx = m.videoCodec.get();
    // No picture is queued yet, but the interface thread may still be scaling one of the last run.
    std::lock_guard<std::mutex> lock(m.videoLock);
    m_lateScale = !m_settings.vgpu;
    m.videoGraph.reset(avfilter_graph_alloc());
    AVFilterGraph *graph = m.videoGraph.get();
    if (!graph)
        throw EX{614, 0};
    graph->thread_type = AVFILTER_THREAD_SLICE;
    graph->nb_threads = m_settings.vgpu ? 1 : kRasterGraphThreads;

    const AVRational sar = ctx->sample_aspect_ratio;
    const AVRational tb = m.videoTimeBase;
    m.videoIn = Create(graph, "buffer", "vin",
                       QStringLiteral("width=%1:height=%2:pix_fmt=%3:sar=%4/%5:time_base=%6/%7")
                           .arg(ctx->width)
                           .arg(ctx->height)
                           .arg(int(ctx->pix_fmt))
                           .arg(sar.num)
                           .arg(sar.den)
                           .arg(tb.num)
                           .arg(tb.den),
                       615, 616);
    m.videoOut = Create(graph, "buffersink", "vout", QString(), 623, 624);

    if (m_settings.vgpu) {
        // The OpenGL surface draws 8-bit planar 4:2:0 with studio-range levels; any other
        // format is converted to that here, on the one graph thread.
        if (ctx->pix_fmt == AV_PIX_FMT_YUV420P) {
            Link(m.videoIn, m.videoOut, 631);
        } else {
            AVFilterContext *format =
                Create(graph, "format", "vformat", QStringLiteral("pix_fmts=yuv420p"), 716, 627);
            Link(m.videoIn, format, 631);
            Link(format, m.videoOut, 630);
        }
    } else {
        // Read once: the interface thread may change the size meanwhile (a resize request
        // follows then), and the scaler's threads must suit the size it is given.
        const int width = m_outputWidth.load();
        const int height = m_outputHeight.load();
        AVFilterContext *scale =
            Create(graph, "scale", "vscale",
                   QStringLiteral("w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3")
                       .arg(width)
                       .arg(height)
                       .arg(QLatin1String(ScalerFlags(m_settings.vquality))),
                   625, 626, ScalerThreads(ctx->width, ctx->height, width, height));
        AVFilterContext *format =
            Create(graph, "format", "vformat", QStringLiteral("pix_fmts=rgb32"), 716, 627);
        Link(m.videoIn, scale, 628);
        Link(scale, format, 629);
        Link(format, m.videoOut, 630);
    }
    const int r = avfilter_graph_config(graph, nullptr);
    if (r < 0)
        throw EX{632, r};
}

void Decoder::PreAud(int stream) {
    DecoderMedia &m = *m_media;
    m.audioStream = stream;
    m.audioTimeBase = m.demuxer->TimeBase(stream);
    m.audioIndexEntries = m.demuxer->Reader().audioEntryCount();
    m.audioCodec = OpenCodec(m.demuxer->Parameters(stream), 640, false);
    const AVCodecContext *ctx = m.audioCodec.get();

    // The device: the system default, or the one the learner named among the default back end's.
    // Listing the devices is slow (the ALSA back end parses its whole configuration each time:
    // about 0.2 s here, far more under the race detector), so the list is read only when the
    // setting names a device other than the default one.
    QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    const QString realm = device.realm();
    if (m_settings.adevice != PlaybackSettings().adevice &&
        m_settings.adevice != device.deviceName()) {
        for (const QAudioDeviceInfo &d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (d.realm() == realm && d.deviceName() == m_settings.adevice)
                device = d;
    }
    QAudioFormat format = device.preferredFormat();
    m.outFormat = ChooseFormat(format, m_settings, ctx->ch_layout.nb_channels).toLatin1();
    m.outRate = format.sampleRate();
    m.outChannels = format.channelCount();

    // Built from the header here, so a stream the graph cannot take fails at the start; the
    // decoded frames rebuild it when they turn out to differ (Decoder::FilterAudio).
    AudioInput in;
    in.rate = ctx->sample_rate;
    in.format = ctx->sample_fmt;
    in.channels = ctx->ch_layout.nb_channels;
    in.mask = LayoutMask(ctx->ch_layout);
    BuildAudioGraph(in);

    m_player->Start(device, format);
}

// The audio graph for frames of the given kind, ending in the device's format. A graph built
// before is freed with what it still holds.
void Decoder::BuildAudioGraph(AudioInput in) {
    DecoderMedia &m = *m_media;
    m.audioIn = m.audioOut = nullptr;
    m.audioInput = AudioInput();
    m.audioGraph.reset(avfilter_graph_alloc());
    AVFilterGraph *graph = m.audioGraph.get();
    if (!graph)
        throw EX{644, 0};
    graph->nb_threads = 1;

    const char *sampleName = av_get_sample_fmt_name(AVSampleFormat(in.format));
    const AVRational tb = m.audioTimeBase;
    AVFilterContext *source =
        Create(graph, "abuffer", "ain",
               QStringLiteral("sample_rate=%1:sample_fmt=%2:channel_layout=0x%3:"
                              "time_base=%4/%5")
                   .arg(in.rate)
                   .arg(QLatin1String(sampleName ? sampleName : ""))
                   .arg(in.mask, 0, 16)
                   .arg(tb.num)
                   .arg(tb.den),
               645, 646);
    AVFilterContext *tempo =
        Create(graph, "atempo", "atempo", QStringLiteral("tempo=%1").arg(m_tempo.load()), 647, 648);
    AVFilterContext *volume =
        Create(graph, "volume", "avolume",
               QStringLiteral("volume=%1").arg((m_settings.aamp + 1) * m_gain.load()), 649, 650);
    AVFilterContext *aformat =
        Create(graph, "aformat", "aformat",
               QStringLiteral("sample_rates=%1:sample_fmts=%2:channel_layouts=%3c")
                   .arg(m.outRate)
                   .arg(QLatin1String(m.outFormat))
                   .arg(m.outChannels),
               651, 652);
    AVFilterContext *sink = Create(graph, "abuffersink", "aout", QString(), 653, 654);
    Link(source, tempo, 655);
    Link(tempo, volume, 656);
    Link(volume, aformat, 657);
    Link(aformat, sink, 658);
    const int r = avfilter_graph_config(graph, nullptr);
    if (r < 0)
        throw EX{659, r};
    m.audioIn = source;
    m.audioOut = sink;
    m.audioInput = in;
}

// The channel bits of a layout; a layout that names no channel order counts as the usual one
// for its channel count.
uint64_t Decoder::LayoutMask(const AVChannelLayout &layout) {
    AVChannelLayout native{};
    if (layout.order == AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_copy(&native, &layout);
    else
        av_channel_layout_default(&native, layout.nb_channels);
    const uint64_t mask = native.order == AV_CHANNEL_ORDER_NATIVE ? native.u.mask : 0;
    av_channel_layout_uninit(&native);
    return mask;
}

// Applies the mono, rate and sample-type settings to the device's preferred format, then
// normalises it to a layout the audio graph can produce, and names that in FFmpeg's terms.
QString Decoder::ChooseFormat(QAudioFormat &format, const PlaybackSettings &settings,
                              int decoderChannels) {
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setChannelCount(settings.amono ? 1 : decoderChannels);
    if (settings.arate != 0)
        format.setSampleRate(settings.arate);
    if (settings.asample == QLatin1String("Int16")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
    } else if (settings.asample == QLatin1String("Int32")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(32);
    } else if (settings.asample == QLatin1String("Float")) {
        format.setSampleType(QAudioFormat::Float);
    } else if (settings.asample == QLatin1String("UInt8")) {
        format.setSampleType(QAudioFormat::UnSignedInt);
    }

    switch (format.sampleType()) {
    case QAudioFormat::SignedInt:
        if (format.sampleSize() == 32)
            return QStringLiteral("s32");
        format.setSampleSize(16);
        return QStringLiteral("s16");
    case QAudioFormat::UnSignedInt:
        format.setSampleSize(8);
        return QStringLiteral("u8");
    case QAudioFormat::Float:
        format.setSampleSize(32);
        return QStringLiteral("flt");
    case QAudioFormat::Unknown:
    default:
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
        return QStringLiteral("s16");
    }
}
