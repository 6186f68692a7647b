// Threads of the playback engine, what each owns, and what crosses between them:
//
// - Interface thread (GUI): calls Start, writes the control requests (Stop, Jump, SetTempo,
//   SetGain, SetOutputSize) and the Player's playing flag, flushes the Player queue on seeks,
//   and receives every signal below, queued; on the raster path it also scales each picture
//   handed over for showing through the video graph, under the graph's lock, just before Paint.
// - Decoder thread (this object, moved to itself, default event loop): runs one playback run
//   (START) at a time, the I/O callbacks Read and Seek, PreVid and PreAud and the graph
//   commands. It alone touches the demuxer, the codec contexts and the filter graphs
//   (DecoderMedia; the video graph is shared as said above), and it reads the media file under
//   the downloader's file lock.
// - Audio output thread (Player::run): owns the sound device and the byte FIFO; pops the frame
//   queue (Player's mutex and three wait conditions), shows pictures through ShowPicture and
//   emits Error(4) through here.
// - Playback downloader thread (Downloader, default event loop): appends to the shared media
//   file under its file lock and calls DlTimeEmit after each chunk.
// - Download worker thread (download list): its own file object; shares nothing with this
//   object but the course folder layout.
//
// Crossing fields: the control requests and the stop, open and pending-start values below are
// atomics written by the interface thread and polled by the decoder thread once per loop turn;
// the downloader's byte offset, error and flags are atomics of the Downloader; DlTimeEmit is
// serialised by m_dlTimeLock; frames change owner when pushed (to the Player queue), when handed
// over for showing (m_shown) and when painted (to the receiver of Paint).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QThread>

#include "playback/EX.h"
#include "playback/MediaItem.h"
#include "playback/PlaybackSettings.h"
#include "playback/ReadAhead.h"

class WMedia;
class Player;
class Downloader;
struct DecoderMedia;
struct AudioInput;
struct AVFrame;
struct AVChannelLayout;
struct AVCodecContext;
class QAudioFormat;

Q_DECLARE_OPAQUE_POINTER(WMedia *)
Q_DECLARE_METATYPE(WMedia *)
Q_DECLARE_OPAQUE_POINTER(AVFrame *)
Q_DECLARE_METATYPE(AVFrame *)

// The playback decoder: plays one media item of the course folder at a time on its own thread,
// reporting through queued signals. Control methods are called on the interface thread.
class Decoder : public QThread {
    Q_OBJECT

public:
    static constexpr int kIoBufferBytes = 0x20000; // the demuxer reads 128 KiB at a time
    static constexpr int kResumeTailSec = 30;      // no resume this close to the end
    static constexpr int kDataPollMs = 50;         // end-of-stream waits; loading reports
    // Waits for data look at the download this often: a wait that ends a poll late delays the
    // first picture by as much.
    static constexpr int kReadPollMs = 10;
    static constexpr int kIdlePollMs = 100; // waiting for the downloader to go idle
    static constexpr int kServerBits = 10;  // download servers 0 to 9 in the mask
    // Error code: a pass over the stream read packets but none of them gave a frame to play
    // (a damaged stream); the sub-code is the decoder's last FFmpeg result.
    static constexpr int kNothingDecoded = 707;
    // Raster path: the pictures one turn of the interface thread paints at most, the newest of
    // those waiting; older ones are dropped. Pictures arrive in pairs (the sound goes to the
    // device a period at a time) and in a burst of three or four at the end of an item (those
    // the decoder held back to reorder); more waiting means the interface thread is behind.
    static constexpr size_t kPaintsPerCall = 4;
    // Positions and the pace of the pictures come from the sound, so a pass whose sound does not
    // decode ends with kNothingDecoded too, even when its pictures decode: at its end, or once
    // this many sound packets (about a second and a half) gave nothing.
    static constexpr int kSoundProbePackets = 64;

    // The storage volume that holds a media file, as the free-space check needs it.
    struct Volume {
        bool valid = false;
        qint64 available = 0; // bytes
        QString name;
    };
    using VolumeSource = std::function<Volume(const QString &filePath)>;
    using RandomSource = std::function<quint32()>;

    Decoder();
    ~Decoder() override;

