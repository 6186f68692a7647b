// Feeds arbitrary bytes to the container reader: open, deliver every packet, seek around.
// The first input byte picks how the bytes are offered (size known or not, partly arrived).
#include <cstddef>
#include <cstdint>

#include "playback/LumoMemorySource.h"
#include "playback/LumoReader.h"

namespace {
constexpr int kMaxPackets = 1 << 16;
constexpr int kSeeks = 16;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    lumo::MemorySource src(data, size);
    src.SetSizeKnown(mode & 1);
    if (mode & 2)
        src.SetAvailable(int64_t(size) * (mode >> 2) / 64);

    lumo::Reader reader;
    if (reader.ReadHeader(src) < 0)
        return 0;
    lumo::Packet p;
    unsigned sum = 0;
    bool arrived = false;
    for (int i = 0; i < kMaxPackets; ++i) {
        const int r = reader.ReadPacket(src, p);
        if (r == lumo::kErrorEof)
            break;
        if (r == lumo::kErrorAgain && !arrived) {
            src.SetAvailable(-1); // the rest of the download arrives
            arrived = true;
            continue;
        }
        if (r < 0)
            break;
        for (int k = 0; k < p.size; ++k)
            sum += p.data[k];
    }
    for (int i = 0; i < kSeeks; ++i) {
        const size_t at = (size_t(i) * 131 + sum) % (size ? size : 1);
        const int64_t ts = size ? int64_t(data[at]) * 100003 * (i + 1) - 50000 : 0;
        const int flags = i % 4 == 0 ? 0 : i % 4 == 1 ? 1 : i % 4 == 2 ? 16 : int(mode);
        reader.SetCurrent(size ? int(data[(at + 1) % size]) * 3 + i : i);
        reader.Seek(ts, flags);
        if (reader.current() < 0 || reader.current() > reader.total())
            __builtin_trap();
        if (reader.ReadPacket(src, p) == 0 && p.size > 0)
            sum += p.data[p.size - 1];
    }
    for (int i = 0; i < reader.audioEntryCount(); i += 97)
        sum += unsigned(reader.audioEntry(i).pos);
    return sum == 0xdeadbeef ? 1 : 0;
}
