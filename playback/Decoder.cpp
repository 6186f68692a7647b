#include "playback/Decoder.h"

#include <algorithm>
#include <cmath>

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QStorageInfo>
#include <QSqlQuery>
#include <QVariant>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avio.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "playback/DecoderMedia.h"
#include "playback/Downloader.h"
#include "playback/Player.h"
#include "playback/PostedCall.h"
#include "playback/ReadAhead.h"
#include "playback/ThreadOrder.h"

namespace {
// Frames keep their reference in the decoder, and a format change inside a stream is passed on.
constexpr int kBufferSrcFlags = AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT;
constexpr int64_t kMiB = int64_t(1) << 20;
constexpr int kAudioSeekFlags = 4; // any packet: every audio packet is a seek point
constexpr int kLowQueue = 3; // at or below this many queued frames, pictures give way to sound
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int kNoSpace = 14;
const QChar kLeftToRightMark(0x200E);

Decoder::Volume VolumeOf(const QString &filePath) {
    const QStorageInfo info(filePath);
    return {info.isValid(), info.bytesAvailable(), info.displayName()};
}

quint32 GlobalRandom() {
    return QRandomGenerator::global()->generate();
}
} // namespace

Decoder::Decoder()
    : m_volumeSource(VolumeOf), m_randomSource(GlobalRandom),
      m_media(std::make_unique<DecoderMedia>()) {
    qRegisterMetaType<WMedia *>();
    qRegisterMetaType<AVFrame *>();
    m_player = std::make_unique<Player>(this);
    m_downloader = std::make_unique<Downloader>(this, &m_file);
    m_painter = std::make_unique<PostedCallTarget>(); // no parent: it stays on this thread
    moveToThread(this);
    m_downloader->Launch();
    av_log_set_level(AV_LOG_QUIET);
    start(QThread::TimeCriticalPriority);
    // The first look-up of the sound device loads Qt's audio plug-in and connects to the sound
    // server (tens of milliseconds); done now, off the way to the first picture.
    PostedCall::Post(this, [] { QAudioDeviceInfo::defaultOutputDevice(); });
}

Decoder::~Decoder() {
    Shutdown();
    m_painter.reset(); // no paint call runs after this
    DropShown();
}

void Decoder::Shutdown() {
    m_quitting = true;
    Stop();
    quit();
    wait();
    { std::lock_guard<std::mutex> job(m_jobLock); } // orders the last run before what follows
    m_player->Stop();
    m_player->wait();
    m_downloader->Quit();
}

void Decoder::customEvent(QEvent *e) {
    if (!PostedCall::Run(e))
        QThread::customEvent(e);
}

void Decoder::SetCourseFolder(const QDir &folder) {
    m_courseFolder = folder;
}

void Decoder::SetDownloadBase(const QString &base) {
    m_downloadBase = base;
}

void Decoder::SetVolumeSource(VolumeSource source) {
    m_volumeSource = std::move(source);
}

void Decoder::SetRandomSource(RandomSource source) {
    m_randomSource = std::move(source);
}

void Decoder::Start(WMedia *media, const MediaItem &item, const PlaybackSettings &settings) {
    ++m_pendingStarts;
    int position = 0;
    if (settings.pcont && QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen()) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
        query.addBindValue(item.id);
        if (query.exec() && query.next())
            position = query.value(0).toInt();
    }
    const QDir folder = m_courseFolder;
    const QString base = m_downloadBase;
    const VolumeSource volumes = m_volumeSource;
    const RandomSource random = m_randomSource;
    PostedCall::Post(this, [this, media, item, settings, folder, base, volumes, random, position] {
        std::lock_guard<std::mutex> job(m_jobLock);
        if (!m_quitting) {
            m_settings = settings;
            m_runFolder = folder;
            m_runBase = base;
            m_runVolumes = volumes;
            m_runRandom = random;
            START(media, position, item);
        }
        --m_pendingStarts;
    });
}

void Decoder::Stop() {
    m_stop = true;
    m_player->Stop();
}

