/*
 * Tests lumo::Reader on small files built in memory, so a case controls the exact bytes, how many
 * of them have arrived and whether the size is known. A Builder lays out header, index and
 * packets, a ByteSource serves them, and ReadHeader has to succeed before there are entries to
 * read or seek in. The source is passed to each read call, while the reader keeps the index and
 * the current position. Expected results are written out by hand, and for seeks and random files
 * they also come from Model.
 */
#include <array>
#include <random>

#include "common/LumoBuilder.h"
#include "common/TestSupport.h"
#include "playback/LumoMemorySource.h"
#include "playback/LumoReader.h"

using lumotest::Builder;
using lumotest::Model;

// Lets a Builder be a column in seek_data. The macro specialises a Qt template, so it stands
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(Builder)

namespace {

// A source that fails every read with a fixed error.
class FailingSource : public lumo::ByteSource {
public:
    FailingSource(std::vector<uint8_t> bytes, int64_t failFrom, int error)
        : m_inner(std::move(bytes)), m_failFrom(failFrom), m_error(error) {}
    // Reads that start before m_failFrom work but are cut off there, so the error comes with the
    // read that starts at or after it. With m_failFrom = 8, a read of 20 bytes at 0 asks for 8,
    // and a read at 8 returns m_error.
    int ReadAt(int64_t offset, uint8_t *dst, int n) override {
        if (offset >= m_failFrom)
            return m_error;
        return m_inner.ReadAt(offset, dst, int(std::min<int64_t>(n, m_failFrom - offset)));
    }
    int64_t Size() override { return m_inner.Size(); }

private:
    lumo::MemorySource m_inner;
    int64_t m_failFrom;
    int m_error;
};

// The bytes of a small file standing for the head of a multi-gigabyte one still downloading:
// its size is what the course document declares.
class LargeSource : public lumo::ByteSource {
public:
    LargeSource(std::vector<uint8_t> bytes, int64_t size)
        : m_inner(std::move(bytes)), m_size(size) {}
    int ReadAt(int64_t offset, uint8_t *dst, int n) override {
        return m_inner.ReadAt(offset, dst, n);
    }
    int64_t Size() override { return m_size; }

private:
    lumo::MemorySource m_inner;
    int64_t m_size;
};

// 300 entries: video i then audio i; every 20th video frame is a seek point (j = 0, 40, ...).
// D = 10 s with 150 audio packets: audio step 66 666 us, seek window 75 packets.
Builder LongFile() {
    // Video i is entry 2i and audio i is entry 2i + 1, so seek points are at 0, 40, ... 280. The
    // window is 150 / 10 packets per second times 5.
    Builder b;
    b.duration = 10;
    for (int i = 0; i < 150; ++i) {
        b.Video(i % 20 == 0 ? 2 : 1);
        b.Audio();
    }
    return b;
}

QByteArray Payload(const lumo::Packet &p) {
    return QByteArray(reinterpret_cast<const char *>(p.data), p.size);
}

// Builds the size - 1 payload bytes that follow the flags byte. The entry number j goes into the
// pattern, so a payload taken from another entry can be noticed, and writing i + 1 < size keeps
// size 0 from wrapping around.
QByteArray ExpectedPayload(size_t j, uint32_t size) {
    QByteArray out;
    for (uint32_t i = 0; i + 1 < size; ++i)
        out.append(char(lumotest::PayloadByte(j, i)));
    return out;
}

} // namespace

class tst_LumoReader : public QObject {
    Q_OBJECT
private slots:
    void probe();
    void header();
    void sizeWidths_data();
    void sizeWidths();
    void timestampsAndDistances();
    void delivery_data();
    void delivery();
    void shortReadsWaitWithoutAdvancing();
    void sourceErrorsPassThrough();
    void rejected_data();
    void rejected();
    void hugeCountsOnLargeFile_data();
    void hugeCountsOnLargeFile();
    void seek_data();
    void seek();
    void agreesWithModelOnRandomFiles();
};

