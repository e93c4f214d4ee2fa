#include "fs/file_entry.h"

fileEntry newFileEntry(std::string path, std::string name, const platform::FileInfo& info) {
    fileEntry e;
    e.Name = std::move(name);
    e.Path = std::move(path);
    e.IsDir = info.isDir;
    e.Size = info.isDir ? 0 : info.size;
    e.MTime = static_cast<double>(info.mtime);
    e.Hidden = (info.attributes & platform::kAttrHidden) != 0;
    e.Link = (info.attributes & platform::kAttrReparsePoint) != 0;
    return e;
}

void writeFileEntry(util::JsonWriter& w, const fileEntry& e) {
    w.beginObject()
        .member("name", e.Name)
        .member("path", e.Path)
        .member("is_dir", e.IsDir)
        .member("size", e.Size)
        .member("mtime", e.MTime)
        .member("hidden", e.Hidden);
    if (e.Partial) w.member("partial", true);
    if (e.Link) w.member("link", true);
    w.endObject();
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
