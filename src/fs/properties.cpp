#include "fs/properties.h"

#include "fs/path_parts.h"
#include "platform/attributes.h"
#include "platform/item_properties.h"
#include "platform/paths.h"
#include "platform/volume_space.h"
#include "util/json.h"
#include "platform/local_time.h"
#include "util/time_text.h"

namespace {

std::string attributeNames(uint32_t a) {
    static const std::pair<uint32_t, const char*> kNames[] = {
        {platform::kAttrReadOnly, "Read-only"},
        {platform::kAttrHidden, "Hidden"},
        {platform::kAttrArchive, "Archive"},
        {platform::kAttrSystem, "System"},
    };
    std::string out;
    for (const auto& [bit, name] : kNames)
        if (a & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "Normal" : out;
}

// "X:\": the root of a drive, whose tree is the whole volume.
bool isDriveRoot(const platform::NativePath& native) {
    std::string w = platform::toWindows(native);
    return w.size() == 3 && w[1] == ':' && w[2] == '\\';
}

}  // namespace

std::string getProperties(const std::string& path) { return getProperties(path, nullptr); }

std::string getProperties(const std::string& path, const std::function<bool(int64_t bytes, int64_t files)>& progress) {
    auto native = platform::toNativePath(path);
    auto found = native ? platform::itemProperties(*native) : platform::Result<platform::ItemProperties>(std::errc::no_such_file_or_directory);
    std::string out;
    util::JsonWriter w(out);
    if (!found) {
        w.beginObject().member("error", "not found").endObject();
        return out;
    }
    const platform::ItemProperties& p = *found;
    platform::TreeTotals totals;
    bool stopped = false;
    // Without a way to report and stop (the caller waits, on the UI thread), a drive root is
    // described by its volume's figures: a walk would read the whole drive first.
    const bool fromVolume = p.isDir && !progress && isDriveRoot(*native);
    if (fromVolume) {
        auto space = platform::volumeSpace(*native).valueOr({});
        totals.bytes = static_cast<int64_t>(space.total - std::min(space.free, space.total));
    } else if (p.isDir && progress)
        totals = platform::sumTree(*native, [&](const platform::TreeTotals& t) {
            return !(stopped = !progress(t.bytes, t.files));
        });
    else if (p.isDir)
        totals = platform::sumTree(*native);
    if (stopped) return "";
    w.beginObject();
    w.member("accessed", p.hasAccessed ? platform::localDateTime(p.accessed) : std::string(util::kZeroDateTime));
    w.member("attributes", attributeNames(p.attributes));
    w.member("created", p.hasCreated ? platform::localDateTime(p.created) : std::string(util::kZeroDateTime));
    w.member("is_dir", p.isDir);
    if (p.isDir && !fromVolume) w.member("item_count", totals.files);
    w.member("location", parentFolder(path));
    w.member("modified", platform::localDateTime(p.modified));
    w.member("name", lastElement(path));
    w.member("size", p.isDir ? totals.bytes : p.size);
    w.endObject();
    return out;
}