void tst_LumoReader::probe() {
    const uint8_t good[] = {'m', 'p', '4', 's', 0};
    const uint8_t bad[] = {'m', 'p', '4', 'v', 0};
    QCOMPARE(lumo::Reader::ProbeScore(good, sizeof good), 100);
    QCOMPARE(lumo::Reader::ProbeScore(bad, sizeof bad), 0);
    QCOMPARE(lumo::Reader::ProbeScore(good, 3), 0);
}

void tst_LumoReader::header() {
    Builder b;
    b.spare = 0xa5;
    b.duration = 4;
    b.sampleFormat = 8;
    b.channels = 1;
    b.sampleRate = 22050;
    b.pixelFormat = 12;
    b.width = 320;
    b.height = 180;
    b.Pattern("2aa1aa3");
    b.videoByte = 7; // any non-zero value means video

    lumo::MemorySource src(b.Bytes());
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), 0);
    const lumo::Header &h = r.header();
    QCOMPARE(h.spare, uint8_t(0xa5));
    QVERIFY(h.hasVideo);
    QCOMPARE(h.duration, 4u);
    QCOMPARE(h.audioPackets, 4u);
    QCOMPARE(h.audioConfig, b.audioConfig);
    QCOMPARE(h.channels, uint16_t(1));
    QCOMPARE(h.sampleRate, uint16_t(22050));
    QCOMPARE(h.videoPackets, 3u);
    QCOMPARE(h.pixelFormat, uint16_t(12));
    QCOMPARE(h.videoConfig, b.videoConfig);
    QCOMPARE(h.width, uint16_t(320));
    QCOMPARE(h.height, uint16_t(180));
    QCOMPARE(r.total(), 7);
    QCOMPARE(r.audioEntryCount(), 4);
    QCOMPARE(r.audioStep(), 1000000); // 4 s / 4 packets
    QCOMPARE(r.seekWindow(), 5u);     // (4 / 4) * 5
    // Pattern entries are 6 bytes each, so the packet data is the last 42 bytes and the index ends
    // right before it.
    QCOMPARE(r.dataOffset(), int64_t(b.Bytes().size() - 7 * 6));
    QCOMPARE(r.current(), 0);
}

// The nibble gives the width of the size field: 1, 2 and 3 mean that many bytes, and the other
// values tried here mean 4. 300 does not fit in one byte and 70000 not in two, so a width read too
// short changes the size.
void tst_LumoReader::sizeWidths_data() {
    QTest::addColumn<int>("nibble");
    QTest::addColumn<uint>("size");
    QTest::newRow("1 byte") << 1 << 200u;
    QTest::newRow("2 bytes") << 2 << 300u;
    QTest::newRow("3 bytes") << 3 << 70000u;
    QTest::newRow("0 is 4 bytes") << 0 << 5u;
    QTest::newRow("4 is 4 bytes") << 4 << 5u;
    QTest::newRow("7 is 4 bytes") << 7 << 70000u;
    QTest::newRow("15 is 4 bytes") << 15 << 2u;
}

void tst_LumoReader::sizeWidths() {
    QFETCH(int, nibble);
    QFETCH(uint, size);
    Builder b;
    // The tested entry sits between two others because a wrong width would also shift where the
    // next index entry is read.
    b.Audio(3).Audio(size, uint8_t(nibble)).Audio(4);
    lumo::MemorySource src(b.Bytes());
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), 0);
    QCOMPARE(r.entryAt(1).size, size);
    QCOMPARE(r.entryAt(2).size, 4u); // the entry after it is read from the right place
    QCOMPARE(r.entryAt(2).pos, r.entryAt(1).pos + size);
    lumo::Packet p;
    for (int j = 0; j < 3; ++j) {
        QCOMPARE(r.ReadPacket(src, p), 0);
        QCOMPARE(Payload(p), ExpectedPayload(j, b.entries[j].size));
    }
}

