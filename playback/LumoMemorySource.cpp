/*
 * Serves reads from a byte vector, cut off at the arrived length.
 */
#include "LumoMemorySource.h"

#include <algorithm>
#include <cstring>

namespace lumo {

int MemorySource::ReadAt(int64_t offset, uint8_t *dst, int n) {
    const int64_t end = m_available < 0 ? int64_t(m_bytes.size())
                                        : std::min<int64_t>(m_available, m_bytes.size());
    if (offset < 0 || n <= 0 || offset >= end)
        return 0;
    // With 10 bytes available, asking for 8 at offset 6 copies 4.
    const int count = static_cast<int>(std::min<int64_t>(n, end - offset));
    std::memcpy(dst, m_bytes.data() + offset, count);
    return count;
}

} // namespace lumo