void Decoder::Jump(int second, int mode) {
    if (m_seekRequest || !m_open)
        return;
    m_seekTarget = second;
    if (second > m_downloadedTime)
        return; // not on disk yet: only the target is kept
    m_seekMode = mode;
    m_seekRequest = true;
    m_player->Flush();
}

void Decoder::SetTempo(double tempo) {
    m_tempo = tempo;
    m_tempoRequest = true;
}

void Decoder::SetGain(double gain) {
    m_gain = gain;
    m_volumeRequest = true;
}

void Decoder::SetOutputSize(int width, int height) {
    m_outputWidth = width;
    m_outputHeight = height;
    m_resizeRequest = true;
}

QList<int> Decoder::ServerList(int mask, const RandomSource &random) {
    if (mask <= 0)
        mask = 1;
    QList<int> servers;
    for (int bit = 0; bit < kServerBits; ++bit)
        if (mask & (1 << bit))
            servers.append(bit);
    for (int k = servers.size() - 1; k >= 1; --k) {
        const int j = int((uint64_t(k + 1) * random()) >> 32);
        std::swap(servers[k], servers[j]);
    }
    return servers;
}

bool Decoder::MustWait(int64_t onDisk, int64_t readPosition, int64_t mediaSize) {
    return onDisk - readPosition <= ReadAhead::kFloorBytes && onDisk < mediaSize;
}

bool Decoder::KeepVideoFrame(double n, double tempo, bool preview, int queued) {
    if (n == 0 || preview)
        return true;
    return std::fmod(n + 1, tempo) < 1.0 && queued > kLowQueue;
}

// One playback run, from opening the file to the clean-up. Every failure arrives here as EX;
// a raised stop flag makes it silent.
void Decoder::START(WMedia *media, int position, const MediaItem &item) {
    m_seekRequest = false;
    m_seeked = false;
    m_stop = false;
    m_readPosition = 0;
    m_readPastEnd = false;
    m_videoFrames = 0;
    m_passPackets = 0;
    m_passFrames = 0;
    m_passSoundPackets = 0;
    m_passSoundFrames = 0;
    m_decodeError = 0;
    m_soundError = 0;
    m_drained = false;
    m_lateScale = false;
    m_lastPosition = -1;
    m_duration = -1;
    m_ioFailure.reset();
    m_bitrate = 0;
    m_arrival.Reset();
    m_runClock.start();
    {
        std::unique_lock<std::mutex> lock(m_dlTimeLock);
        m_indexSearchStart = 0;
        m_downloadedTime = -1;
    }
    emit Playing(-1, false);
    try {
        Open(media, item);
        // Resume where the learner stopped, but only inside the part on disk and not at the end.
        const int onDisk = DlTimeEmit();
        if (position < onDisk && m_duration - position > kResumeTailSec) {
            m_seekTarget = position;
            if (position != 0)
                m_seekRequest = true;
        }
        WaitToStart();
        Loop();
    } catch (const EX &e) {
        if (!m_stop)
            emit Error(e.code, e.sub, e.text);
    }
    CleanUp();
}

