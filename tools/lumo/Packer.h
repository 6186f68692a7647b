// Remuxes one AAC audio stream and optionally one H.264 video stream ("avcC" form, as in MP4)
// into a ".lumo" container. Packets keep the input's decode order; nothing is transcoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Packer {
public:
    // true on success; otherwise Error() says what is wrong and the output is left untouched.
    bool Pack(const std::string &input, const std::string &output);
    const std::string &Error() const { return m_error; }

private:
    struct IndexEntry {
        uint8_t descriptor;
        uint32_t size; // including the flags byte
    };
    bool Fail(std::string text);

    std::string m_error;
};
