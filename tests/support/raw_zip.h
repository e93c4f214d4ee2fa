#pragma once
// A zip archive of stored files whose names are written byte for byte, without the UTF-8 flag:
// what an older Windows or DOS tool writes in its own code page.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// `entries`: raw name and content; a name ending in "/" is a folder.
inline std::string rawNameZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string body, central;
    for (const auto& [name, bytes] : entries) {
        const uint32_t offset = static_cast<uint32_t>(body.size()), crc = crc32Of(bytes);
        const auto size = static_cast<uint32_t>(bytes.size());
        auto common = [&](std::string& out) {
            le(out, 10, 2);      // version needed
            le(out, 0, 2);       // flags: no UTF-8 flag
            le(out, 0, 2);       // stored
            le(out, 0, 2);       // time
            le(out, 0x5A21, 2);  // date: 2025-01-01
            le(out, crc, 4);
            le(out, size, 4);
            le(out, size, 4);
            le(out, static_cast<uint32_t>(name.size()), 2);
            le(out, 0, 2);  // extra
        };
        le(body, 0x04034b50, 4);
        common(body);
        body += name + bytes;
        le(central, 0x02014b50, 4);
        le(central, 20, 2);  // made by: DOS
        common(central);
        le(central, 0, 2);  // comment
        le(central, 0, 2);  // disk
        le(central, 0, 2);  // internal attributes
        le(central, name.ends_with('/') ? 0x10 : 0, 4);
        le(central, offset, 4);
        central += name;
    }
    std::string out = body + central;
    le(out, 0x06054b50, 4);
    le(out, 0, 2);
    le(out, 0, 2);
    le(out, static_cast<uint32_t>(entries.size()), 2);
    le(out, static_cast<uint32_t>(entries.size()), 2);
    le(out, static_cast<uint32_t>(central.size()), 4);
    le(out, static_cast<uint32_t>(body.size()), 4);
    le(out, 0, 2);
    return out;
}
