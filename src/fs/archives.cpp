#include "fs/archives.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "fs/path_parts.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/volume_space.h"
#include "platform/zip_archive.h"
#include "util/unicode.h"

namespace {

constexpr const char* kCompressing = "Compressing\u2026";
constexpr const char* kExtracting = "Extracting\u2026";

// The extension of the path's last element, from its last "." on; "" when it has none.
std::string_view extensionOf(std::string_view path) {
    size_t dot = path.rfind('.');
    size_t sep = path.find_last_of("\\/");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
    return path.substr(dot);
}

bool taken(const std::string& path) {
    auto native = platform::toNativePath(path);
    return native && platform::itemExists(*native, platform::FollowLinks::No);
}

std::string freeArchivePath(const std::string& first) {
    std::string_view ext = extensionOf(first);
    std::string stem = first.substr(0, first.size() - ext.size());
    std::string candidate = first;
    for (int n = 2; taken(candidate); ++n) {
        char number[32];
        std::snprintf(number, sizeof number, " (%d)", n);
        candidate = stem + number + std::string(ext);
    }
    return candidate;
}

std::string defaultArchivePath(const std::vector<std::string>& sources) {
    if (sources.size() > 1) return platform::joinPath(parentFolder(sources[0]), "Archive.zip");
    std::string name = lastElement(sources[0]);
    name.resize(name.size() - extensionOf(name).size());
    return platform::joinPath(parentFolder(sources[0]), name + ".zip");
}

// The native form of an existing item (links followed), or nothing with the failure text set.
std::optional<platform::NativePath> existingNative(const std::string& path, std::string& why) {
    auto native = platform::toNativePath(path);
    if (!native || !platform::itemExists(*native, platform::FollowLinks::Yes)) {
        why = "The path '" + path + "' either does not exist or is not a valid file system path.";
        return std::nullopt;
    }
    return native;
}

// The bytes this user may still write on the volume that holds (or will hold) the folder; no
// limit when no folder on its way can be examined.
uint64_t spaceLeftFor(platform::NativePath folder) {
    while (!folder.empty()) {
        auto v = platform::volumeSpace(folder);
        if (v && v->total > 0) return v->available;
        platform::NativePath up = folder.parent();
        if (up == folder) break;
        folder = std::move(up);
    }
    return UINT64_MAX;
}

struct Job {
    std::string destination;  // archive created or folder extracted into
    std::string relistFolder;
    const char* donePrefix;
    const char* failPrefix;
    std::function<platform::ZipOutcome()> work;
};

std::thread start(Job job, const util::Emitter& e, Relist relist) {
    return std::thread([job = std::move(job), &e, relist = std::move(relist)] {
        platform::ZipOutcome out = job.work();
        if (!out.ok) {
            util::emit(e, util::Signal::ErrorToast, job.failPrefix + firstLine(out.message));
            util::emit(e, util::Signal::ArchiveDone, false, job.destination);
            return;
        }
        util::emit(e, util::Signal::ErrorToast, job.donePrefix + lastElement(job.destination));
        util::emit(e, util::Signal::ArchiveDone, true, job.destination);
        if (relist) relist(job.relistFolder);
    });
}

}  // namespace

std::string firstLine(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    size_t begin = text.find_first_not_of(space);
    if (begin == std::string_view::npos) return "";
    text = text.substr(begin, text.find_last_not_of(space) + 1 - begin);
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

std::thread compressToZip(std::vector<std::string> sources, const std::string& destination, const util::Emitter& e,
                          Relist relist) {
    if (sources.empty()) {
        util::emit(e, util::Signal::ErrorToast, "Nothing to compress");
        return {};
    }
    std::string archive = freeArchivePath(destination.empty() ? defaultArchivePath(sources) : destination);

    util::emit(e, util::Signal::ErrorToast, kCompressing);
    auto work = [sources, archive]() -> platform::ZipOutcome {
        std::vector<platform::NativePath> natives;
        std::string why;
        for (const auto& s : sources) {
            auto native = existingNative(s, why);
            if (!native) return {false, why};
            natives.push_back(*std::move(native));
        }
        auto target = platform::toNativePath(archive);
        if (!target) return {false, "The path '" + archive + "' is not a valid file system path."};
        return platform::writeZip(natives, *target);
    };
    return start({archive, parentFolder(archive), "Archive created: ", "Compress failed: ", work}, e,
                 std::move(relist));
}

std::thread extractZip(const std::string& archive, const std::string& destination, const util::Emitter& e,
                       Relist relist) {
    std::string_view ext = extensionOf(archive);
    if (util::toLowerSimple(ext) != ".zip") {
        util::emit(e, util::Signal::ErrorToast, "Not a zip file");
        return {};
    }
    std::string folder = destination.empty() ? archive.substr(0, archive.size() - ext.size()) : destination;

    util::emit(e, util::Signal::ErrorToast, kExtracting);
    auto work = [archive, folder]() -> platform::ZipOutcome {
        std::string why;
        auto source = existingNative(archive, why);
        if (!source) return {false, why};
        auto target = platform::toNativePath(folder);
        if (!target) return {false, "The path '" + folder + "' is not a valid file system path."};
        return platform::extractZip(*source, *target, spaceLeftFor(*target));
    };
    return start({folder, parentFolder(archive), "Extracted to ", "Extract failed: ", work}, e, std::move(relist));
}