void tst_LumoReader::timestampsAndDistances() {
    Builder b;
    b.duration = 1;
    b.Pattern("2a1a1a3a1a2a1a1");
    lumo::MemorySource src(b.Bytes());
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), 0);
    const int64_t step = 1000000 / 7;
    QCOMPARE(r.audioStep(), step);
    // An entry's timestamp is the number of audio packets before it times the step, so a video
    // frame shares the time of the audio that follows it. The last video frame comes after all 7
    // and gets 7 * 142857 = 999999.
    const int64_t timestamps[] = {0,        0,        step,     step,     2 * step,
                                  2 * step, 3 * step, 3 * step, 4 * step, 4 * step,
                                  5 * step, 5 * step, 6 * step, 6 * step, 7 * step};
    // Video: packets up to the next seek point or the end (0 right before it and for the last);
    // audio: file-order number.
    const int distances[] = {4, 1, 3, 3, 2, 5, 1, 7, 0, 9, 2, 11, 1, 13, 0};
    // For the seek point at entry 0, video entries 2, 4, 6 and 8 come before the next one at 10,
    // hence 4. Entry 6 has type 3, a key frame that is not a seek point, so it does not end the
    // count.
    for (int j = 0; j < r.total(); ++j) {
        QCOMPARE(r.entryAt(j).timestamp, timestamps[j]);
        QCOMPARE(r.entryAt(j).distance, distances[j]);
    }
    QCOMPARE(r.audioEntry(3).pos, r.entryAt(7).pos);
    QCOMPARE(r.audioEntry(3).timestamp, 3 * step);
}

// Bit 0 of the delivered flags marks a key frame. It is set for audio and for types 2 and 3, and
// the other bits come from the flags byte: 0x06 becomes 7 and 0x04 becomes 5. A type 1 frame is
// delivered with the flags byte unchanged.
void tst_LumoReader::delivery_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("flagsByte");
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("flags");
    QTest::newRow("audio is key") << 0 << 0 << 0 << 1;
    QTest::newRow("audio keeps flag bits") << 0 << 0x06 << 0 << 7;
    QTest::newRow("inter frame") << 1 << 0 << 1 << 0;
    QTest::newRow("inter frame marked key") << 1 << 1 << 1 << 1;
    QTest::newRow("seek point") << 2 << 0 << 1 << 1;
    QTest::newRow("other key frame") << 3 << 0x04 << 1 << 5;
}

void tst_LumoReader::delivery() {
    QFETCH(int, type);
    QFETCH(int, flagsByte);
    QFETCH(int, stream);
    QFETCH(int, flags);
    Builder b;
    b.videoByte = 1;
    b.duration = 2;
    b.Audio().Audio();
    if (type == 0)
        b.Audio(9, 2, uint8_t(flagsByte));
    else
        b.Video(uint8_t(type), 9, 2, uint8_t(flagsByte));
    b.Audio();

    lumo::MemorySource src(b.Bytes());
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), 0);
    lumo::Packet p;
    r.SetCurrent(2);
    QCOMPARE(r.ReadPacket(src, p), 0);
    QCOMPARE(p.stream, stream);
    QCOMPARE(p.flags, flags);
    // Two audio packets precede it. With 4 audio packets in 2 s that is 2 * 500000 us, and in the
    // video rows, with 3, it is 2 * 666666 us.
    QCOMPARE(p.pts, 2 * r.audioStep());
    // pos carries the entry's distance: the file-order number 2 for audio, and 0 for video as no
    // other frame follows.
    QCOMPARE(p.pos, int64_t(type == 0 ? 2 : 0));
    // The two packets before it take 6 bytes each. The offset is that of the flags byte, while
    // size counts just the 8 payload bytes.
    QCOMPARE(p.offset, r.dataOffset() + 12);
    QCOMPARE(p.size, 8);
    QCOMPARE(Payload(p), ExpectedPayload(2, 9));
    QCOMPARE(r.current(), 3);
    QCOMPARE(r.ReadPacket(src, p), 0);
    QCOMPARE(r.ReadPacket(src, p), lumo::kErrorEof);
    QCOMPARE(r.ReadPacket(src, p), lumo::kErrorEof);
    QCOMPARE(r.current(), 4);
}

