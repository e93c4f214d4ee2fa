#include "fs/file_entry.h"

#include <cstring>

#include "platform/memory.h"
#include "util/emit.h"

fileEntry newFileEntry(std::string path, std::string name, const platform::FileInfo& info) {
    fileEntry e;
    e.Name = std::move(name);
    e.Path = std::move(path);
    e.IsDir = info.isDir;
    e.Size = info.isDir ? 0 : info.size;
    e.MTime = static_cast<double>(info.mtime);
    e.Hidden = (info.attributes & platform::kAttrHidden) != 0;
    return e;
}

void writeFileEntry(util::JsonWriter& w, const fileEntry& e) {
    w.beginObject()
        .member("name", e.Name)
        .member("path", e.Path)
        .member("is_dir", e.IsDir)
        .member("size", e.Size)
        .member("mtime", e.MTime)
        .member("hidden", e.Hidden)
        .endObject();
}

std::string encodeEntries(const std::vector<fileEntry>& entries, std::span<const uint32_t> order) {
    std::string out;
    out.reserve(2 + order.size() * 128);
    util::JsonWriter w(out);
    w.beginArray();
    for (uint32_t i : order) writeFileEntry(w, entries[i]);
    w.endArray();
    return out;
}

namespace {

// Appends JSON text written under the host's output rules as the content of a JSON string. Such
// text is valid UTF-8 with no control character, no U+2028/U+2029 and no raw < > &, so only the
// quote and the backslash need escaping again.
void appendJsonTextAsString(std::string& out, std::string_view json) {
    const char* p = json.data();
    const char* end = p + json.size();
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '"' && *q != '\\') ++q;
        out.append(p, q);
        if (q == end) break;
        out += '\\';
        out += *q;
        p = q + 1;
    }
}

// At least the length of `s` once written as JSON and that JSON written again as a string.
size_t twiceEscapedBound(std::string_view s) {
    size_t n = 0;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) n += 3;  // U+2028 as \\u2028, or U+FFFD for one invalid byte
        else if (c == '"' || c == '\\') n += 4;
        else if (c < 0x20 || c == '<' || c == '>' || c == '&') n += 7;
        else n += 1;
    }
    return n;
}

// The members' keys and punctuation, and the longest numbers and booleans, written twice-escaped.
constexpr size_t kEntryOverhead = 200;

}  // namespace

std::string entriesSignalScript(util::Signal signal, const std::vector<fileEntry>& entries,
                                std::span<const uint32_t> order) {
    std::string script = util::signalScript(signal);
    script.pop_back();  // the closing parenthesis: the argument goes before it
    // Reserved once, generously: pages that stay unused are never touched.
    size_t bound = script.size() + 8;
    for (uint32_t i : order)
        bound += kEntryOverhead + twiceEscapedBound(entries[i].Name) + twiceEscapedBound(entries[i].Path);
    script.reserve(bound);
    platform::adviseLargeBuffer(script.data(), script.capacity());
    script += ",\"[";
    std::string one;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k) script += ',';
        one.clear();
        util::JsonWriter w(one);
        writeFileEntry(w, entries[order[k]]);
        appendJsonTextAsString(script, one);
    }
    script += "]\")";
    return script;
}