    // Interface thread. Posts one playback run of the item; the settings and the course folder
    // are copied now, so later changes affect only the next run.
    void Start(WMedia *media, const MediaItem &item, const PlaybackSettings &settings);
    void SetCourseFolder(const QDir &folder);
    // Interface thread: the download base of the course's files (see DownloadAddress), copied
    // into each run like the course folder.
    void SetDownloadBase(const QString &base);
    // Interface thread, before the first Start: what the free-space check asks (the file's volume
    // by default) and what shuffles the server list (the global generator by default). Tests
    // replace them.
    void SetVolumeSource(VolumeSource source);
    void SetRandomSource(RandomSource source);

    // Control requests (interface thread).
    void Stop();
    void Jump(int second, int mode);
    void SetTempo(double tempo);
    void SetGain(double gain);
    void SetOutputSize(int width, int height);
    // Ends the run and the three threads; the object is then inert. Called by the destructor.
    void Shutdown();

    // Any thread: computes the seconds on disk and emits Downloading when they grew.
    int DlTimeEmit();
    // Used by the Player on a device failure: the run ends without an error of its own.
    void RaiseStop() { m_stop = true; }
    // Audio output thread: shows a video frame that reached the head of the queue (taking it).
    // On the OpenGL path it is the surface's frame and leaves at once through Paint. On the
    // raster path the queue holds references to the decoder's own pictures: the picture is handed
    // to the interface thread, where the video graph scales and converts it just before Paint,
    // so that only the surface's RGB picture and the one being made exist at a time, however far
    // the interface thread falls behind.
    void ShowPicture(AVFrame *picture);

    Player *player() const { return m_player.get(); }
    Downloader *downloader() const { return m_downloader.get(); }
    bool Stopped() const { return m_stop; }
    bool IsOpen() const { return m_open; }
    bool SeekPending() const { return m_seekRequest; }
    int LastPosition() const { return m_lastPosition; }
    int DownloadedTime() const { return m_downloadedTime; }
    int Duration() const { return m_duration; }
    int PendingStarts() const { return m_pendingStarts; }
    // The control values last requested, as the interface thread wrote them.
    int SeekTarget() const { return m_seekTarget; }
    double Tempo() const { return m_tempo; }
    double Gain() const { return m_gain; }

    // The video frame rule: keep the first frame after a start or seek and every frame while
    // previewing; otherwise drop when the tempo skips it or when the queue runs low on sound.
    static bool KeepVideoFrame(double n, double tempo, bool preview, int queued);
    // The server numbers of a mask (bits 0 to 9; 0 or less counts as 1) in increasing order,
    // shuffled by Fisher-Yates with 32-bit random numbers.
    static QList<int> ServerList(int mask, const RandomSource &random);
    // Read waits for data when 128 KiB or less are on disk beyond the read position, unless the
    // whole file is there: then there is nothing to wait for.
    static bool MustWait(int64_t onDisk, int64_t readPosition, int64_t mediaSize);
    // The output format rule of the audio graph; returns FFmpeg's sample format name.
    static QString ChooseFormat(QAudioFormat &format, const PlaybackSettings &settings,
                                int decoderChannels);
    // The raster scaler's threads for a picture shown in an area of width x height: 4 when it
    // is really scaled, 1 when it keeps its size and only its pixel format changes (a pass bound
    // by memory traffic, which four slices made slower, not faster).
    static int ScalerThreads(int pictureWidth, int pictureHeight, int width, int height);

    // I/O callbacks of the demuxer (decoder thread); opaque is the Decoder.
    static int Read(void *opaque, uint8_t *buf, int size);
    static int64_t Seek(void *opaque, int64_t offset, int whence);

signals:
    void Started(WMedia *media, int width, int height);
    void Downloading(int t);
    void Loading(double progress, QString const &text = QString());
    void Playing(int position, bool seeked = false);
    void Paint(AVFrame *frame);
    // Raster path, interface thread, just before a picture is converted for the next Paint: a
    // receiver that gives back the frame it holds lets the conversion reuse its memory, so one
    // RGB picture exists instead of two.
    void ReleasePicture();
    void Error(int code, int sub = 0, QString const &text = QString());

protected:
    void customEvent(QEvent *e) override; // runs the calls posted to this thread

private:
    void START(WMedia *media, int position, const MediaItem &item);
    void Open(WMedia *media, const MediaItem &item);
    void StartDownload(const MediaItem &item, CourseFolder::Variant variant, int64_t length);
    void Loop();
    void Requests();
    void ResizeScaler(); // raster path: the output size to the scaler
    void SeekNow();
    void EndOfStream();
    void CheckSoundDecodes(bool ended);
    void FeedAudio();
    void FeedVideo();
    void FilterAudio(AVFrame *frame);
    void FilterVideo(AVFrame *frame);
    void PullAudio();
    void DrainAudioGraph();
    void DrainDecoders();
    void DrainCodec(AVCodecContext *codec, AVFrame *frame, void (Decoder::*filter)(AVFrame *));
    void CleanUp();
    void PreVid(int stream);
    void PreAud(int stream);
    void BuildAudioGraph(AudioInput in); // by value: callers pass the graph's own
    static uint64_t LayoutMask(const AVChannelLayout &layout);
    int ReadNow(uint8_t *buf, int size);
    int64_t SampleArrival(); // notes the bytes on disk now for the rate; returns them
    void WaitForData(int64_t readPosition);
    int64_t QuickBytes(int64_t from, double tempo) const;
    void WaitToStart();
    int FileError();
    void Check(int result, int code); // throws EX(code, result) when result < 0
    void ThrowIfStopped();
    void RethrowIoFailure();
    void PaintShown();
    AVFrame *Scaled(AVFrame *picture, int &error);
    void DropShown();

