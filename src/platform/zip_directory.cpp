#include "platform/zip_directory.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "util/name_charset.h"

namespace platform {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEnd = 0x06054b50;
constexpr uint32_t kEnd64 = 0x06064b50, kEnd64Locator = 0x07064b50;
constexpr size_t kEndSize = 22, kCentralSize = 46;
constexpr int64_t kMostDirectory = 512ll << 20;  // a larger directory is left to libarchive

uint64_t le(std::string_view s, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}

bool readExactly(const FileHandle& f, std::string& out, int64_t offset, size_t n) {
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        auto r = readAt(f, out.data() + got, n - got, offset + static_cast<int64_t>(got));
        if (!r || *r <= 0) return false;
        got += static_cast<size_t>(*r);
    }
    return true;
}

bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Seconds since 1970 of a DOS date and time, read in the machine's time zone as libarchive does.
int64_t dosTime(uint32_t date, uint32_t time) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(((date >> 9) & 0x7f) + 80);
    tm.tm_mon = static_cast<int>(((date >> 5) & 0x0f) - 1);
    tm.tm_mday = static_cast<int>(date & 0x1f);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1f);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3f);
    tm.tm_sec = static_cast<int>((time << 1) & 0x3e);
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

// The end record and, for ZIP64, its larger fields: where the directory is and how many entries.
struct Directory {
    uint64_t entries = 0, size = 0, offset = 0;
};

std::optional<Directory> findDirectory(const FileHandle& f, int64_t fileSize) {
    const int64_t tail = std::min<int64_t>(fileSize, 0xFFFF + static_cast<int64_t>(kEndSize));
    std::string t;
    if (!readExactly(f, t, fileSize - tail, static_cast<size_t>(tail))) return std::nullopt;
    for (size_t at = t.size() - kEndSize + 1; at-- > 0;) {
        if (le(t, at, 4) != kEnd) continue;
        // The record's comment must end the file: anything after it is no zip this reader knows.
        if (at + kEndSize + le(t, at + 20, 2) != t.size()) return std::nullopt;
        if (le(t, at + 4, 2) != 0 || le(t, at + 6, 2) != 0) return std::nullopt;  // split archives
        Directory d{le(t, at + 10, 2), le(t, at + 12, 4), le(t, at + 16, 4)};
        if (d.entries == 0xFFFF || d.size == 0xFFFFFFFF || d.offset == 0xFFFFFFFF) {
            const int64_t end = fileSize - tail + static_cast<int64_t>(at);
            std::string loc, rec;
            if (end < 20 || !readExactly(f, loc, end - 20, 20) || le(loc, 0, 4) != kEnd64Locator) return std::nullopt;
            const auto recAt = static_cast<int64_t>(le(loc, 8, 8));
            if (recAt < 0 || recAt + 56 > end || !readExactly(f, rec, recAt, 56) || le(rec, 0, 4) != kEnd64)
                return std::nullopt;
            d = {le(rec, 32, 8), le(rec, 40, 8), le(rec, 48, 8)};
        }
        return d;
    }
    return std::nullopt;
}

// The fields of one entry's extra data this listing uses.
struct Extras {
    bool sizeIn64 = false;
    uint64_t size64 = 0;
    bool hasTime = false;
    int64_t utcTime = 0;
    std::string unicodeName;  // Info-ZIP's Unicode path, when it names this entry's stored name
};

uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// `sizeWide`: the size field says the ZIP64 field holds it (the first of that field's values).
bool readExtras(std::string_view x, bool sizeWide, std::string_view storedName, Extras& out) {
    for (size_t at = 0; at + 4 <= x.size();) {
        const auto id = static_cast<uint32_t>(le(x, at, 2));
        const size_t len = le(x, at + 2, 2);
        if (at + 4 + len > x.size()) return false;
        std::string_view d = x.substr(at + 4, len);
        if (id == 0x0001 && sizeWide) {
            if (d.size() < 8) return false;
            out.sizeIn64 = true;
            out.size64 = le(d, 0, 8);
        } else if (id == 0x5455 && !d.empty() && (static_cast<unsigned char>(d[0]) & 1) && d.size() >= 5) {
            out.hasTime = true;
            out.utcTime = static_cast<int32_t>(le(d, 1, 4));
        } else if (id == 0x7075 && d.size() >= 5 && d[0] == 1 && le(d, 1, 4) == crc32(storedName)) {
            out.unicodeName = std::string(d.substr(5));
        }
        at += 4 + len;
    }
    return true;
}

}  // namespace

