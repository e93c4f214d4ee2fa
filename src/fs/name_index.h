#pragma once
// An index of the names of every entry below a few roots (the home folder, the drives), held in
// compact arrays so that a million entries take well under 80 bytes each and a query can scan
// every name in a few milliseconds.
//
// Entries are numbered in breadth-first order: the roots first, then the children of each folder
// in one contiguous block, blocks in the order of their folders. A root's name is its whole
// Windows path; every other name is the entry's own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attributes.h"
#include "platform/native_path.h"

namespace name_index {

inline constexpr uint32_t kNoParent = 0xffffffffu;

// Bits of NameIndex::flags.
enum Flag : uint8_t {
    kDir = 0x1,
    kLink = 0x2,        // a link (never entered)
    kHidden = 0x4,      // the entry itself is hidden
    kHiddenPath = 0x8,  // the entry or a folder above it is hidden
    kReadOnly = 0x10,
    kSystem = 0x20,
};

struct NameIndex {
    std::string names;  // every name followed by a NUL
    // Every name lower-cased (see lowerName), at the same offsets as in `names`.
    std::string lowered;
    std::vector<uint32_t> nameAt;                  // where entry i's name starts in both buffers
    std::vector<uint32_t> parent;                  // kNoParent for a root
    std::vector<uint32_t> firstChild, childCount;  // a folder's block of children
    std::vector<int64_t> size, mtime;
    std::vector<uint8_t> flags;
    size_t rootCount = 0;
    // When the walk that made it began (seconds since 1970): a folder changed later than a second
    // before that may have changed again after it was read within the same second of its time.
    int64_t builtAt = 0;

    size_t count() const { return parent.size(); }
    std::string_view name(uint32_t i) const;
    std::string_view lowName(uint32_t i) const;
    size_t nameLength(uint32_t i) const;
    bool isDir(uint32_t i) const { return (flags[i] & kDir) != 0; }
    // The entry's Windows path: its root's path and the names below it, joined.
    std::string path(uint32_t i) const;
    // The entry whose Windows path this is (exact, as the index spells it), or kNoParent.
    uint32_t find(std::string_view windowsPath) const;
    // The bytes the arrays take (their capacity), for the memory figure.
    size_t bytesHeld() const;
};

// What to index and what to leave out.
struct IndexScope {
    std::vector<std::string> roots;     // Windows paths, in order (the home folder first)
    std::vector<std::string> excluded;  // Windows paths left out with everything below them, themselves too
    unsigned threads = 1;               // scanning threads at most
    // The helper threads run only on processor time nothing else wants (the caller lowers its own
    // thread as it sees fit): then the walk may use every processor without the UI waiting.
    bool background = false;
};

// Walks every root (a missing one is left out) and indexes what lies below: links are listed but
// never entered, the system folders the listing skips and the excluded folders are left out with
// everything below them, and a root is not entered again below another root. With `previous`, a
// folder whose modified time is unchanged since it was indexed there takes its entries from it
// without being read again (its subfolders are still looked at).
NameIndex buildIndex(const IndexScope& scope, const NameIndex* previous = nullptr);

// The file form: versioned, every array in the order above, sizes and times as variable-length
// numbers, a checksum at the end. Loading gives false (and leaves `out` empty) for anything that
// is not such a file whole: another version, a cut or damaged file.
std::string encodeIndex(const NameIndex& index);
bool decodeIndex(std::string_view bytes, NameIndex& out);

// What the index holds of entry i, as the platform describes an entry.
platform::FileInfo entryInfo(const NameIndex& index, uint32_t i);
// A name as the index matches it: the simple lower-case mapping (ASCII without the tables). Where
// that mapping would change the name's length in bytes (a few letters, such as U+0130 or U+023A),
// only its ASCII letters are lowered, so that it keeps its offsets in the index.
std::string lowerName(std::string_view name);

// Adds one entry below `parentId` (kNoParent: a root) as the next entry; the children of a
// folder must be added together, folders in their order. For building and decoding.
void appendEntry(NameIndex& index, uint32_t parentId, std::string_view name, const platform::FileInfo& info);
// Fills in the children blocks and kHiddenPath once all entries are in, and gives back the
// buffers' spare room.
void finishIndex(NameIndex& index);

}  // namespace name_index
