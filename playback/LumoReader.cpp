#include "LumoReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace lumo {

namespace {

constexpr uint8_t kMagic[4] = {'m', 'p', '4', 's'};
constexpr int kProbeScoreMax = 100;
constexpr int kChunkBytes = 128 * 1024; // index read size; matches the demuxer's I/O buffer
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr uint8_t kSeekPoint = 2;
constexpr int kEndCapPackets = 100; // seeks never land within the last 100 packets
// Delivered sizes are ints (FFmpeg packets) and get padding behind them.
constexpr uint32_t kMaxPacketBytes = INT_MAX - 1024;
// Without a known file size, a large packet's last byte is checked before room is asked for it,
// so a corrupt size cannot make us allocate gigabytes for bytes that are not there.
constexpr uint32_t kCheckTailAboveBytes = 1 << 20;
// First reservation for the index; the arrays grow geometrically beyond it.
constexpr uint32_t kReserveEntries = 1 << 16;

// Size-field width by the descriptor's high nibble: 1..3 bytes, everything else 4.
constexpr uint8_t kSizeWidth[16] = {4, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

uint32_t Be(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::string Hex(unsigned v) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

} // namespace

// Sequential reader over a ByteSource with one reused chunk buffer.
class Cursor {
public:
    explicit Cursor(ByteSource &src) : m_src(src), m_buf(kChunkBytes) {}

    // Makes n bytes available at Data(). 1 when they are, 0 when the data ends first, or the
    // source's negative error.
    int Need(int n) {
        if (m_len - m_pos >= n)
            return 1;
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_len - m_pos);
        m_start += m_pos;
        m_len -= m_pos;
        m_pos = 0;
        if (static_cast<int>(m_buf.size()) < n)
            m_buf.resize(n);
        while (m_len < n) {
            const int want = static_cast<int>(m_buf.size()) - m_len;
            const int r = m_src.ReadAt(m_start + m_len, m_buf.data() + m_len, want);
            if (r == kErrorEof || r == 0)
                return 0;
            if (r < 0)
                return r;
            m_len += std::min(r, want);
        }
        return 1;
    }
    const uint8_t *Data() const { return m_buf.data() + m_pos; }
    int Available() const { return m_len - m_pos; }
    void Skip(int n) { m_pos += n; }
    int64_t Offset() const { return m_start + m_pos; }

private:
    ByteSource &m_src;
    std::vector<uint8_t> m_buf;
    int64_t m_start = 0; // file offset of m_buf[0]
    int m_pos = 0;
    int m_len = 0;
};

int Reader::ProbeScore(const uint8_t *data, size_t n) {
    return n >= 4 && std::memcmp(data, kMagic, 4) == 0 ? kProbeScoreMax : 0;
}

int Reader::Fail(int code, std::string text) {
    m_error = std::move(text);
    return code;
}

int Reader::ReadHeader(ByteSource &src) {
    Close();
    int r = 0;
    try {
        r = Open(src);
    } catch (const std::bad_alloc &) {
        r = Fail(kErrorNoMemory,
                 "no memory for the index of " +
                     std::to_string(uint64_t(m_header.audioPackets) + m_header.videoPackets) +
                     " entries");
    }
    if (r < 0) {
        std::string text = std::move(m_error);
        Close(); // a failed open leaves nothing half-filled behind
        m_error = std::move(text);
    }
    return r;
}

int Reader::Open(ByteSource &src) {
    Cursor c(src);
    auto need = [&](int n, const char *what) {
        const int r = c.Need(n);
        if (r > 0)
            return 0;
        if (r < 0)
            return Fail(r, std::string("read error in the ") + what + " at offset " +
                               std::to_string(c.Offset()));
        return Fail(kErrorExit, std::string("file ends inside the ") + what + " at offset " +
                                    std::to_string(c.Offset()));
    };
    auto u16 = [&] {
        const uint32_t v = Be(c.Data(), 2);
        c.Skip(2);
        return uint16_t(v);
    };
    auto u32 = [&] {
        const uint32_t v = Be(c.Data(), 4);
        c.Skip(4);
        return v;
    };
    auto bytes = [&](std::string &dst, int n) {
        dst.assign(reinterpret_cast<const char *>(c.Data()), n);
        c.Skip(n);
    };

    // The magic first, so a short file of another kind is called that rather than cut short.
    if (c.Need(4) > 0 && !Probe(c.Data(), 4))
        return Fail(kErrorInvalid, "not a lumo file: offset 0 does not hold \"mp4s\"");
    if (int r = need(10, "header"))
        return r;
    c.Skip(4);
    m_header.spare = c.Data()[0];
    m_header.hasVideo = c.Data()[1] != 0;
    c.Skip(2);
    m_header.duration = u32();
    if (int r = need(8, "audio description"))
        return r;
    m_header.audioPackets = u32();
    m_header.audioSampleFormat = u16();
    const int audioConfigBytes = u16();
    if (int r = need(audioConfigBytes + 4, "audio description"))
        return r;
    bytes(m_header.audioConfig, audioConfigBytes);
    m_header.channels = u16();
    m_header.sampleRate = u16();
    if (m_header.hasVideo) {
        if (int r = need(8, "video description"))
            return r;
        m_header.videoPackets = u32();
        m_header.pixelFormat = u16();
        const int videoConfigBytes = u16();
        if (int r = need(videoConfigBytes + 4, "video description"))
            return r;
        bytes(m_header.videoConfig, videoConfigBytes);
        m_header.width = u16();
        m_header.height = u16();
    }

    // The audio step and the seek window divide by both counts, and every timestamp comes from
    // the audio step, so a file without them cannot be played or sought.
    if (m_header.duration == 0)
        return Fail(kErrorInvalid, "header at offset 6: duration is 0 seconds");
    if (m_header.audioPackets == 0)
        return Fail(kErrorInvalid, "header at offset 10: audio packet count is 0");
    m_audioStep = int64_t(m_header.duration) * kMicrosPerSecond / m_header.audioPackets;
    if (m_audioStep == 0)
        return Fail(kErrorInvalid, "header: " + std::to_string(m_header.audioPackets) +
                                       " audio packets in " + std::to_string(m_header.duration) +
                                       " s give an audio step of 0 microseconds");
    m_seekWindow = uint64_t(m_header.audioPackets / m_header.duration) * 5;

    const int64_t fileSize = src.Size();
    if (int r = ReadIndex(c, fileSize))
        return r;
    return PlaceEntries(fileSize);
}

int Reader::ReadIndex(Cursor &c, int64_t fileSize) {
    const uint64_t count = uint64_t(m_header.audioPackets) + m_header.videoPackets;
    if (count > uint64_t(INT_MAX))
        return Fail(kErrorInvalid, "header: " + std::to_string(count) + " index entries");
    // Each entry takes at least two index bytes and one packet byte, so a known file size bounds
    // the counts before anything is reserved for them.
    if (fileSize >= 0) {
        if (uint64_t(c.Offset()) + 2 * count > uint64_t(fileSize))
            return Fail(kErrorExit, "file of " + std::to_string(fileSize) +
                                        " bytes ends inside the index of " + std::to_string(count) +
                                        " entries");
        if (uint64_t(c.Offset()) + 3 * count > uint64_t(fileSize))
            return Fail(kErrorInvalid, "header: " + std::to_string(count) +
                                           " packets cannot fit in a file of " +
                                           std::to_string(fileSize) + " bytes");
    }
    // A count that fits the file's size can still ask for far more memory than the index bytes
    // that back it (an entry takes 2 index bytes and 32 in memory), so the arrays grow only with
    // the entries actually read.
    m_entries.reserve(std::min<uint64_t>(count, kReserveEntries));
    m_audioOrder.reserve(std::min<uint64_t>(m_header.audioPackets, kReserveEntries));

    uint32_t audioLeft = m_header.audioPackets;
    uint32_t videoLeft = m_header.videoPackets;
    int64_t audioTime = 0;
    for (uint64_t j = 0; j < count; ++j) {
        if (c.Available() < 5) {
            int r = c.Need(1);
            if (r > 0)
                r = c.Need(1 + kSizeWidth[c.Data()[0] >> 4]);
            if (r < 0)
                return Fail(r, "read error in index entry " + std::to_string(j) + " at offset " +
                                   std::to_string(c.Offset()));
            if (r == 0)
                return Fail(kErrorExit, "file ends inside index entry " + std::to_string(j) +
                                            " at offset " + std::to_string(c.Offset()));
        }
        const uint8_t *p = c.Data();
        const uint8_t descriptor = p[0];
        const int width = kSizeWidth[descriptor >> 4];
        const uint32_t packetSize = Be(p + 1, width);
        const uint8_t kind = descriptor & 0x0f;
        const uint8_t type = kind & 3;

        const bool kindFull = kind == 0 ? audioLeft == 0 : videoLeft == 0;
        if (kindFull || (kind != 0 && type == 0) || packetSize == 0 ||
            packetSize > kMaxPacketBytes) {
            std::string what;
            if (kind == 0 && audioLeft == 0)
                what =
                    "more audio packets than the header's " + std::to_string(m_header.audioPackets);
            else if (kind != 0 && videoLeft == 0)
                what = m_header.hasVideo ? "more video packets than the header's " +
                                               std::to_string(m_header.videoPackets)
                                         : std::string("a video packet in a file without video");
            else if (kind != 0 && type == 0)
                what =
                    "descriptor " + Hex(descriptor) + " marks a video packet without a frame type";
            else if (packetSize == 0)
                what = "packet size 0 (a packet holds at least its flags byte)";
            else
                what = "packet size " + std::to_string(packetSize) + " is too large";
            return Fail(kErrorInvalid, "index entry " + std::to_string(j) + " at offset " +
                                           std::to_string(c.Offset()) + ": " + what);
        }

        Entry e;
        e.timestamp = audioTime;
        e.size = packetSize;
        e.type = type;
        e.distance = static_cast<int32_t>(j);
        if (kind == 0) {
            e.type = 0;
            --audioLeft;
            audioTime += m_audioStep;
            m_audioOrder.push_back(static_cast<uint32_t>(j));
        } else {
            --videoLeft;
        }
        m_entries.push_back(e);
        c.Skip(1 + width);
    }
    m_dataOffset = c.Offset();
    return 0;
}

int Reader::PlaceEntries(int64_t fileSize) {
    // Offsets are 32-bit in this format; data that would wrap them cannot be addressed.
    uint64_t offset = uint64_t(m_dataOffset);
    for (size_t j = 0; j < m_entries.size(); ++j) {
        m_entries[j].pos = static_cast<uint32_t>(offset);
        offset += m_entries[j].size;
        if (offset > uint64_t(UINT32_MAX) + 1)
            return Fail(kErrorInvalid, "index entry " + std::to_string(j) +
                                           ": packet data passes the 4 GiB offset limit");
    }
    if (fileSize >= 0 && int64_t(offset) > fileSize)
        return Fail(kErrorInvalid, "packet data ends at offset " + std::to_string(offset) +
                                       ", past the end of the file at " + std::to_string(fileSize));
    SetDistances();
    return 0;
}

void Reader::SetDistances() {
    // A video entry's distance counts the video packets between it and the next seek point.
    int32_t later = -1; // distance of the next video entry, -1 before the first one seen
    bool laterIsSeekPoint = false;
    for (size_t j = m_entries.size(); j-- > 0;) {
        Entry &e = m_entries[j];
        if (e.type == 0)
            continue;
        e.distance = later < 0 || laterIsSeekPoint ? 0 : later + 1;
        later = e.distance;
        laterIsSeekPoint = e.type == kSeekPoint;
    }
}

int Reader::ReadPacket(ByteSource &src, Packet &out) {
    return ReadPacketInto(src, out, [this](uint32_t n) -> uint8_t * {
        if (n > m_buffer.size())
            m_buffer.resize(n);
        return m_buffer.data();
    });
}

int Reader::ReadPacketInto(ByteSource &src, Packet &out, const Storage &storage) {
    if (m_current >= total())
        return kErrorEof;
    const Entry &e = m_entries[m_current];
    auto where = [&] {
        return "packet " + std::to_string(m_current) + " at offset " + std::to_string(e.pos);
    };
    if (e.size > kCheckTailAboveBytes && src.Size() < 0) {
        uint8_t last = 0;
        const int r = src.ReadAt(int64_t(e.pos) + e.size - 1, &last, 1);
        if (r < 0)
            return Fail(r, "read error in " + where());
        if (r == 0)
            return Fail(kErrorAgain, where() + ": bytes not all present yet");
    }
    uint8_t *bytes = nullptr;
    try {
        bytes = storage(e.size);
    } catch (const std::bad_alloc &) {
    }
    if (!bytes)
        return Fail(kErrorNoMemory, where() + ": no memory for " + std::to_string(e.size) + " bytes");
    uint32_t got = 0;
    while (got < e.size) {
        const int r = src.ReadAt(int64_t(e.pos) + got, bytes + got, static_cast<int>(e.size - got));
        if (r < 0)
            return Fail(r, "read error in " + where());
        if (r == 0)
            break;
        got += std::min<uint32_t>(uint32_t(r), e.size - got);
    }
    if (got < e.size)
        return Fail(kErrorAgain, where() + ": " + std::to_string(got) + " of " +
                                     std::to_string(e.size) + " bytes present");

    out.stream = e.type != 0 ? 1 : 0;
    out.flags = bytes[0] | (e.type != 1 ? 1 : 0);
    out.pts = e.timestamp;
    out.pos = e.distance;
    out.offset = e.pos;
    out.size = static_cast<int>(e.size) - 1;
    out.data = bytes + 1;
    ++m_current;
    return 0;
}

int Reader::Seek(int64_t timestampUs, int flags) {
    const int64_t audioCount = audioEntryCount();
    if (audioCount == 0)
        return 0; // not open
    // Targets before the start land on the first packet, targets past the last audio packet on
    // the last one.
    const int64_t a =
        timestampUs <= 0 ? 0 : std::min<int64_t>(timestampUs / m_audioStep, audioCount - 1);
    if (m_header.videoPackets == 0) {
        m_current = static_cast<int>(m_audioOrder[a]);
        return 0;
    }

    const int64_t count = total();
    const int64_t j0 = audioEntry(static_cast<int>(a)).distance;
    int64_t before = -1;
    int64_t after = count;
    for (int64_t j = j0; j >= 0; --j)
        if (m_entries[j].type == kSeekPoint) {
            before = j;
            break;
        }
    for (int64_t j = j0; j < count; ++j)
        if (m_entries[j].type == kSeekPoint) {
            after = j;
            break;
        }

    const int64_t current = m_current;
    const int64_t window = static_cast<int64_t>(std::min<uint64_t>(m_seekWindow, INT32_MAX));
    int64_t choice;
    if (flags == kSeekForwardJump)
        choice = current + window < before ? before : after;
    else if (flags == kSeekBackward)
        // Signed: close to the start (current below the window) the seek stays behind current.
        choice = current - window > after ? after : before;
    else
        choice = j0 - before < after - j0 ? before : after;

    if (choice < 0)
        choice = after;
    else if (count >= kEndCapPackets && choice > count - kEndCapPackets && before >= 0)
        choice = before;
    // No seek point anywhere: the start is the only place video decoding can begin.
    if (choice == count && before < 0)
        choice = 0;
    m_current = static_cast<int>(choice);
    return 0;
}

void Reader::SetCurrent(int current) {
    m_current = std::max(0, std::min(current, total()));
}

void Reader::Close() {
    m_header = Header();
    m_entries = std::vector<Entry>();
    m_audioOrder = std::vector<uint32_t>();
    m_buffer = std::vector<uint8_t>();
    m_current = 0;
    m_audioStep = 0;
    m_seekWindow = 0;
    m_dataOffset = 0;
    m_error.clear();
}

} // namespace lumo
