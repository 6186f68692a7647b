// lumo: command-line tool for ".lumo" course media files (pack, info, packets, seek).
// Exit status: 0 done (or --help), 1 usage, 2 input rejected or unreadable, 3 a packet's bytes
// are missing.

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FileSource.h"
#include "Packer.h"
#include "playback/LumoReader.h"

namespace {

// Runs one subcommand per call and turns its outcome into an exit status. Packing is handed to a
// Packer, while the other three commands go through Open(), which opens a FileSource and has a
// lumo::Reader parse the header from it. After that they print header fields, walk the packets in
// a loop, or move the reader and print where it stands. Results go to stdout and complaints to
// stderr, so the output can be piped. Helpers that report a problem also return the status, which
// callers pass straight up to main().
constexpr int kExitUsage = 1;
constexpr int kExitRejected = 2;
constexpr int kExitIncomplete = 3;

void PrintUsage(FILE *to) {
    std::fprintf(to, "usage: lumo pack [--low] INPUT OUTPUT\n"
                     "       lumo info FILE\n"
                     "       lumo packets FILE\n"
                     "       lumo seek FILE TIMESTAMP_US FLAGS [CURRENT]\n");
}

int Usage() {
    PrintUsage(stderr);
    return kExitUsage;
}

int Reject(const std::string &path, const std::string &what) {
    std::fprintf(stderr, "lumo: %s: %s\n", path.c_str(), what.c_str());
    return kExitRejected;
}

// Accepts text only if the whole of it is a decimal number: end == text catches "", and a leftover
// character catches "12x". strtoll reports overflow through errno but doesn't reset it on success,
// hence the clearing beforehand. value is written even when the result is false.
bool ParseInt(const char *text, int64_t &value) {
    char *end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// The low-complexity variant's name carries an "L" before the extension (5f01abL.lumo).
std::string LowVariantName(const std::string &output) {
    const size_t slash = output.find_last_of('/');
    size_t dot = output.find_last_of('.');
    // A dot before the last slash belongs to a folder, not to an extension. For "a.b/clip" the dot
    // is at 1 and the slash at 3, so dot becomes 8, the length, and the result is "a.b/clipL".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = output.size();
    // A name that already ends in "L" is kept, so "5f01abL.lumo" doesn't become "5f01abLL.lumo".
    if (dot > 0 && output[dot - 1] == 'L')
        return output;
    return output.substr(0, dot) + "L" + output.substr(dot);
}

int Pack(int argc, char **argv) {
    bool low = false;
    int at = 2;
    if (at < argc && std::strcmp(argv[at], "--low") == 0) {
        low = true;
        ++at;
    }
    // at has moved past --low if it was given: "lumo pack --low a b" has argc 5 and at 3, which
    // leaves the two paths.
    if (argc - at != 2)
        return Usage();
    const std::string output = low ? LowVariantName(argv[at + 1]) : argv[at + 1];
    Packer packer;
    if (!packer.Pack(argv[at], output)) {
        std::fprintf(stderr, "lumo: %s\n", packer.Error().c_str());
        return kExitRejected;
    }
    // With --low the name written can differ from the one typed, so the caller is told the final
    // one.
    std::printf("%s\n", output.c_str());
    return 0;
}

// Returns 0 with src open and the header parsed, or an exit status whose message is already
// printed. Callers keep both objects, because ReadPacket() needs the same src again.
int Open(const std::string &path, FileSource &src, lumo::Reader &reader) {
    if (!src.Open(path))
        return Reject(path, std::string("cannot open: ") + std::strerror(errno));
    if (reader.ReadHeader(src) < 0)
        return Reject(path, reader.ErrorText());
    return 0;
}

int Info(const std::string &path) {
    FileSource src;
    lumo::Reader reader;
    if (int r = Open(path, src, reader))
        return r;
    const lumo::Header &h = reader.header();
    std::printf("spare: %u\nvideo: %d\nduration: %u\naudio_packets: %u\n"
                "audio_sample_format: %u\naudio_config_size: %zu\nchannels: %u\n"
                "sample_rate: %u\n",
                h.spare, h.hasVideo ? 1 : 0, h.duration, h.audioPackets, h.audioSampleFormat,
                h.audioConfig.size(), h.channels, h.sampleRate);
    if (h.hasVideo)
        std::printf("video_packets: %u\npixel_format: %u\nvideo_config_size: %zu\nwidth: %u\n"
                    "height: %u\n",
                    h.videoPackets, h.pixelFormat, h.videoConfig.size(), h.width, h.height);
    std::printf("data_offset: %" PRId64 "\naudio_step: %" PRId64 "\nseek_window: %" PRIu64 "\n",
                reader.dataOffset(), reader.audioStep(), reader.seekWindow());
    return 0;
}

int Packets(const std::string &path) {
    FileSource src;
    lumo::Reader reader;
    if (int r = Open(path, src, reader))
        return r;
    for (;;) {
        // Taken before ReadPacket(), so the printed index is the one the read started from,
        // whatever position the call leaves behind.
        const int k = reader.current();
        lumo::Packet p;
        const int r = reader.ReadPacket(src, p);
        // The end of the file and missing bytes are picked out before the general r < 0 test, so
        // neither is reported as a rejected file.
        if (r == lumo::kErrorEof)
            return 0;
        if (r == lumo::kErrorAgain) {
            std::printf("incomplete %d\n", k);
            return kExitIncomplete;
        }
        if (r < 0)
            return Reject(path, reader.ErrorText());
        std::printf("%d %d %" PRId64 " %d %" PRId64 " %" PRId64 " %d\n", k, p.stream, p.pts,
                    p.flags, p.pos, p.offset, p.size);
    }
}

int Seek(int argc, char **argv) {
    if (argc != 5 && argc != 6)
        return Usage();
    int64_t timestamp = 0, flags = 0, current = 0;
    if (!ParseInt(argv[3], timestamp) || !ParseInt(argv[4], flags) ||
        (argc == 6 && !ParseInt(argv[5], current)))
        return Usage();
    FileSource src;
    lumo::Reader reader;
    if (int r = Open(argv[2], src, reader))
        return r;
    // total() itself is allowed, one past the last index. Comparing as int64_t before the cast
    // below means a huge CURRENT is refused instead of being cut down to an int.
    if (current < 0 || current > reader.total()) {
        std::fprintf(stderr, "lumo: CURRENT must be between 0 and %d\n", reader.total());
        return kExitUsage;
    }
    reader.SetCurrent(int(current));
    reader.Seek(timestamp, int(flags));
    std::printf("%d\n", reader.current());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    // Asked for: on stdout, and not a failure.
    if ((command == "--help" || command == "-h") && argc == 2) {
        PrintUsage(stdout);
        return EXIT_SUCCESS;
    }
    // pack and seek take a varying number of arguments and count them themselves. info and packets
    // need exactly one file, and any other count falls through to Usage().
    if (command == "pack")
        return Pack(argc, argv);
    if (command == "info" && argc == 3)
        return Info(argv[2]);
    if (command == "packets" && argc == 3)
        return Packets(argv[2]);
    if (command == "seek")
        return Seek(argc, argv);
    return Usage();
}