void Decoder::Open(WMedia *media, const MediaItem &item) {
    const CourseFolder::Variant variant =
        CourseFolder::ChooseVariant(m_settings.vlow, item.lowSize);
    m_mediaSize = CourseFolder::VariantSize(variant, item.size, item.lowSize);
    m_file.setFileName(CourseFolder(m_runFolder.path()).MediaPath(item.id, variant));
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EX{11, int(m_file.error())};
    const int64_t length = m_file.size();
    m_downloader->Reset(length, m_mediaSize);
    if (length >= m_mediaSize)
        m_downloader->data = true; // complete: nothing to download
    else
        StartDownload(item, variant, length);

    for (int polls = 0; !m_downloader->data; ++polls) {
        if (m_stop || m_downloader->error != 0)
            throw EX{m_downloader->error, FileError()};
        if (polls % (kDataPollMs / kReadPollMs) == 0)
            emit Loading(0.0, m_downloader->StatusText());
        msleep(kReadPollMs);
    }
    ThrowIfStopped();
    SampleArrival(); // the rate is measured from the first bytes on, not from the request

    DecoderMedia &m = *m_media;
    m.demuxer.reset(new (std::nothrow) LumoDemuxer);
    if (!m.demuxer)
        throw EX{600, 0};
    auto *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferBytes));
    AVIOContext *io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, this, &Decoder::Read,
                                                  nullptr, &Decoder::Seek)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        throw EX{601, 0};
    }
    m.io.reset(io);
    const int r = m.demuxer->Open(io);
    RethrowIoFailure();
    if (r < 0)
        throw EX{602, r};
    // The container always starts with its audio stream; without it nothing can be played.
    if (m.demuxer->StreamCount() < 1 || !m.demuxer->Parameters(0))
        throw EX{603, AVERROR_STREAM_NOT_FOUND};
    m_duration = int(m.demuxer->Duration() / kMicrosPerSecond);
    if (m.demuxer->Duration() > 0)
        m_bitrate = double(m_mediaSize) * double(kMicrosPerSecond) / double(m.demuxer->Duration());

    for (int i = 0; i < m.demuxer->StreamCount(); ++i) {
        ThrowIfStopped();
        const AVCodecParameters *par = m.demuxer->Parameters(i);
        if (par && par->codec_type == AVMEDIA_TYPE_AUDIO)
            PreAud(i);
        else if (par && par->codec_type == AVMEDIA_TYPE_VIDEO)
            PreVid(i);
    }
    ThrowIfStopped();
    m_open = true;
    const bool video = bool(m.videoCodec);
    emit Started(media, video ? m.videoCodec->width : 0, video ? m.videoCodec->height : 0);
}

// The missing tail comes from the item's download servers, when the volume has room for it.
void Decoder::StartDownload(const MediaItem &item, CourseFolder::Variant variant, int64_t length) {
    const Volume volume = m_runVolumes(m_file.fileName());
    const int64_t missing = m_mediaSize - length;
    // A volume that cannot be asked is not taken for a full one; a failed write still ends the
    // download with its own code.
    if (volume.valid && volume.available - missing < 0)
        throw EX{kNoSpace, int((missing - volume.available) / kMiB),
                 volume.name + kLeftToRightMark};
    m_downloader->Start(m_runBase + CourseFolder::MediaFileName(item.id, variant),
                        ServerList(item.Servers(variant), m_runRandom));
    if (length > 0)
        m_downloader->data = true;
}

// The decode loop: requests, read, feed; end of stream rewinds and waits paused.
void Decoder::Loop() {
    DecoderMedia &m = *m_media;
    AVPacket *packet = m.packet.get();
    while (!m_stop) {
        if (m_seekRequest)
            SeekNow();
        Requests();

        av_packet_unref(packet);
        const int r = m.demuxer->ReadPacket(packet);
        RethrowIoFailure();
        if (r < 0) {
            if (m_stop)
                break;
            if (r == AVERROR(EAGAIN)) {
                // The bytes of a packet are missing although the whole file is on disk: the
                // file is shorter than its index says.
                if (m_readPastEnd && !m_seekRequest)
                    throw EX{706, AVERROR_INVALIDDATA};
                continue; // not on disk yet, or a seek to carry out first
            }
            if (r != AVERROR_EOF)
                throw EX{706, r};
            EndOfStream();
            continue;
        }
        if (packet->stream_index == m.audioStream) {
            ++m_passPackets;
            FeedAudio();
        } else if (packet->stream_index == m.videoStream) {
            ++m_passPackets;
            FeedVideo();
        }
    }
}

