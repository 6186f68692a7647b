// Container bytes held in memory, optionally only partly "arrived" as in a file still
// downloading. Used by tools, tests and benchmarks; not thread-safe.
#pragma once

#include <cstdint>
#include <vector>

#include "playback/LumoReader.h"

namespace lumo {

class MemorySource : public ByteSource {
public:
    MemorySource() = default;
    explicit MemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    MemorySource(const uint8_t *data, size_t n) : m_bytes(data, data + n) {}

    int ReadAt(int64_t offset, uint8_t *dst, int n) override;
    int64_t Size() override { return m_sizeKnown ? int64_t(m_bytes.size()) : -1; }

    // Only the first n bytes can be read; the rest reads as not there yet. -1: all of them.
    void SetAvailable(int64_t n) { m_available = n; }
    // Whether Size() reports the total, as for a download of known size.
    void SetSizeKnown(bool known) { m_sizeKnown = known; }
    std::vector<uint8_t> &Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_available = -1;
    bool m_sizeKnown = true;
};

} // namespace lumo