void tst_LumoReader::shortReadsWaitWithoutAdvancing() {
    Builder b;
    b.Audio(10).Audio(5000, 2).Audio(10);
    lumo::MemorySource src(b.Bytes());
    const int64_t size = int64_t(src.Bytes().size());
    // The second packet ends 10 bytes before the end of the file, so 4900 of its 5000 bytes are
    // there.
    src.SetAvailable(size - 10 - 100); // second packet partly there
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), 0);
    lumo::Packet p;
    QCOMPARE(r.ReadPacket(src, p), 0);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(r.ReadPacket(src, p), lumo::kErrorAgain);
        QCOMPARE(r.current(), 1);
    }
    // Now the second packet is complete and the third lacks its last byte.
    src.SetAvailable(size - 1);
    QCOMPARE(r.ReadPacket(src, p), 0);
    QCOMPARE(Payload(p), ExpectedPayload(1, 5000));
    QCOMPARE(r.ReadPacket(src, p), lumo::kErrorAgain);
    QCOMPARE(r.current(), 2);

    // Without a known size the same holds, also for a packet too big to buffer blindly.
    Builder big;
    big.Audio(3 << 20, 3).Audio(10);
    lumo::MemorySource growing(big.Bytes());
    // With no size to check against, the reader cannot tell from the header whether 3 MiB will
    // come. The 1000 bytes cover header and index, so the open works and the first packet has to
    // wait.
    growing.SetSizeKnown(false);
    growing.SetAvailable(1000);
    lumo::Reader r2;
    QCOMPARE(r2.ReadHeader(growing), 0);
    QCOMPARE(r2.ReadPacket(growing, p), lumo::kErrorAgain);
    QCOMPARE(r2.current(), 0);
    growing.SetAvailable(-1);
    QCOMPARE(r2.ReadPacket(growing, p), 0);
    QCOMPARE(p.size, (3 << 20) - 1);
}

void tst_LumoReader::sourceErrorsPassThrough() {
    Builder b;
    b.Audio(10).Audio(10);
    const std::vector<uint8_t> bytes = b.Bytes();
    const int64_t lastPacket = int64_t(bytes.size()) - 10;
    FailingSource packetFails(bytes, lastPacket, -5);
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(packetFails), 0);
    lumo::Packet p;
    QCOMPARE(r.ReadPacket(packetFails, p), 0);
    QCOMPARE(r.ReadPacket(packetFails, p), -5);
    QCOMPARE(r.current(), 1);

    // Byte 8 is inside the header. The reader already holds an open file here, and the failed
    // ReadHeader must drop it, hence total() = 0.
    FailingSource headerFails(bytes, 8, -5);
    QCOMPARE(r.ReadHeader(headerFails), -5);
    QVERIFY(!r.ErrorText().empty());
    QCOMPARE(r.total(), 0);
}