void Decoder::SeekNow() {
    DecoderMedia &m = *m_media;
    const bool video = m.videoStream >= 0;
    const int stream = video ? m.videoStream : m.audioStream;
    const AVRational tb = video ? m.videoTimeBase : m.audioTimeBase;
    int64_t ts = int64_t(m_seekTarget) * tb.den / std::max(tb.num, 1);
    const int64_t duration = m.demuxer->StreamDuration(stream);
    if (duration > 0) // an unknown duration leaves only the lower bound
        ts = std::min(ts, duration);
    ts = std::max<int64_t>(ts, 0);
    if (video) {
        m.demuxer->Seek(ts, m_seekMode);
        avcodec_flush_buffers(m.videoCodec.get());
        m_player->Preview(); // the first picture at the new place shows even while paused
    } else {
        m.demuxer->Seek(ts, kAudioSeekFlags);
        m_player->Flush(); // a frame pushed after the interface's flush is of the old place
    }
    if (m.audioCodec)
        avcodec_flush_buffers(m.audioCodec.get());
    if (m.audioGraph)
        BuildAudioGraph(m.audioInput); // what it holds belongs to the old place
    avio_flush(m.io.get());
    m_readPastEnd = false;
    m_videoFrames = 0;
    m_passPackets = 0;
    m_passFrames = 0;
    m_passSoundPackets = 0;
    m_passSoundFrames = 0;
    m_drained = false;
    m_seekRequest = false;
    m_seeked = true;
}

// Settings changed from the interface reach the running graphs as filter commands.
void Decoder::Requests() {
    DecoderMedia &m = *m_media;
    if (m.videoCodec && !m_settings.vgpu && m_resizeRequest.exchange(false))
        ResizeScaler();
    if (m.audioGraph && m_tempoRequest.exchange(false)) {
        const QByteArray tempo = QByteArray::number(m_tempo.load(), 'g', 6);
        Check(avfilter_graph_send_command(m.audioGraph.get(), "atempo", "tempo", tempo.constData(),
                                          nullptr, 0, 0),
              704);
    }
    if (m.audioGraph && m_volumeRequest.exchange(false)) {
        const QByteArray volume = QByteArray::number((m_settings.aamp + 1) * m_gain.load(), 'g', 6);
        Check(avfilter_graph_send_command(m.audioGraph.get(), "avolume", "volume",
                                          volume.constData(), nullptr, 0, 0),
              705);
    }
}

// The last pictures and sound still inside the decoders and the audio graph are played out, then
// the item ends paused and rewinds; a seek asked meanwhile wins over the ending.
void Decoder::EndOfStream() {
    if (!m_drained) {
        DrainDecoders();
        m_drained = true;
    }
    // Without this, a stream of which nothing decodes would rewind and end again at once,
    // forever.
    if (m_passPackets > 0 && m_passFrames == 0)
        throw EX{kNothingDecoded, m_decodeError};
    CheckSoundDecodes(true);
    while (!m_stop && !m_seekRequest && m_player->Queued() > 0 && m_player->Running())
        msleep(kDataPollMs);
    if (m_seekRequest)
        return;
    emit Playing(-2, false);
    if (!m_stop && m_player->Running())
        m_player->SetPlaying(false);
    if (!m_seekRequest && m_open) {
        m_seekTarget = 0;
        if (m_downloadedTime >= 0) {
            m_seekMode = 0;
            m_seekRequest = true;
            m_player->Flush();
        }
    }
}

// Pictures alone would be shown as fast as they decode, with no position reported, and the item
// would seem to have played: sound that never decodes is a failure of the item.
void Decoder::CheckSoundDecodes(bool ended) {
    if (m_passSoundFrames > 0 || m_passSoundPackets == 0)
        return;
    if (ended || m_passSoundPackets >= kSoundProbePackets)
        throw EX{kNothingDecoded, m_soundError != 0 ? m_soundError : AVERROR_INVALIDDATA};
}

void Decoder::DrainDecoders() {
    DecoderMedia &m = *m_media;
    DrainCodec(m.videoCodec.get(), m.videoFrame.get(), &Decoder::FilterVideo);
    DrainCodec(m.audioCodec.get(), m.audioFrame.get(), &Decoder::FilterAudio);
    DrainAudioGraph();
    m_player->EndOfSound();
}

