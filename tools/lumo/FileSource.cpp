/*
 * Serves positioned reads from one descriptor, which Open sets and the destructor closes.
 */
#include "FileSource.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileSource::~FileSource() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileSource::Open(const std::string &path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
}

// Retries when a signal interrupts the read. Zero means no bytes there yet; a negative result is
// -errno.
int FileSource::ReadAt(int64_t offset, uint8_t *dst, int n) {
    if (offset < 0)
        return 0;
    ssize_t r;
    do
        r = ::pread(m_fd, dst, size_t(n), off_t(offset));
    while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : static_cast<int>(r);
}