void tst_LumoReader::rejected_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sizeKnown");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    auto bytes = [](const Builder &b) {
        const std::vector<uint8_t> v = b.Bytes();
        return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size()));
    };
    Builder ok;
    ok.Pattern("a2aa1");
    const QByteArray good = bytes(ok);
    const int indexEnd = good.size() - 5 * 6;

    QByteArray magic = good;
    magic[3] = 'x';
    QTest::newRow("magic") << magic << true << lumo::kErrorInvalid << "mp4s";
    QTest::newRow("short, other kind")
        << QByteArray("RIFF") << true << lumo::kErrorInvalid << "mp4s";
    QTest::newRow("empty") << QByteArray() << true << lumo::kErrorExit << "header";
    QTest::newRow("ends in header") << good.left(20) << true << lumo::kErrorExit << "offset";
    // The size is unknown in this row so that the loss shows while the index is read, not in the
    // check against the file size. Index entries here take 2 bytes, so losing 3 removes entry 4
    // and half of entry 3.
    QTest::newRow("ends in index")
        << good.left(indexEnd - 3) << false << lumo::kErrorExit << "index entry 3";
    Builder d0 = ok;
    d0.duration = 0;
    QTest::newRow("duration 0") << bytes(d0) << true << lumo::kErrorInvalid << "duration";
    Builder noAudio;
    noAudio.Pattern("22");
    QTest::newRow("no audio") << bytes(noAudio) << true << lumo::kErrorInvalid << "audio packet";
    // 1000000 / 2000000 rounds down to 0, which would give every packet timestamp 0. The size is
    // unknown so that the inflated count is not refused for it first.
    Builder zeroStep;
    zeroStep.duration = 1;
    zeroStep.audioCount = 2000000;
    zeroStep.Audio();
    QTest::newRow("audio step 0") << bytes(zeroStep) << false << lumo::kErrorInvalid << "step";
    // The counts still add up to the 5 entries. Audio is at 0, 2 and 3, so entry 3 is the first
    // one over the count of 2.
    Builder moreAudio = ok;
    moreAudio.audioCount = 2;
    moreAudio.videoCount = 3;
    QTest::newRow("more audio than counted")
        << bytes(moreAudio) << true << lumo::kErrorInvalid << "index entry 3";
    Builder moreVideo = ok;
    moreVideo.audioCount = 4;
    moreVideo.videoCount = 1;
    QTest::newRow("more video than counted")
        << bytes(moreVideo) << true << lumo::kErrorInvalid << "more video";
    Builder noVideo = ok;
    noVideo.videoByte = 0;
    noVideo.audioCount = 5;
    QTest::newRow("video without video")
        << bytes(noVideo) << true << lumo::kErrorInvalid << "without video";
    // These values are not 0, which is audio, yet their two lowest bits are 0, so they name none
    // of the frame types 1 to 3.
    for (int nibble : {4, 8, 12}) {
        Builder typeless;
        typeless.videoByte = 1;
        typeless.Audio().Add(uint8_t(0x10 | nibble), 6, 0);
        QTest::addRow("low nibble %d", nibble)
            << bytes(typeless) << true << lumo::kErrorInvalid << "frame type";
    }
    Builder empty;
    empty.Audio().Audio(0);
    QTest::newRow("size 0") << bytes(empty) << true << lumo::kErrorInvalid << "size 0";
    QTest::newRow("data past the end")
        << good.left(good.size() - 1) << true << lumo::kErrorInvalid << "past the end";
    // Two packets of 0x7fff0000 bytes add up to 4294836224, just under 4 GiB, and the third goes
    // past it. packetData = false keeps the test from allocating them.
    Builder huge;
    huge.packetData = false;
    huge.Audio(0x7fff0000, 4).Audio(0x7fff0000, 4).Audio(0x7fff0000, 4);
    QTest::newRow("offsets past 4 GiB") << bytes(huge) << false << lumo::kErrorInvalid << "4 GiB";
    // 100000 s over 0x7fffffff packets still gives a step of 46 us, so the file size check is what
    // refuses the count.
    Builder counts;
    counts.duration = 100000;
    counts.audioCount = 0x7fffffff;
    counts.Audio();
    QTest::newRow("index beyond the file")
        << bytes(counts) << true << lumo::kErrorExit << "ends inside the index";
    Builder tight;
    tight.packetData = false;
    tight.Audio().Audio().Audio();
    std::vector<uint8_t> tightBytes = tight.Bytes();
    tightBytes.resize(tightBytes.size() + 2); // room for the index, not for three packets
    QTest::newRow("packets beyond the file")
        << QByteArray(reinterpret_cast<const char *>(tightBytes.data()), int(tightBytes.size()))
        << true << lumo::kErrorInvalid << "cannot fit";
}

void tst_LumoReader::rejected() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sizeKnown);
    QFETCH(int, error);
    QFETCH(QString, text);
    lumo::MemorySource src(reinterpret_cast<const uint8_t *>(bytes.constData()),
                           size_t(bytes.size()));
    src.SetSizeKnown(sizeKnown);
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), error);
    const QString message = QString::fromStdString(r.ErrorText());
    QVERIFY2(message.contains(text), qPrintable(message));
    // Nothing is left half-open: no packets, seeking does nothing.
    QCOMPARE(r.total(), 0);
    lumo::Packet p;
    QCOMPARE(r.ReadPacket(src, p), lumo::kErrorEof);
    QCOMPARE(r.Seek(1000000, 0), 0);
    QCOMPARE(r.current(), 0);
}