// Tells a decoder that the stream ended and passes on every frame it still holds.
void Decoder::DrainCodec(AVCodecContext *codec, AVFrame *frame,
                         void (Decoder::*filter)(AVFrame *)) {
    if (!codec || avcodec_send_packet(codec, nullptr) < 0)
        return;
    for (;;) {
        av_frame_unref(frame);
        if (avcodec_receive_frame(codec, frame) < 0)
            break;
        (this->*filter)(frame);
    }
}

void Decoder::FeedAudio() {
    DecoderMedia &m = *m_media;
    AVPacket *packet = m.packet.get();
    AVFrame *frame = m.audioFrame.get();
    int r = avcodec_send_packet(m.audioCodec.get(), packet);
    if (r >= 0) {
        av_frame_unref(frame);
        r = avcodec_receive_frame(m.audioCodec.get(), frame);
    }
    ++m_passSoundPackets;
    if (r < 0) {
        m_decodeError = r;
        if (r != AVERROR(EAGAIN))
            m_soundError = r;
        CheckSoundDecodes(false);
        return;
    }
    const int position = int(int64_t(m.audioTimeBase.num) * packet->pts / m.audioTimeBase.den);
    if (position != m_lastPosition) {
        m_lastPosition = position;
        emit Playing(position, m_seeked);
        m_seeked = false;
    }
    FilterAudio(frame);
}

// Decoded sound through the audio graph to the Player. Frames whose rate, sample format or
// channels differ from what the graph takes (a mislabelled header, implicit HE-AAC) rebuild it,
// after what the old graph holds has been played.
void Decoder::FilterAudio(AVFrame *frame) {
    DecoderMedia &m = *m_media;
    ++m_passSoundFrames;
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int channels = frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_default(&frame->ch_layout, channels);
    }
    AudioInput in;
    in.rate = frame->sample_rate;
    in.format = frame->format;
    in.channels = frame->ch_layout.nb_channels;
    in.mask = LayoutMask(frame->ch_layout);
    if (in != m.audioInput) {
        DrainAudioGraph();
        // The device was opened with the header's channels; sound that decodes to others (a
        // header that says mono over stereo sound) is played with its own, not mixed down.
        if (!m_settings.amono && in.channels > 0 && in.channels != m.outChannels) {
            QAudioFormat format = m_player->Format();
            format.setChannelCount(in.channels);
            m.outChannels = in.channels;
            m_player->Reopen(format);
        }
        BuildAudioGraph(in);
    }
    if (av_buffersrc_add_frame_flags(m.audioIn, frame, kBufferSrcFlags) < 0)
        return;
    PullAudio();
}

void Decoder::PullAudio() {
    DecoderMedia &m = *m_media;
    for (;;) {
        ffmpeg::FramePtr out(av_frame_alloc());
        if (!out || av_buffersink_get_frame(m.audioOut, out.get()) < 0)
            break;
        m_player->Push(out.release());
        ++m_passFrames;
    }
}

// The end of the graph's input: the tempo stage and the resampler give up what they hold. The
// graph takes nothing more afterwards and is built again before its next use.
void Decoder::DrainAudioGraph() {
    DecoderMedia &m = *m_media;
    if (m.audioIn && av_buffersrc_add_frame_flags(m.audioIn, nullptr, 0) >= 0)
        PullAudio();
}

void Decoder::FeedVideo() {
    DecoderMedia &m = *m_media;
    // Decode only when the picture can be queued at once: a decoder blocked on a full queue
    // would hold one more picture, 3 MB at 1080p. A packet of the old place before a seek or
    // a stop is not worth decoding.
    m_player->AwaitSpace();
    if (m_stop || m_seekRequest)
        return;
    AVFrame *frame = m.videoFrame.get();
    int r = avcodec_send_packet(m.videoCodec.get(), m.packet.get());
    if (r >= 0) {
        av_frame_unref(frame);
        r = avcodec_receive_frame(m.videoCodec.get(), frame);
    }
    if (r < 0) {
        if (r != AVERROR(EAGAIN)) // the decoder's reorder delay is not a failure
            m_decodeError = r;
        return;
    }
    FilterVideo(frame);
}