std::optional<std::vector<ZipEntry>> readZipDirectory(const NativePath& archive) {
    auto opened = openRegularForRead(archive);
    if (!opened) return std::nullopt;
    const FileHandle& f = opened->handle;
    const int64_t fileSize = opened->size;
    std::string head;
    if (fileSize < static_cast<int64_t>(kEndSize) || !readExactly(f, head, 0, 4)) return std::nullopt;
    const auto first = static_cast<uint32_t>(le(head, 0, 4));
    if (first != kLocalHeader && first != kEnd) return std::nullopt;
    auto dir = findDirectory(f, fileSize);
    if (!dir || dir->size > static_cast<uint64_t>(kMostDirectory) ||
        dir->offset + dir->size > static_cast<uint64_t>(fileSize) || dir->entries > dir->size / kCentralSize)
        return std::nullopt;
    std::string cd;
    if (!readExactly(f, cd, static_cast<int64_t>(dir->offset), static_cast<size_t>(dir->size))) return std::nullopt;

    std::vector<ZipEntry> out;
    out.reserve(static_cast<size_t>(dir->entries));
    std::vector<std::string> unflagged;  // names outside ASCII stored as bytes of no declared set
    size_t at = 0;
    for (uint64_t i = 0; i < dir->entries; ++i) {
        if (at + kCentralSize > cd.size() || le(cd, at, 4) != kCentralHeader) return std::nullopt;
        const auto madeBy = static_cast<uint32_t>(le(cd, at + 5, 1));
        const auto flags = static_cast<uint32_t>(le(cd, at + 8, 2));
        const auto time = static_cast<uint32_t>(le(cd, at + 12, 2)), date = static_cast<uint32_t>(le(cd, at + 14, 2));
        const uint64_t usize = le(cd, at + 24, 4);
        const size_t nameLen = le(cd, at + 28, 2), extraLen = le(cd, at + 30, 2), commentLen = le(cd, at + 32, 2);
        const auto external = static_cast<uint32_t>(le(cd, at + 38, 4));
        if (at + kCentralSize + nameLen + extraLen + commentLen > cd.size()) return std::nullopt;
        std::string_view stored = std::string_view(cd).substr(at + kCentralSize, nameLen);
        Extras extras;
        if (!readExtras(std::string_view(cd).substr(at + kCentralSize + nameLen, extraLen), usize == 0xFFFFFFFF, stored,
                        extras))
            return std::nullopt;
        at += kCentralSize + nameLen + extraLen + commentLen;

        std::string name = extras.unicodeName.empty() ? std::string(stored) : extras.unicodeName;
        if (extras.unicodeName.empty() && !(flags & 0x800) && !ascii(stored)) unflagged.push_back(name);
        std::replace(name.begin(), name.end(), '\\', '/');
        while (name.starts_with("./")) name.erase(0, 2);
        if (name.empty() || name == ".") continue;

        const uint32_t mode = madeBy == 3 ? external >> 16 : 0;  // Unix: the file's mode
        const uint32_t type = mode & 0170000;
        // Devices, pipes and sockets: libarchive decides which it reads as files.
        if (type == 0020000 || type == 0060000 || type == 0010000 || type == 0140000) return std::nullopt;
        const bool folder = name.ends_with('/') || type == 0040000 || (madeBy == 0 && (external & 0x10));
        ZipEntry e;
        e.name = std::move(name);
        e.folder = folder;
        e.size = folder ? 0 : static_cast<int64_t>(extras.sizeIn64 ? extras.size64 : usize);
        e.mtime = extras.hasTime ? extras.utcTime : dosTime(date, time);
        out.push_back(std::move(e));
    }
    // Bytes in some code page: libarchive reads them in the one judged. UTF-8 reads as it is.
    if (!unflagged.empty() && util::guessNameCharset(unflagged) != "UTF-8") return std::nullopt;
    return out;
}

}  // namespace platform
