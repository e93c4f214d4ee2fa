#include "fs/paste_staging.h"

#include <cstring>
#include <map>
#include <mutex>

#include "fs/paste_names.h"
#include "platform/atomic_file.h"
#include "platform/copy.h"
#include "platform/file_io.h"
#include "platform/folder_scan.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/tree.h"
#include "util/json_read.h"
#include "util/mutex.h"

using platform::FollowLinks;
using platform::NativePath;

namespace {

constexpr const char* kCopyPrefix = ".oskeli-paste-";
constexpr const char* kKeptPrefix = ".oskeli-kept-";
constexpr const char* kExtractPrefix = ".oskeli-extract-";
constexpr const char* kRecordPrefix = ".oskelifile_staging_";
constexpr const char* kRecordSuffix = ".json";
// A kept item's name carries the item's own name only while the whole stays well within the
// 255 bytes a name may have.
constexpr size_t kMaxKeptName = 240;
// More numbered names than anyone keeps side by side.
constexpr int kMaxRestoredNames = 10000;

std::string pidPart(int64_t pid) { return std::to_string(pid) + "-"; }

bool onlyDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

bool nameTaken(const NativePath& p) { return platform::itemExists(p, FollowLinks::No); }

NativePath freeStagingName(const NativePath& folder, const std::string& prefix, const std::string& suffix) {
    for (unsigned n = 0;; ++n) {
        NativePath p = folder / (prefix + std::to_string(n) + suffix);
        if (!nameTaken(p)) return p;
    }
}

struct Record {
    util::Mutex mu;
    NativePath file GUARDED_BY(mu);                    // empty: nothing is recorded
    std::map<std::string, int> places GUARDED_BY(mu);  // folder -> scopes open on it
};

Record& record() {
    static Record r;
    return r;
}

void writeRecord(Record& r) REQUIRES(r.mu) {
    if (r.file.empty()) return;
    if (r.places.empty()) {
        platform::removeFile(r.file);
        return;
    }
    std::string out = "[";
    for (const auto& [folder, count] : r.places) {
        if (out.size() > 1) out += ',';
        util::appendJsonString(out, folder);
    }
    platform::ignoreFailure(platform::writeFileAtomic(r.file, out + "]"),
                            "an unrecorded staging folder keeps its hidden name and is only left over");
}

// Never enters a link: a left-over extraction may hold links an archive made.
void removeLeftOver(const NativePath& path) {
    platform::ignoreFailure(platform::removeTree(path), "what stays is tried again at the next start");
}

bool numbered(const std::string& name, const std::string& prefix) {
    return name.rfind(prefix, 0) == 0 && onlyDigits(std::string_view(name).substr(prefix.size()));
}

// The item's own name in a kept name (after "<n>-"), "" when it carries none; false when the
// name is no kept name of this process id.
bool keptItemName(const std::string& entry, const std::string& prefix, std::string& name) {
    if (entry.rfind(prefix, 0) != 0) return false;
    std::string rest = entry.substr(prefix.size());
    size_t dash = rest.find('-');
    if (!onlyDigits(rest.substr(0, dash))) return false;
    name = dash == std::string::npos ? "" : rest.substr(dash + 1);
    return true;
}

// Gives a kept item its name back in its folder: the name, else the next free "name (2)".
std::string restoreKept(const NativePath& folder, const platform::FolderEntry& e, std::string name) {
    if (name.empty() || name == "." || name == "..") name = "Recovered item";
    const bool isDir = e.type == platform::ItemType::Folder;
    for (int n = -1; n < kMaxRestoredNames; ++n) {
        NativePath to = folder / (n < 0 ? name : keepBothName(name, isDir, n));
        platform::Status done = platform::renameNoReplace(folder / e.name, to);
        if (done) return platform::toWindows(to);
        if (done.error() != std::errc::file_exists) break;
    }
    return platform::toWindows(folder / e.name);  // left where it waits, still the user's
}

void recoverFolder(const NativePath& folder, int64_t pid, StagingRecovery& out) {
    auto entries = platform::folderEntries(folder);
    if (!entries) return;
    const std::string copyPrefix = kCopyPrefix + pidPart(pid), keptPrefix = kKeptPrefix + pidPart(pid);
    const std::string extractPrefix = kExtractPrefix + pidPart(pid);
    for (const auto& e : *entries) {
        std::string name;
        if (numbered(e.name, copyPrefix) || numbered(e.name, extractPrefix)) {
            removeLeftOver(folder / e.name);
            out.removed.push_back(platform::toWindows(folder / e.name));
        } else if (keptItemName(e.name, keptPrefix, name)) {
            out.restored.push_back(restoreKept(folder, e, name));
        }
    }
}

}  // namespace

NativePath stagingName(const NativePath& folder) {
    return freeStagingName(folder, kCopyPrefix + pidPart(platform::processId()), "");
}

std::string extractionStagingPrefix() { return kExtractPrefix + pidPart(platform::processId()); }

NativePath keptName(const NativePath& folder, const std::string& name) {
    const std::string prefix = kKeptPrefix + pidPart(platform::processId());
    const bool fits = prefix.size() + 12 + name.size() <= kMaxKeptName;
    return freeStagingName(folder, prefix, fits && !name.empty() ? "-" + name : "");
}

StagingScope::StagingScope(const std::string& destination)
    : StagingScope(platform::toNativePath(destination).value_or(NativePath())) {}

StagingScope::StagingScope(const NativePath& folder) : folder_(folder) {
    if (folder_.empty()) return;
    Record& r = record();
    util::MutexLock lock(r.mu);
    if (r.places[folder_.text()]++ == 0) writeRecord(r);
}

StagingScope::~StagingScope() {
    if (folder_.empty()) return;
    Record& r = record();
    util::MutexLock lock(r.mu);
    auto it = r.places.find(folder_.text());
    if (it == r.places.end() || --it->second > 0) return;
    r.places.erase(it);
    writeRecord(r);
}

void setStagingRecordFolder(const NativePath& profile) {
    Record& r = record();
    util::MutexLock lock(r.mu);
    r.file = profile.empty() ? NativePath()
                             : profile / (kRecordPrefix + std::to_string(platform::processId()) + kRecordSuffix);
}

StagingRecovery recoverStaging(const NativePath& profile, int64_t self, const std::function<bool(int64_t)>& running) {
    StagingRecovery out;
    auto entries = platform::folderEntries(profile);
    if (!entries) return out;
    const std::string prefix = kRecordPrefix;
    for (const auto& e : *entries) {
        if (e.type != platform::ItemType::File || e.name.rfind(prefix, 0) != 0 || !e.name.ends_with(kRecordSuffix))
            continue;
        std::string digits = e.name.substr(prefix.size(), e.name.size() - prefix.size() - std::strlen(kRecordSuffix));
        if (!onlyDigits(digits) || digits.size() > 18) continue;
        const int64_t pid = std::stoll(digits);
        if (pid != self && running(pid)) continue;
        NativePath file = profile / e.name;
        auto text = platform::readWholeFile(file, 1 << 20);
        util::Json folders = text ? util::parseJson(*text) : util::Json();
        if (folders.is_array())
            for (const auto& f : folders)
                if (f.is_string() && platform::isAbsoluteNative(f.get<std::string>()))
                    recoverFolder(NativePath::fromSystem(f.get<std::string>()), pid, out);
        platform::removeFile(file);
    }
    return out;
}