void Decoder::FilterVideo(AVFrame *frame) {
    DecoderMedia &m = *m_media;
    const double n = m_videoFrames;
    m_videoFrames = n + 1;
    if (!KeepVideoFrame(n, m_tempo, m_player->Previewing(), m_player->Queued()))
        return;
    if (m_lateScale) {
        // A new reference to the decoder's picture, not a copy; see ShowPicture.
        ffmpeg::FramePtr picture(av_frame_clone(frame));
        if (!picture)
            throw EX{713, AVERROR(ENOMEM)};
        m_player->Push(picture.release());
        ++m_passFrames;
        return;
    }
    Check(av_buffersrc_add_frame_flags(m.videoIn, frame, kBufferSrcFlags), 713);
    ffmpeg::FramePtr out(av_frame_alloc());
    if (out && av_buffersink_get_frame(m.videoOut, out.get()) >= 0) {
        m_player->Push(out.release());
        ++m_passFrames;
    }
}

void Decoder::ShowPicture(AVFrame *picture) {
    if (!m_lateScale) {
        // The receiver owns the frame from here on (and acquires it, see ThreadOrder).
        ThreadOrder::Release(picture);
        emit Paint(picture);
        return;
    }
    // Counted before the interface thread can see it, so its conversion's uncounting never
    // comes first.
    m_player->PictureOnItsWay(true);
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_shownLock);
        m_shown.push_back(picture);
        post = !m_paintPosted;
        m_paintPosted = true;
    }
    // One call waits in the interface thread's queue at a time and takes every picture handed
    // over until it runs.
    if (post)
        PostedCall::Post(m_painter.get(), [this] { PaintShown(); });
}

// Interface thread: the pictures handed over, scaled and converted, to Paint. Only what waits
// when the call runs is painted, and at most the newest kPaintsPerCall of it: an interface
// thread slower than the pictures (a loaded machine, a large window) shows fewer of them instead
// of falling ever further behind the sound, the positions and the learner's clicks.
void Decoder::PaintShown() {
    std::deque<AVFrame *> waiting;
    {
        std::lock_guard<std::mutex> lock(m_shownLock);
        waiting.swap(m_shown);
        m_paintPosted = false;
    }
    while (waiting.size() > kPaintsPerCall) {
        AVFrame *late = waiting.front();
        waiting.pop_front();
        av_frame_free(&late);
        m_player->PictureOnItsWay(false);
    }
    while (!waiting.empty()) {
        AVFrame *picture = waiting.front();
        waiting.pop_front();
        int error = 0;
        AVFrame *out = Scaled(picture, error);
        m_player->PictureOnItsWay(false);
        if (error < 0) {
            for (AVFrame *f : waiting) {
                av_frame_free(&f);
                m_player->PictureOnItsWay(false);
            }
            // The run ends silently (its stop flag is up) and this is the one error reported.
            Stop();
            emit Error(713, error);
            return;
        }
        if (out)
            emit Paint(out);
    }
}

// The picture through the video graph; takes it. Null when the run has ended or the graph gave
// nothing; error is the graph's refusal of the picture (negative) or 0.
AVFrame *Decoder::Scaled(AVFrame *picture, int &error) {
    ffmpeg::FramePtr in(picture);
    error = 0;
    DecoderMedia &m = *m_media;
    std::lock_guard<std::mutex> lock(m.videoLock);
    if (!m.videoIn)
        return nullptr;
    emit ReleasePicture();
    const int r = av_buffersrc_add_frame_flags(m.videoIn, in.get(), kBufferSrcFlags);
    if (r < 0) {
        error = r;
        return nullptr;
    }
    ffmpeg::FramePtr out(av_frame_alloc());
    if (!out || av_buffersink_get_frame(m.videoOut, out.get()) < 0)
        return nullptr;
    return out.release();
}

