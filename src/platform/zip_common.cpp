#include "platform/zip_common.h"

#include <cstdio>
#include <utility>

#include "platform/item_status.h"
#include "platform/native_path.h"
#include "platform/paths.h"

namespace platform::zip {

ZipOutcome failed(std::string message) { return {false, std::move(message)}; }

ZipOutcome failed(archive* a, const std::string& fallback) {
    const char* text = archive_error_string(a);
    return failed(text && *text ? text : fallback);
}

std::string oneLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string megabytes(uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

std::string noRoom(const std::string& archivePath, uint64_t spaceLeft) {
    return toWindows(archivePath) + ": the contents need more than the " + megabytes(spaceLeft) +
           " free on the destination volume";
}

bool leftOut(archive_entry* e) {
    switch (archive_entry_filetype(e)) {
    case AE_IFCHR:
    case AE_IFBLK:
    case AE_IFIFO:
    case AE_IFSOCK:
        return true;
    default:
        return false;
    }
}

Result<std::vector<ZipEntry>> listEntries(archive* r, const std::function<std::string(archive_entry*)>& nameOf) {
    std::vector<ZipEntry> out;
    for (;;) {
        archive_entry* e;
        int rc = archive_read_next_header(r, &e);
        if (rc == ARCHIVE_EOF) return out;
        if (rc < ARCHIVE_WARN) return std::errc::io_error;
        if (leftOut(e)) continue;
        const bool folder = archive_entry_filetype(e) == AE_IFDIR;
        int64_t size = !folder && archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
        out.push_back({nameOf(e), folder, size, static_cast<int64_t>(archive_entry_mtime(e))});
    }
}

namespace {

// The elements of a relative name, "" and "." left out.
std::vector<std::string> elementsOf(const std::string& relative) {
    std::vector<std::string> out;
    size_t begin = 0;
    while (begin <= relative.size()) {
        size_t end = relative.find('/', begin);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(begin, end - begin);
        begin = end + 1;
        if (!part.empty() && part != ".") out.push_back(std::move(part));
    }
    return out;
}

}  // namespace

bool Made::before(const std::string& root, const std::string& relative, bool folder) {
    const std::vector<std::string> parts = elementsOf(relative);
    std::string path = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "..") return true;
        path = joinNative(path, parts[i]);
        const bool last = i + 1 == parts.size();
        if (!last && folders.count(path)) continue;
        auto st = itemStatus(NativePath::fromSystem(path), FollowLinks::No);
        if (!st) {
            if (st.error() != std::errc::no_such_file_or_directory) return true;
            created.push_back(path);
            // Everything on the way below is made by writing this entry.
            for (size_t j = i; j + 1 < parts.size(); ++j) {
                if (j > i) path = joinNative(path, parts[j]);
                folders.insert(path);
            }
            return true;
        }
        if (last) {
            if (st->type == ItemType::File) ++overwritten;
            if (folder) return st->type != ItemType::Link;
            return st->type != ItemType::Folder;
        }
        if (st->type == ItemType::Link) return false;
        if (st->type == ItemType::Folder) folders.insert(path);
    }
    return true;
}

bool Made::reachable(const std::string& root, const std::string& relative) {
    const std::vector<std::string> parts = elementsOf(relative);
    std::string path = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "..") return true;  // refused when the entry is written
        path = joinNative(path, parts[i]);
        if (folders.count(path)) continue;
        auto st = itemStatus(NativePath::fromSystem(path), FollowLinks::No);
        if (!st) return true;  // nothing there to reach through: the link fails by itself
        if (st->type == ItemType::Link) return false;
        if (st->type == ItemType::Folder) folders.insert(path);
    }
    return true;
}

std::string Made::undo() const {
    if (created.empty() && overwritten == 0) return "";
    for (auto it = created.rbegin(); it != created.rend(); ++it) removeExtracted(*it);
    std::string text = " (what the extraction had written was removed";
    if (overwritten == 1) text += "; 1 existing file had already been overwritten";
    if (overwritten > 1) text += "; " + std::to_string(overwritten) + " existing files had already been overwritten";
    return text + ")";
}

ZipOutcome Copier::entry(archive_entry* e, const std::string& name) {
    const bool declared = archive_entry_size_is_set(e) != 0;
    const int64_t size = archive_entry_size(e);
    int64_t end = 0;
    const void* buf;
    size_t n;
    la_int64_t offset;
    for (;;) {
        int rc = archive_read_data_block(r, &buf, &n, &offset);
        if (rc == ARCHIVE_EOF) return {true, ""};
        if (rc < ARCHIVE_WARN) return failed(r, "read error");
        int64_t reach = offset + static_cast<int64_t>(n);
        if (declared && reach > size)
            return failed(toWindows(archivePath) + ": " + name + " holds more data than the archive declares");
        if (reach > end) {
            written += static_cast<uint64_t>(reach - end);
            end = reach;
        }
        if (written > spaceLeft) return failed(noRoom(archivePath, spaceLeft));
        if (archive_write_data_block(w, buf, n, offset) < ARCHIVE_WARN) return failed(w, "write error");
    }
}

}  // namespace platform::zip
