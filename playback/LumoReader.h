// Reader of the ".lumo" course media container: header, packet index, packet delivery and seek.
// Plain C++ without FFmpeg so it can be tested and fuzzed alone; LumoDemuxer adapts it to FFmpeg.
// Used by one thread at a time (the decoder thread during playback).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumo {

// The container's registered names.
constexpr const char *kFormatName = "lumo";
constexpr const char *kLongName = "LumoPlayer";
constexpr const char *kExtensions = "lumo";

// Error codes with FFmpeg's numeric values, so they pass through the FFmpeg adapter unchanged.
constexpr int kErrorEof = -0x20464f45;     // AVERROR_EOF
constexpr int kErrorAgain = -11;           // AVERROR(EAGAIN) on Linux
constexpr int kErrorExit = -0x54495845;    // AVERROR_EXIT
constexpr int kErrorInvalid = -0x41444e49; // AVERROR_INVALIDDATA
constexpr int kErrorNoMemory = -12;        // AVERROR(ENOMEM)

// Seek flags understood by Reader::Seek.
constexpr int kSeekBackward = 1;
constexpr int kSeekForwardJump = 16;

// Random access to the container's bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes at offset into dst. Returns the count read (short or 0 when the bytes
    // are not there yet or the data ends) or a negative error, which the reader passes through.
    virtual int ReadAt(int64_t offset, uint8_t *dst, int n) = 0;
    // Total size of the container when known (also while it is still downloading), else -1.
    virtual int64_t Size() = 0;
};

struct Header {
    uint8_t spare = 0;
    bool hasVideo = false;
    uint32_t duration = 0; // whole seconds
    uint32_t audioPackets = 0;
    uint16_t audioSampleFormat = 0; // FFmpeg sample-format number
    std::string audioConfig;        // AAC decoder configuration
    uint16_t channels = 0;
    uint16_t sampleRate = 0;
    uint32_t videoPackets = 0; // 0 without video
    uint16_t pixelFormat = 0;  // FFmpeg pixel-format number
    std::string videoConfig;   // H.264 configuration, "avcC" form
    uint16_t width = 0;
    uint16_t height = 0;
};

struct Entry {
    uint32_t pos = 0;      // byte offset of the packet (flags byte) in the file
    int64_t timestamp = 0; // microseconds
    uint32_t size = 0;     // bytes including the flags byte
    uint8_t type = 0;      // 0 audio; video: 1 inter frame, 2 seek point, 3 other key frame
    int32_t distance = 0;  // audio: file-order number; video: packets until the next seek point
};

// A delivered packet. data points into a buffer owned by the reader, valid until its next call.
struct Packet {
    int stream = 0; // 0 audio, 1 video
    int flags = 0;  // FFmpeg packet flags; bit 0 = key
    int64_t pts = 0;
    int64_t pos = 0;    // the entry's distance
    int64_t offset = 0; // file offset of the packet
    int size = 0;       // payload bytes, without the flags byte
    const uint8_t *data = nullptr;
};

class Reader {
public:
    // Probe score of a buffer holding the file's first bytes: 100 for "mp4s", else 0.
    static int ProbeScore(const uint8_t *data, size_t n);
    static bool Probe(const uint8_t *data, size_t n) { return ProbeScore(data, n) > 0; }

    // Reads the header and the whole index in one pass. 0, or a negative error with ErrorText().
    int ReadHeader(ByteSource &src);
    // Delivers the packet at current() and advances. kErrorEof past the last packet; kErrorAgain
    // when its bytes are not all there yet (current() unchanged); another negative error.
    int ReadPacket(ByteSource &src, Packet &out);
    // Where a packet's bytes go: room for n bytes, or null when there is none.
    using Storage = std::function<uint8_t *(uint32_t n)>;
    // As ReadPacket, but the packet's bytes (its flags byte, then the payload that out.data
    // points at) are read into room the caller gives, so that they need not be copied again.
    int ReadPacketInto(ByteSource &src, Packet &out, const Storage &storage);
    // Moves current() to the packet to deliver for a target in microseconds. Never reads.
    int Seek(int64_t timestampUs, int flags);
    void Close();

    // What went wrong and where, after a failed ReadHeader or ReadPacket.
    const std::string &ErrorText() const { return m_error; }

    const Header &header() const { return m_header; }
    int current() const { return m_current; }
    void SetCurrent(int current); // clamped to 0..total()
    int total() const { return static_cast<int>(m_entries.size()); }
    int64_t audioStep() const { return m_audioStep; }
    uint64_t seekWindow() const { return m_seekWindow; }
    // Offset of the first packet, right after the index.
    int64_t dataOffset() const { return m_dataOffset; }
    int audioEntryCount() const { return static_cast<int>(m_audioOrder.size()); }
    const Entry &audioEntry(int i) const { return m_entries[m_audioOrder[i]]; }
    int entryCount() const { return total(); }
    const Entry &entryAt(int fileOrder) const { return m_entries[fileOrder]; }

private:
    int Fail(int code, std::string text);
    int Open(ByteSource &src);
    int ReadIndex(class Cursor &cursor, int64_t fileSize);
    int PlaceEntries(int64_t fileSize);
    void SetDistances();

    Header m_header;
    std::vector<Entry> m_entries;       // every entry in file order
    std::vector<uint32_t> m_audioOrder; // file-order position of each audio entry
    std::vector<uint8_t> m_buffer;      // ReadPacket's packet bytes, reused between calls
    int m_current = 0;
    int64_t m_audioStep = 0;
    uint64_t m_seekWindow = 0;
    int64_t m_dataOffset = 0;
    std::string m_error;
};

} // namespace lumo