void Decoder::DropShown() {
    std::deque<AVFrame *> dropped;
    {
        std::lock_guard<std::mutex> lock(m_shownLock);
        dropped.swap(m_shown);
    }
    for (AVFrame *f : dropped) {
        av_frame_free(&f);
        m_player->PictureOnItsWay(false);
    }
}

void Decoder::CleanUp() {
    m_player->Stop();
    m_downloader->stop = true;
    Downloader *downloader = m_downloader.get();
    PostedCall::Post(downloader, [downloader] { downloader->Stop(); });
    while (m_downloader->busy)
        msleep(kIdlePollMs);
    {
        std::lock_guard<std::mutex> lock(m_downloader->FileLock());
        m_file.close();
    }
    {
        std::unique_lock<std::mutex> lock(
            m_dlTimeLock); // no DlTimeEmit may look at the index being freed
        m_open = false;
    }
    m_media->Close();
    DropShown(); // pictures of this run must not meet the next run's graph
}

int Decoder::DlTimeEmit() {
    std::unique_lock<std::mutex> lock(m_dlTimeLock);
    int time = -1;
    if (m_open) {
        const int64_t onDisk = m_downloader->offset;
        if (onDisk >= m_mediaSize) {
            time = m_duration;
        } else {
            const lumo::Reader &reader = m_media->demuxer->Reader();
            const int count = reader.audioEntryCount();
            int f = m_indexSearchStart;
            while (f < count && int64_t(reader.audioEntry(f).pos) < onDisk)
                ++f;
            if (f < count) {
                m_indexSearchStart = std::max(0, f - 1);
                const AVRational tb = m_media->audioTimeBase;
                time = f == 0 ? 0 : int(tb.num * reader.audioEntry(f - 1).timestamp / tb.den);
            } else {
                time = m_duration;
            }
        }
    }
    if (time > m_downloadedTime) {
        m_downloadedTime = time;
        lock.unlock();
        emit Downloading(time);
        return time;
    }
    return m_downloadedTime;
}

// The downloader thread sets the file's error state when a write fails, so it is read under the
// file lock like every other use of the shared file.
int Decoder::FileError() {
    std::lock_guard<std::mutex> lock(m_downloader->FileLock());
    return int(m_file.error());
}

void Decoder::Check(int result, int code) {
    if (result < 0)
        throw EX{code, result};
}

void Decoder::ThrowIfStopped() {
    if (m_stop)
        throw EX{0, 0};
}

// A failure inside an I/O callback cannot unwind through FFmpeg's C code: it is kept and thrown
// again once the demuxer call has returned.
void Decoder::RethrowIoFailure() {
    if (m_ioFailure) {
        const EX failure = *m_ioFailure;
        m_ioFailure.reset();
        throw failure;
    }
}

int Decoder::Read(void *opaque, uint8_t *buf, int size) {
    auto *self = static_cast<Decoder *>(opaque);
    try {
        return self->ReadNow(buf, size);
    } catch (const EX &e) {
        self->m_ioFailure = e;
        return AVERROR_EXIT;
    }
}

int64_t Decoder::Seek(void *opaque, int64_t offset, int whence) {
    auto *self = static_cast<Decoder *>(opaque);
    if (self->m_stop) {
        self->m_ioFailure = EX{0, 0};
        return AVERROR_EXIT;
    }
    if (whence == AVSEEK_SIZE)
        return self->m_mediaSize;
    self->m_readPosition = offset; // every seek of the demuxer is absolute
    return 0;
}

int Decoder::ReadNow(uint8_t *buf, int size) {
    ThrowIfStopped();
    SampleArrival();
    if (MustWait(m_downloader->offset, m_readPosition, m_mediaSize)) {
        WaitForData(m_readPosition);
        if (m_seekRequest)
            return AVERROR(EAGAIN); // the loop seeks instead of waiting at a place it leaves
    }
    qint64 n = 0;
    {
        std::lock_guard<std::mutex> lock(m_downloader->FileLock());
        if (!m_file.seek(m_readPosition))
            throw EX{12, int(m_file.error())};
        n = m_file.read(reinterpret_cast<char *>(buf), size);
        if (n < 0)
            throw EX{12, int(m_file.error())};
    }
    m_readPosition += n;
    if (n == 0 && m_downloader->offset >= m_mediaSize)
        m_readPastEnd = true;
    return n == 0 ? AVERROR_EOF : int(n);
}

