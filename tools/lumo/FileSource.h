// Container bytes read from a file on disk. The file may still be growing, so its size is
// reported as unknown and missing bytes read as "not there yet".
#pragma once

#include <string>

#include "playback/LumoReader.h"

class FileSource : public lumo::ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    // false with errno set when the file cannot be opened.
    bool Open(const std::string &path);
    int ReadAt(int64_t offset, uint8_t *dst, int n) override;
    int64_t Size() override { return -1; }

private:
    int m_fd = -1;
};
