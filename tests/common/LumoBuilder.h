// Small ".lumo" files built in memory for tests, and a plain reference model of how a reader
// delivers and seeks them, written independently of lumo::Reader to cross-check it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace lumotest {

// Builder::Bytes() writes descriptor and size into the index and puts flagsByte at the head of the
// packet's data. A size of 1 is thus a packet without payload, and a size of 0 adds no packet
// bytes.
struct BuildEntry {
    uint8_t descriptor; // high nibble: size width code; low nibble: kind
    uint32_t size;      // including the flags byte
    uint8_t flagsByte;
};

// Payload byte i of entry j, so tests can tell packets apart.
inline uint8_t PayloadByte(size_t j, size_t i) {
    return uint8_t(j * 7 + i + 1);
}

struct Builder {
    uint8_t spare = 0;
    uint8_t videoByte = 0; // 0: audio only
    uint32_t duration = 1;
    // The override lets the header state a count that the index does not have; the signed 64-bit
    // type keeps -1 apart from any 32-bit count.
    int64_t audioCount = -1; // -1: the number of audio entries
    int64_t videoCount = -1; // -1: the number of video entries
    uint16_t sampleFormat = 8;
    uint16_t channels = 2;
    uint16_t sampleRate = 44100;
    uint16_t pixelFormat = 0;
    uint16_t width = 64;
    uint16_t height = 48;
    std::string audioConfig = std::string("\x12\x10", 2);
    std::string videoConfig = std::string("\x01\x64\x00\x0a\xff\xe1", 6);
    std::vector<BuildEntry> entries;
    bool packetData = true; // false: header and index only

    // Bytes taken by an entry's size field: 1, 2 and 3 mean themselves, while 0 and 4 to 15 mean
    // four bytes.
    static int WidthOf(uint8_t nibble) { return nibble >= 1 && nibble <= 3 ? nibble : 4; }

    Builder &Add(uint8_t descriptor, uint32_t size, uint8_t flagsByte) {
        entries.push_back({descriptor, size, flagsByte});
        return *this;
    }
    Builder &Audio(uint32_t size = 6, uint8_t widthNibble = 1, uint8_t flagsByte = 1) {
        return Add(uint8_t(widthNibble << 4), size, flagsByte);
    }
    Builder &Video(uint8_t type, uint32_t size = 6, uint8_t widthNibble = 1,
                   uint8_t flagsByte = 0) {
        videoByte = videoByte ? videoByte : 1;
        return Add(uint8_t((widthNibble << 4) | type), size, flagsByte);
    }
    // 'a' audio, '1' '2' '3' video frames of that type.
    Builder &Pattern(const std::string &p) {
        for (char c : p)
            c == 'a' ? Audio() : Video(uint8_t(c - '0'));
        return *this;
    }

    // Appends the low bytes of v, highest first: 300 in two bytes gives 0x01 0x2c. Higher bits are
    // dropped without notice, so the width must fit the value.
    static void Put(std::vector<uint8_t> &out, uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(uint8_t(v >> (8 * i)));
    }

    std::vector<uint8_t> Bytes() const {
        uint32_t na = 0, nv = 0;
        for (const BuildEntry &e : entries)
            ((e.descriptor & 0x0f) == 0 ? na : nv)++;
        std::vector<uint8_t> out = {'m', 'p', '4', 's', spare, videoByte};
        Put(out, duration, 4);
        Put(out, audioCount >= 0 ? uint32_t(audioCount) : na, 4);
        Put(out, sampleFormat, 2);
        Put(out, uint32_t(audioConfig.size()), 2);
        out.insert(out.end(), audioConfig.begin(), audioConfig.end());
        Put(out, channels, 2);
        Put(out, sampleRate, 2);
        if (videoByte) {
            Put(out, videoCount >= 0 ? uint32_t(videoCount) : nv, 4);
            Put(out, pixelFormat, 2);
            Put(out, uint32_t(videoConfig.size()), 2);
            out.insert(out.end(), videoConfig.begin(), videoConfig.end());
            Put(out, width, 2);
            Put(out, height, 2);
        }
        for (const BuildEntry &e : entries) {
            out.push_back(e.descriptor);
            Put(out, e.size, WidthOf(e.descriptor >> 4));
        }
        for (size_t j = 0; packetData && j < entries.size(); ++j) {
            if (entries[j].size == 0)
                continue;
            out.push_back(entries[j].flagsByte);
            for (uint32_t i = 1; i < entries[j].size; ++i)
                out.push_back(PayloadByte(j, i - 1));
        }
        return out;
    }

    // A valid file with random counts, kinds, size widths and sizes.
    static Builder Random(std::mt19937 &rng) {
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Builder b;
        b.spare = uint8_t(pick(0, 255));
        b.duration = uint32_t(pick(1, 12));
        const bool video = pick(0, 3) != 0;
        const int count = pick(1, 260);
        const int seekEvery = pick(1, 40);
        b.Audio(uint32_t(pick(1, 40))); // at least one audio packet
        for (int j = 1; j < count; ++j) {
            const uint32_t size =
                pick(0, 30) == 0 ? uint32_t(pick(256, 70000)) : uint32_t(pick(1, 60));
            const int needed = size <= 0xff ? 1 : size <= 0xffff ? 2 : 3;
            // One time in three the nibble is 0 or 4 to 15, which means a four-byte size;
            // otherwise it runs from the smallest width that holds the size up to 3. A size of 300
            // needs 2, so 2 or 3 is drawn.
            const int nibble = pick(0, 2) == 0 ? pick(4, 15) * pick(0, 1) : pick(needed, 3);
            const uint8_t flags = uint8_t(pick(0, 3));
            if (!video || pick(0, 2) == 0)
                b.Audio(size, uint8_t(nibble), flags);
            else
                b.Video(pick(0, seekEvery) == 0 ? 2 : uint8_t(pick(0, 4) == 0 ? 3 : 1), size,
                        uint8_t(nibble), flags);
        }
        // This may announce video even when no video entry was drawn, a case that Model::Of()
        // treats as audio only.
        if (video && pick(0, 5) == 0)
            b.videoByte = uint8_t(pick(1, 255));
        return b;
    }
};

