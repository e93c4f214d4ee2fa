#pragma once
// Gives an entry of a zip the Unix file type and permissions `mode` in the central directory,
// where a seeking reader takes them from: a device or a pipe, which zip writers refuse to store.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The number of central-directory records patched (1 when the entry is there once).
inline int setZipEntryMode(const std::filesystem::path& zip, const std::string& name, uint32_t mode) {
    std::string b;
    {
        std::ifstream in(zip, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
    int patched = 0;
    for (size_t at = b.find("PK\1\2"); at != std::string::npos; at = b.find("PK\1\2", at + 4)) {
        if (b.compare(at + 46, u16(at + 28), name) != 0) continue;
        b[at + 5] = 3;  // made by Unix: the high half of the external attributes is the mode
        const uint32_t attributes = mode << 16;
        std::memcpy(&b[at + 38], &attributes, 4);  // little-endian host
        ++patched;
    }
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << b;
    return patched;
}