// Counts that a file of several GiB could hold are refused without the memory they would take
// when the index bytes are not there: the open fails like any damaged file.
void tst_LumoReader::hugeCountsOnLargeFile_data() {
    QTest::addColumn<qint64>("audio");
    QTest::addColumn<qint64>("video");
    QTest::newRow("audio") << qint64(0x7fffffff) << qint64(-1);
    QTest::newRow("audio and video") << qint64(0x40000000) << qint64(0x3fffffff);
}

void tst_LumoReader::hugeCountsOnLargeFile() {
    QFETCH(qint64, audio);
    QFETCH(qint64, video);
    Builder b;
    b.duration = 100000;
    b.audioCount = audio;
    b.videoCount = video;
    b.packetData = false; // only the head of the index has arrived
    b.Pattern(video >= 0 ? "2aa" : "aaa");
    // Even at 3 bytes per entry for index and data, 0x7fffffff entries take about 6 GiB and fit in
    // 8 GiB, so the declared size does not rule them out. Three index entries are there, and
    // reading stops at entry 3.
    LargeSource src(b.Bytes(), int64_t(8) << 30);
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), lumo::kErrorExit);
    QVERIFY2(QString::fromStdString(r.ErrorText()).contains("ends inside index entry 3"),
             r.ErrorText().c_str());
    QCOMPARE(r.total(), 0);
}

void tst_LumoReader::seek_data() {
    QTest::addColumn<Builder>("file");
    QTest::addColumn<int>("current");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("expected");

    const Builder longFile = LongFile();
    const qint64 step = 66666;
    auto at = [&](int audio) { return qint64(audio) * step + 5; }; // audio i is at j = 2i + 1

    Builder audioOnly;
    // 10 packets in 2 s give a step of 200000 us: 700000 / 200000 rounds down to packet 3. Times
    // outside the file are held to the first or last packet.
    audioOnly.duration = 2;
    audioOnly.Pattern("aaaaaaaaaa");
    QTest::newRow("audio only: packet from timestamp")
        << audioOnly << 0 << qint64(700000) << 0 << 3;
    QTest::newRow("audio only: past the end") << audioOnly << 0 << qint64(99000000) << 0 << 9;
    QTest::newRow("audio only: negative") << audioOnly << 5 << qint64(-5) << 1 << 0;

    Builder tie; // seek points at 0 and 4, audio 1 at j = 2 exactly between them
    tie.Pattern("2aaa2a");
    QTest::newRow("halfway lands on the later")
        << tie << 0 << qint64(tie.duration * 1000000 / 4) << 0 << 4;

    QTest::newRow("nearer: before") << longFile << 0 << at(25) << 0 << 40; // j0 51
    QTest::newRow("nearer: after") << longFile << 0 << at(34) << 0 << 80;  // j0 69
    QTest::newRow("forward jump within the window") << longFile << 20 << at(30) << 16 << 80;
    // Audio 50 is entry 101. Seek point 120 is nearer, 19 against 21, but a jump from 0 is longer
    // than the window of 75, so the one before is expected.
    QTest::newRow("forward jump beyond the window") << longFile << 0 << at(50) << 16 << 80;
    QTest::newRow("forward jump far") << longFile << 0 << at(90) << 16 << 160;
    QTest::newRow("backward lands before") << longFile << 150 << at(45) << 1 << 80;
    // From 280 back to entry 91 is more than 75 packets, so 120 is expected although 80 is nearer.
    QTest::newRow("backward far lands after") << longFile << 280 << at(45) << 1 << 120;
    QTest::newRow("backward below the window") << longFile << 10 << at(45) << 1 << 80;
    // Audio 130 is entry 261, among the last 100 of 300; here 240 is expected although 280 is
    // nearer.
    QTest::newRow("within the last 100 packets") << longFile << 0 << at(130) << 0 << 240;
    QTest::newRow("past the last audio packet") << longFile << 0 << qint64(99000000) << 0 << 280;
    QTest::newRow("at the start") << longFile << 0 << qint64(0) << 0 << 0;

    Builder lateSeekPoint; // 120 entries, the only seek point within the last 100
    // Audio i is entry 2i and video i is 2i + 1, so the seek point is entry 101. The step is
    // 100000 us and 4000000 leads to entry 80, which has no seek point before it.
    lateSeekPoint.duration = 6;
    for (int i = 0; i < 60; ++i) {
        lateSeekPoint.Audio();
        lateSeekPoint.Video(i == 50 ? 2 : 1);
    }
    QTest::newRow("cap without a seek point before")
        << lateSeekPoint << 0 << qint64(4000000) << 0 << 101;
    QTest::newRow("before the first seek point") << lateSeekPoint << 0 << qint64(0) << 1 << 101;
    Builder noSeekPoint;
    // Type 3 is a key frame but not a seek point, so the seek goes to the start of the file.
    noSeekPoint.Pattern("1a1a1a3a");
    QTest::newRow("no seek point anywhere") << noSeekPoint << 3 << qint64(500000) << 16 << 0;
}