// Opening the container read its header and index and the first bytes of the streams after
// them; an item still downloading starts playing only once the reserve beyond its first packet
// is there too, so that its first picture is not followed at once by a wait. A resume seek goes
// first: the wait is then the reader's, at the new place.
void Decoder::WaitToStart() {
    if (m_settings.fixedReadAhead || m_seekRequest || m_downloader->offset >= m_mediaSize)
        return;
    const lumo::Reader &reader = m_media->demuxer->Reader();
    WaitForData(reader.current() < reader.total() ? int64_t(reader.entryAt(reader.current()).pos)
                                                  : avio_tell(m_media->io.get()));
}

int64_t Decoder::SampleArrival() {
    const int64_t onDisk = m_downloader->offset;
    m_arrival.Sample(m_runClock.elapsed(), onDisk);
    return onDisk;
}

// Bytes from `from` through the next picture and ReadAhead::kQuickSeconds of sound at the tempo;
// 0 while the container is not open.
int64_t Decoder::QuickBytes(int64_t from, double tempo) const {
    if (m_bitrate <= 0)
        return 0;
    const lumo::Reader &reader = m_media->demuxer->Reader();
    return ReadAhead::QuickBytes(
        reader.entryCount(), [&reader](int i) -> const lumo::Entry & { return reader.entryAt(i); },
        from, ReadAhead::kQuickSeconds * std::max(tempo, 0.01), m_media->videoStream >= 0);
}

// Plays out what is decoded, then waits until the data ahead of the read position is a reserve
// that lasts at the rate the download arrives (ReadAhead), or the cache beyond the read position
// is on disk, or the rest of the file, whichever is least. The progress reported is towards the
// target in force, which moves with the measured rate; it never goes back.
void Decoder::WaitForData(int64_t readPosition) {
    ReadAhead::State state;
    state.readPosition = readPosition;
    state.mediaSize = m_mediaSize;
    state.cacheBytes = int64_t(m_settings.pcache) * kMiB;
    state.bitrate = m_bitrate;
    state.fixed = m_settings.fixedReadAhead;
    int64_t target = 0;
    double quickTempo = 0; // the tempo state.quickBytes was found for: the index is read once
    auto reached = [&] {
        state.onDisk = SampleArrival();
        state.rate = m_arrival.BytesPerSecond();
        state.tempo = m_tempo;
        if (state.tempo != quickTempo) {
            quickTempo = state.tempo;
            state.quickBytes = QuickBytes(state.readPosition, state.tempo);
        }
        target = ReadAhead::Target(state);
        return state.onDisk - state.waitStart >= target;
    };
    state.waitStart = SampleArrival();
    // While the frames already decoded play out the download goes on; when the reserve is there
    // by then, playing goes on without a pause. The fixed rule counts its cache from the end of
    // the play-out, as it always did.
    while (m_player->Queued() > 0 && m_player->Running()) {
        ThrowIfStopped();
        if (!state.fixed && reached()) {
            emit Loading(1.0);
            return;
        }
        msleep(kReadPollMs);
    }
    ThrowIfStopped();
    if (state.fixed)
        state.waitStart = SampleArrival();
    double shown = 0;
    for (int polls = 0; !m_seekRequest && !reached(); ++polls) {
        if (m_downloader->error != 0)
            throw EX{m_downloader->error, FileError()};
        const int64_t got = state.onDisk - state.waitStart;
        shown = std::max(shown, double(got) / double(target));
        if (polls % (kDataPollMs / kReadPollMs) == 0)
            emit Loading(shown, m_downloader->StatusText());
        msleep(kReadPollMs);
        ThrowIfStopped();
    }
    emit Loading(1.0);
}

#include "moc_Decoder.cpp"