    std::unique_ptr<Player> m_player;
    std::unique_ptr<Downloader> m_downloader;

    // atomics: control requests written by the interface thread, polled by the decoder thread
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_resizeRequest{true};
    std::atomic<bool> m_tempoRequest{false};
    std::atomic<bool> m_volumeRequest{false};
    std::atomic<bool> m_seekRequest{false};
    std::atomic<double> m_tempo{1.0};
    std::atomic<double> m_gain{1.0};
    std::atomic<int> m_seekTarget{0};
    std::atomic<int> m_seekMode{0};
    std::atomic<int> m_outputWidth{1280};
    std::atomic<int> m_outputHeight{720};
    std::atomic<int> m_pendingStarts{0};
    std::atomic<bool> m_quitting{false}; // set once by Shutdown: queued runs are skipped

    // atomics: written by the decoder thread, read by the interface and downloader threads
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_lateScale{false}; // the queue holds decoded pictures (raster path)

    // Pictures handed from the audio output thread to the interface thread (raster path);
    // guarded by m_shownLock. m_painter lives on the thread that made the decoder.
    std::mutex m_shownLock;
    std::deque<AVFrame *> m_shown; // owned
    bool m_paintPosted = false;    // a call to PaintShown waits in the interface thread's queue
    std::unique_ptr<QObject> m_painter;
    std::atomic<int> m_duration{-1};
    std::atomic<int> m_lastPosition{-1};
    std::atomic<int64_t> m_mediaSize{0};

    // guarded by m_dlTimeLock (DlTimeEmit runs on the decoder and the downloader threads)
    std::mutex m_dlTimeLock;
    std::atomic<int> m_downloadedTime{-1}; // also read without the lock
    int m_indexSearchStart = 0;

    // interface thread only; copied into each posted run
    QDir m_courseFolder;
    QString m_downloadBase;
    VolumeSource m_volumeSource;
    RandomSource m_randomSource;

    std::mutex m_jobLock; // held by each posted run; taken once by Shutdown

    // decoder thread only
    PlaybackSettings m_settings;
    QDir m_runFolder;
    QString m_runBase;
    VolumeSource m_runVolumes;
    RandomSource m_runRandom;
    QFile m_file; // shared with the downloader under its file lock
    int64_t m_readPosition = 0;
    QElapsedTimer m_runClock;  // since the run started; times the arrival samples
    ArrivalRate m_arrival;     // how fast the download grows
    double m_bitrate = 0;      // bytes per second of the item; 0 until the container is open
    double m_videoFrames = 0; // video frames decoded since the start or last seek
    bool m_seeked = false;
    bool m_readPastEnd = false; // a read found the end of a complete file
    // The pass over the stream since the start or the last seek.
    int64_t m_passPackets = 0;      // packets of the played streams read
    int64_t m_passFrames = 0;       // frames handed to the Player
    int m_decodeError = 0;          // the decoders' last failure
    int64_t m_passSoundPackets = 0; // sound packets read
    int64_t m_passSoundFrames = 0;  // sound frames decoded
    int m_soundError = 0;           // the sound decoder's last failure
    bool m_drained = false;         // the end of the stream was drained from decoders and graph
    std::unique_ptr<DecoderMedia> m_media;
    std::optional<EX> m_ioFailure; // raised inside an I/O callback, rethrown here
};
