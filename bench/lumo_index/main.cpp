// Opens an in-memory container with about 600 000 index entries (three hours of 44.1 kHz AAC
// and 25 frames/s video) several times and reports index entries parsed per second.
// Usage: bench_lumo_index [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "playback/LumoMemorySource.h"
#include "playback/LumoReader.h"

namespace {

constexpr uint32_t kSeconds = 3 * 3600;
constexpr uint32_t kAudioPerSecond = 43; // 44 100 Hz / 1024 samples
constexpr uint32_t kVideoPerSecond = 13; // low frame rate course video; sums to ~600 000
constexpr uint32_t kGopFrames = 50;

void Put(std::vector<uint8_t> &out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Header and index only; the source reports the full size, as for a file still downloading.
std::vector<uint8_t> MakeIndex(uint32_t &entries, uint64_t &dataBytes) {
    const uint32_t na = kSeconds * kAudioPerSecond, nv = kSeconds * kVideoPerSecond;
    std::vector<uint8_t> out = {'m', 'p', '4', 's', 0, 1};
    Put(out, kSeconds, 4);
    Put(out, na, 4);
    Put(out, 8, 2);
    Put(out, 2, 2);
    Put(out, 0x1210, 2);
    Put(out, 2, 2);
    Put(out, 44100, 2);
    Put(out, nv, 4);
    Put(out, 0, 2);
    Put(out, 4, 2);
    Put(out, 0x01640016, 4);
    Put(out, 1280, 2);
    Put(out, 720, 2);
    uint32_t a = 0, v = 0, rng = 12345;
    dataBytes = 0;
    while (a < na || v < nv) {
        rng = rng * 1103515245 + 12345;
        // Interleave in time order: video i belongs before audio (i * na / nv).
        const bool video = v < nv && uint64_t(v) * na <= uint64_t(a) * nv;
        uint32_t size;
        if (video) {
            const bool seek = v % kGopFrames == 0;
            size = seek ? 20000 + rng % 40000 : 200 + rng % 9000;
            const int width = size <= 0xff ? 1 : size <= 0xffff ? 2 : 3;
            out.push_back(uint8_t((width << 4) | (seek ? 2 : 1)));
            Put(out, size, width);
            ++v;
        } else {
            size = 150 + rng % 300;
            const int width = size <= 0xff ? 1 : 2;
            out.push_back(uint8_t(width << 4));
            Put(out, size, width);
            ++a;
        }
        dataBytes += size;
    }
    entries = na + nv;
    return out;
}

// Reads the index part and reports the whole file's size.
class IndexSource : public lumo::MemorySource {
public:
    IndexSource(std::vector<uint8_t> bytes, int64_t size)
        : lumo::MemorySource(std::move(bytes)), m_size(size) {}
    int64_t Size() override { return m_size; }

private:
    int64_t m_size;
};

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    uint32_t entries = 0;
    uint64_t dataBytes = 0;
    std::vector<uint8_t> bytes = MakeIndex(entries, dataBytes);
    const int64_t fileSize = int64_t(bytes.size() + dataBytes);
    IndexSource src(std::move(bytes), fileSize);

    double best = 1e30, total = 0;
    lumo::Reader reader;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int r = reader.ReadHeader(src);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (r != 0 || reader.total() != int(entries)) {
            std::fprintf(stderr, "bench_lumo_index: open failed: %s\n", reader.ErrorText().c_str());
            return 1;
        }
        best = std::min(best, took.count());
        total += took.count();
        reader.Close();
    }
    std::printf("bench_lumo_index: %u entries, %.1f MB index, %d runs\n", entries,
                double(src.Bytes().size()) / 1e6, runs);
    std::printf("best %.2f ms (%.1f M entries/s), mean %.2f ms (%.1f M entries/s)\n", best * 1e3,
                entries / best / 1e6, total / runs * 1e3, entries / (total / runs) / 1e6);
    return 0;
}
