#pragma once
// RAR archives of stored (uncompressed) entries, written byte by byte after RARLAB's description
// of the formats: no Debian tool writes RAR. `rar4Stored` writes the RAR 1.5-4.x layout (blocks
// with a 16-bit header CRC), `rar5Stored` the RAR 5.0 one (variable-length integers, a 32-bit
// header CRC). A name ending in "/" is a folder.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/raw_zip.h"

namespace rar {

inline void le(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// RAR 4: HEAD_CRC (low 16 bits of the CRC32 of the rest of the header), HEAD_TYPE, HEAD_FLAGS,
// HEAD_SIZE, then the type's fields.
inline std::string block4(uint8_t type, uint16_t flags, const std::string& fields) {
    std::string rest;
    rest += static_cast<char>(type);
    le(rest, flags, 2);
    le(rest, 2 + rest.size() + 2 + fields.size(), 2);
    rest += fields;
    std::string out;
    le(out, crc32Of(rest) & 0xFFFF, 2);
    return out + rest;
}

inline std::string rar4Stored(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = std::string("Rar!\x1a\x07\x00", 7);
    out += block4(0x73, 0, std::string(6, '\0'));  // the archive header: two reserved fields
    for (const auto& [name, bytes] : entries) {
        const bool folder = !name.empty() && name.back() == '/';
        std::string stored = folder ? name.substr(0, name.size() - 1) : name;
        for (auto& c : stored)
            if (c == '/') c = '\\';
        std::string f;
        le(f, bytes.size(), 4);          // PACK_SIZE
        le(f, bytes.size(), 4);          // UNP_SIZE
        f += '\x02';                     // HOST_OS: Win32
        le(f, crc32Of(bytes), 4);        // FILE_CRC
        le(f, 0x5A210000, 4);            // FTIME: 2025-01-01 00:00
        f += '\x1d';                     // UNP_VER 2.9
        f += '\x30';                     // METHOD: store
        le(f, stored.size(), 2);         // NAME_SIZE
        le(f, folder ? 0x10 : 0x20, 4);  // ATTR
        f += stored;
        // 0x8000: a data area follows; 0xE0: a folder (its "dictionary" bits all set).
        out += block4(0x74, static_cast<uint16_t>(0x8000 | (folder ? 0xE0 : 0)), f) + bytes;
    }
    out += block4(0x7b, 0x4000, "");
    return out;
}

inline void vint(std::string& out, uint64_t v) {
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out += static_cast<char>(b);
    } while (v);
}

// RAR 5: CRC32 of what follows it, the header's size (vint), then type, flags and fields.
inline std::string block5(uint64_t type, uint64_t flags, const std::string& fields, uint64_t dataSize = 0) {
    std::string body;
    vint(body, type);
    vint(body, flags);
    if (flags & 0x0002) vint(body, dataSize);
    body += fields;
    std::string sized;
    vint(sized, body.size());
    sized += body;
    std::string out;
    le(out, crc32Of(sized), 4);
    return out + sized;
}

inline std::string rar5Stored(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = std::string("Rar!\x1a\x07\x01\x00", 8);
    std::string main;
    vint(main, 0);  // archive flags
    out += block5(1, 0, main);
    for (const auto& [name, bytes] : entries) {
        const bool folder = !name.empty() && name.back() == '/';
        const std::string stored = folder ? name.substr(0, name.size() - 1) : name;
        std::string f;
        vint(f, (folder ? 0x0001 : 0) | 0x0002 | (folder ? 0 : 0x0004));  // folder, time, CRC32
        vint(f, bytes.size());                                            // unpacked size
        vint(f, folder ? 0x10 : 0x20);                                    // attributes
        le(f, 1735689600, 4);                                             // mtime: 2025-01-01 00:00 UTC
        if (!folder) le(f, crc32Of(bytes), 4);
        vint(f, 0);  // compression: version 0, method 0 (store)
        vint(f, 0);  // host OS: Windows
        vint(f, stored.size());
        f += stored;
        // libarchive wants the data area's size also for a folder (0), as RAR writes it.
        out += block5(2, 0x0002, f, bytes.size()) + bytes;
    }
    std::string end;
    vint(end, 0);
    out += block5(5, 0, end);
    return out;
}

}  // namespace rar