// Reference model: entries in file order as a reader should hold them.
struct Model {
    struct Item {
        int64_t pos, timestamp, size, distance;
        int type;
        uint8_t flagsByte;
    };
    std::vector<Item> order;
    std::vector<int64_t> audio; // file-order number of each audio entry
    int64_t step = 0;
    int64_t window = 0;
    bool video = false;

    // Needs a builder with at least one audio entry and a non-zero duration, since both are
    // divisors, and with packetData on, since offsets are counted back from the end of the file.
    static Model Of(const Builder &b) {
        Model m;
        uint32_t na = 0;
        for (const BuildEntry &e : b.entries)
            na += (e.descriptor & 0x0f) == 0;
        m.video = b.videoByte != 0 && na < b.entries.size();
        m.step = int64_t(b.duration) * 1000000 / na;
        // The whole-number division comes first: 87 audio packets over a duration of 2 give 43 * 5
        // = 215, and fewer packets than duration give 0.
        m.window = int64_t(na / b.duration) * 5;
        int64_t t = 0;
        int64_t pos = int64_t(b.Bytes().size());
        for (const BuildEntry &e : b.entries)
            pos -= e.size;
        for (size_t j = 0; j < b.entries.size(); ++j) {
            const BuildEntry &e = b.entries[j];
            const int type = (e.descriptor & 0x0f) == 0 ? 0 : (e.descriptor & 3);
            m.order.push_back({pos, t, e.size, int64_t(j), type, e.flagsByte});
            pos += e.size;
            // Only audio moves the clock, so a video entry carries the time of the next audio
            // packet. With a step of 500000, the sequence audio, video, audio gets 0, 500000,
            // 500000.
            if (type == 0) {
                m.audio.push_back(int64_t(j));
                t += m.step;
            }
        }
        // Distance of a video entry: video packets up to the next seek point.
        for (size_t j = 0; j < m.order.size(); ++j) {
            if (m.order[j].type == 0)
                continue;
            // For the types 2, 1, audio, 1, 2 the video entries get the distances 2, 1, 0, 0. An
            // audio entry keeps its own file-order number instead.
            int64_t between = 0;
            for (size_t k = j + 1; k < m.order.size(); ++k) {
                if (m.order[k].type == 0)
                    continue;
                if (m.order[k].type == 2)
                    break;
                ++between;
            }
            m.order[j].distance = between;
        }
        return m;
    }

    // "k stream pts flags pos offset size" for every packet.
    std::vector<std::string> PacketLines() const {
        std::vector<std::string> lines;
        for (size_t k = 0; k < order.size(); ++k) {
            const Item &e = order[k];
            const int flags = e.flagsByte | (e.type != 1 ? 1 : 0);
            lines.push_back(std::to_string(k) + " " + (e.type ? "1" : "0") + " " +
                            std::to_string(e.timestamp) + " " + std::to_string(flags) + " " +
                            std::to_string(e.distance) + " " + std::to_string(e.pos) + " " +
                            std::to_string(e.size - 1));
        }
        return lines;
    }

    // Returns a file-order entry number, and current is one too. ts picks an audio entry, clamped
    // to the first and last; with video, the result normally moves from there to a type 2 entry.
    int64_t Seek(int64_t current, int64_t ts, int flags) const {
        int64_t a = ts < 0 ? 0 : ts / step;
        a = std::min<int64_t>(a, int64_t(audio.size()) - 1);
        if (!video)
            return audio[a];
        const int64_t total = int64_t(order.size());
        const int64_t j0 = audio[a];
        // -1 and total stand for no type 2 entry on that side, and both take part in the
        // comparisons below. The second scan runs backwards so that its last hit is the one
        // nearest to j0.
        int64_t before = -1, after = total;
        for (int64_t j = 0; j <= j0; ++j)
            if (order[j].type == 2)
                before = j;
        for (int64_t j = total - 1; j >= j0; --j)
            if (order[j].type == 2)
                after = j;
        int64_t choice;
        // With 16, before wins only if it lies more than window past current; with 1, after wins
        // only if it lies more than window behind current. Otherwise the nearer one wins and a tie
        // goes to after: from j0 = 5, entries 0 and 8 give 8.
        if (flags == 16)
            choice = current + window < before ? before : after;
        else if (flags == 1)
            choice = current >= window && current - window > after ? after : before;
        else
            choice = after - j0 <= j0 - before ? after : before;
        // With 100 entries or more, a choice less than 100 from the end gives way to before, if
        // there is one: of 200 entries, 150 is dropped for 90.
        if (choice == -1)
            choice = after;
        else if (total >= 100 && choice > total - 100 && before != -1)
            choice = before;
        if (before == -1 && after == total)
            choice = 0;
        return choice;
    }
};

} // namespace lumotest