void tst_LumoReader::seek() {
    QFETCH(Builder, file);
    QFETCH(int, current);
    QFETCH(qint64, timestamp);
    QFETCH(int, flags);
    QFETCH(int, expected);
    lumo::MemorySource src(file.Bytes());
    lumo::Reader r;
    QCOMPARE(r.ReadHeader(src), 0);
    // Where a seek lands depends on the position it starts from, so that is set first.
    r.SetCurrent(current);
    QCOMPARE(r.Seek(timestamp, flags), 0);
    QCOMPARE(r.current(), expected);
    QCOMPARE(int64_t(r.current()), Model::Of(file).Seek(current, timestamp, flags));
}

void tst_LumoReader::agreesWithModelOnRandomFiles() {
    std::mt19937 rng(20261215);
    lumo::Reader r; // reused: every open starts afresh
    for (int round = 0; round < 150; ++round) {
        const Builder b = Builder::Random(rng);
        const Model m = Model::Of(b);
        lumo::MemorySource src(b.Bytes());
        QCOMPARE(r.ReadHeader(src), 0);
        const std::vector<std::string> lines = m.PacketLines();
        lumo::Packet p;
        for (size_t k = 0; k < lines.size(); ++k) {
            QCOMPARE(r.ReadPacket(src, p), 0);
            const std::string line = std::to_string(k) + " " + std::to_string(p.stream) + " " +
                                     std::to_string(p.pts) + " " + std::to_string(p.flags) + " " +
                                     std::to_string(p.pos) + " " + std::to_string(p.offset) + " " +
                                     std::to_string(p.size);
            QCOMPARE(line, lines[k]);
            QCOMPARE(Payload(p), ExpectedPayload(k, b.entries[k].size));
        }
        QCOMPARE(r.ReadPacket(src, p), lumo::kErrorEof);

        // Targets run from 0.1 s before the start to a tenth beyond the duration, so out-of-range
        // seeks are included.
        std::uniform_int_distribution<int64_t> ts(-100000, int64_t(b.duration) * 1100000);
        std::uniform_int_distribution<int> cur(0, r.total());
        for (int i = 0; i < 40; ++i) {
            const int current = cur(rng);
            const int64_t target = ts(rng);
            // The 40 rounds use each value ten times; 4 is not among the flags in seek_data.
            const int flags = std::array<int, 4>{0, 1, 16, 4}[i % 4];
            r.SetCurrent(current);
            r.Seek(target, flags);
            QCOMPARE(int64_t(r.current()), m.Seek(current, target, flags));
        }
    }
}

KORVANE_TEST_MAIN(tst_LumoReader)
#include "tst_LumoReader.moc"
