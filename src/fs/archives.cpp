#include "fs/archives.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "fs/archive_placing.h"
#include "fs/file_jobs.h"
#include "fs/paste.h"
#include "fs/paste_names.h"
#include "fs/paste_staging.h"
#include "fs/path_parts.h"
#include "platform/fs_path.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/tree.h"
#include "platform/volume_space.h"
#include "platform/zip_archive.h"
#include "util/json.h"
#include "util/notices.h"
#include "util/unicode.h"

namespace {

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

// The first free one of `first`, "stem (2)<ending>", ...; the ending is the extension unless
// given (".tar.gz").
std::string freeArchivePath(const std::string& first, std::string_view ending = {}) {
    const bool given = !ending.empty() && first.size() > ending.size() &&
                       util::toLowerSimple(first.substr(first.size() - ending.size())) == ending;
    std::string_view ext = given ? std::string_view(first).substr(first.size() - ending.size()) : extensionOf(first);
    std::string stem = first.substr(0, first.size() - ext.size());
    std::string candidate = first;
    for (int n = 2; taken(candidate); ++n) {
        char number[32];
        std::snprintf(number, sizeof number, " (%d)", n);
        candidate = stem + number + std::string(ext);
    }
    return candidate;
}

std::string defaultArchivePath(const std::vector<std::string>& sources, const std::string& ending = ".zip") {
    if (sources.size() > 1) return platform::joinPath(parentFolder(sources[0]), "Archive" + ending);
    std::string name = lastElement(sources[0]);
    name.resize(name.size() - extensionOf(name).size());
    return platform::joinPath(parentFolder(sources[0]), name + ending);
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
    std::string destination;  // archive created or folder extracted into; the work may settle it
    std::string relistFolder;
    util::Notice done;    // told with the destination's name
    util::Notice failed;  // told with why
    std::function<platform::ZipOutcome(std::string& destination, const platform::ArchiveTick& tick)> work;
    // For a file job: the bytes its tick counts to (the archive's size, the sources' bytes), and
    // what is said when it is cancelled.
    std::function<uint64_t()> total = {};
    util::Notice cancelled = util::Notice::JobCancelled;
};

// "archive_done" carries the number of entries left out (pipes, devices) as a third argument
// when there were any, for the page to say so in its own language.
void announce(const Job& job, const platform::ZipOutcome& out, const util::Emitter& e, const Relist& relist) {
    if (!out.ok) {
        if (out.cancelled) util::tell(e, job.cancelled);
        else
            util::tell(e, job.failed, {firstLine(out.message)});
        util::emit(e, util::Signal::ArchiveDone, false, job.destination);
        return;
    }
    util::tell(e, job.done, {lastElement(job.destination)});
    if (out.skipped > 0) util::emit(e, util::Signal::ArchiveDone, true, job.destination, out.skipped);
    else
        util::emit(e, util::Signal::ArchiveDone, true, job.destination);
    if (relist) relist(job.relistFolder);
}

std::thread start(Job job, const util::Emitter& e, Relist relist) {
    return std::thread([job = std::move(job), &e, relist = std::move(relist)]() mutable {
        announce(job, job.work(job.destination, {}), e, relist);
    });
}

// The job as a file job of `kind`: its progress, speed and Cancel in the page's job panel.
std::string startFileJob(FileJobs& jobs, const char* kind, Job job, const util::Emitter& e, Relist relist) {
    return startWorkJob(
        jobs, e, kind, [job = std::move(job), e, relist = std::move(relist)](const WorkTick& tick) mutable {
            const uint64_t total = job.total ? std::max<uint64_t>(job.total(), 1) : 1;
            tick(0, total, "");
            platform::ZipOutcome out = job.work(
                job.destination, [&](uint64_t done, const std::string& current) { return tick(done, total, current); });
            announce(job, out, e, relist);
            return out.ok;
        });
}

// The bytes of a file, 0 when it cannot be looked at.
uint64_t fileBytes(const std::string& path) {
    auto native = platform::toNativePath(path);
    auto st = native ? platform::itemStatus(*native, platform::FollowLinks::Yes)
                     : platform::Result<platform::ItemStatus>(std::errc::invalid_argument);
    return st ? static_cast<uint64_t>(st->size) : 0;
}

bool isZip(std::string_view archive) { return util::toLowerSimple(extensionOf(archive)) == ".zip"; }

// The archive ending of the name ("x.tar.gz" gives ".tar.gz"), "" when it has none that this
// system extracts.
std::string archiveEnding(const std::string& name) {
    static const std::vector<std::string> endings = platform::extractableEndings();
    const std::string lower = util::toLowerSimple(name);
    std::string longest;
    for (const auto& ending : endings)
        if (ending.size() > longest.size() && lower.size() > ending.size() && lower.ends_with(ending)) longest = ending;
    return longest;
}

// The archive's name without its ending: the folder "Extract here" makes for it.
std::string folderNamedAfter(const std::string& archive) {
    std::string name = lastElement(archive);
    std::string ending = archiveEnding(name);
    return name.substr(0, name.size() - (ending.empty() ? extensionOf(name).size() : ending.size()));
}

bool makeFolder(const platform::NativePath& path) { return platform::createFolder(path).ok(); }

// Creates the first free one of "name", "name (2)", "name (3)", ... in `parent`; its path, or
// nothing when none could be made.
std::optional<platform::NativePath> makeFreeFolder(const platform::NativePath& parent, const std::string& name) {
    constexpr int kTries = 10000;
    for (int n = -1; n < kTries; ++n) {
        platform::NativePath p = parent / (n < 0 ? name : keepBothName(name, true, n));
        if (makeFolder(p)) return p;
        if (!platform::itemExists(p, platform::FollowLinks::No)) return std::nullopt;
    }
    return std::nullopt;
}

// A new hidden folder in `folder` that an extraction fills before its items take their places.
std::optional<platform::NativePath> makeStaging(const platform::NativePath& folder) {
    const std::string prefix = extractionStagingPrefix();
    for (unsigned n = 0; n < 10000; ++n) {
        platform::NativePath p = folder / (prefix + std::to_string(n));
        if (makeFolder(p)) return p;
        if (!platform::itemExists(p, platform::FollowLinks::No)) return std::nullopt;
    }
    return std::nullopt;
}

// What is left of the staging folder, never entering a link the archive made. What cannot be
// removed now stays until the next start finds it (the folder is recorded as a staging place).
void removeStaging(const platform::NativePath& path) {
    platform::ignoreFailure(platform::removeTree(path), "the next start removes what stays");
}

// The folder the staging folder goes into: `destination` when given, for "Extract here" (empty)
// the archive's own folder. Creates a missing destination; `made` is then that folder.
std::optional<platform::NativePath> extractionFolder(const std::string& archive, const std::string& destination,
                                                     std::string& chosen, std::optional<platform::NativePath>& made) {
    chosen = destination.empty() ? parentFolder(archive) : destination;
    auto folder = platform::toNativePath(chosen);
    if (!folder) return std::nullopt;
    if (!platform::itemExists(*folder, platform::FollowLinks::Yes)) {
        if (!platform::createFolders(*folder)) return std::nullopt;
        made = folder;
    }
    return folder;
}

// Whether "Extract here" puts the staged items beside the archive: they are one folder (the
// archive's entries shared one top folder), or one compressed file. Read from what was
// extracted, so that a compressed stream is decoded once.
bool staysBeside(const platform::NativePath& staging, bool wholeFile) {
    namespace sfs = std::filesystem;
    std::error_code ec;
    sfs::directory_iterator it(platform::fsPath(staging.text()), ec), end;
    if (ec || it == end) return false;
    const bool folder = it->symlink_status(ec).type() == sfs::file_type::directory;
    if (++it != end) return false;
    return folder || wholeFile;
}

// Extracts into a staging folder inside the destination and then moves each item into place
// with the answers, so that nothing existing is written over unless its answer says so, also
// when an item of that name appears meanwhile. "Extract here" of anything but one top folder
// then moves the items into a new folder named after the archive instead.
// `picks` (paths inside the archive) extracts those entries only, into the given destination.
platform::ZipOutcome extractAsked(const platform::NativePath& source, const std::string& archive,
                                  const std::string& destination, const std::vector<std::string>& picks,
                                  const PasteDecisions& answers, const std::string& password, std::string& chosen,
                                  const platform::ArchiveTick& tick = {}) {
    std::optional<platform::NativePath> made;
    auto folder = extractionFolder(archive, destination, chosen, made);
    if (!folder) return {false, "The folder '" + chosen + "' could not be created."};
    auto undoFolder = [&] {
        std::error_code ec;
        if (made) std::filesystem::remove(platform::fsPath(made->text()), ec);  // only while still empty
    };
    // A process killed while it extracts leaves the staging folder: the next start removes it.
    StagingScope recorded(*folder);
    auto staging = makeStaging(*folder);
    if (!staging) {
        undoFolder();
        return {false, "No folder for the extraction could be made in '" + chosen + "'."};
    }
    platform::ZipOutcome out =
        picks.empty() ? platform::extractArchive(source, *staging, spaceLeftFor(*staging), password, tick)
                      : platform::extractArchivePart(source, *staging, spaceLeftFor(*staging), password, picks, tick);
    if (!out.ok) {
        removeStaging(*staging);
        undoFolder();
        return out;
    }
    if (destination.empty() && !staysBeside(*staging, out.whole)) {
        made = makeFreeFolder(*folder, folderNamedAfter(archive));
        if (!made) {
            removeStaging(*staging);
            return {false, "The folder '" + platform::joinPath(chosen, folderNamedAfter(archive)) + "' could not be created."};
        }
        chosen = platform::toWindows(*made);
        folder = made;
    }
    PlaceCount placed = placeExtracted(*staging, *folder, answers);
    removeStaging(*staging);  // what was skipped
    if (placed.failed > 0)
        return {false, std::to_string(placed.failed) + " item(s) could not be put in '" + chosen + "'", out.skipped};
    return out;
}

}  // namespace

std::string firstLine(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    size_t begin = text.find_first_not_of(space);
    if (begin == std::string_view::npos) return "";
    text = text.substr(begin, text.find_last_not_of(space) + 1 - begin);
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

namespace {

struct PackChoice {
    platform::PackFormat format;
    const char* ending;
};

const char* packEnding(platform::PackFormat format) {
    switch (format) {
        case platform::PackFormat::Zip: return ".zip";
        case platform::PackFormat::SevenZip: return ".7z";
        case platform::PackFormat::TarGz: return ".tar.gz";
        case platform::PackFormat::TarZst: return ".tar.zst";
    }
    return ".zip";
}

std::optional<Job> compressJob(std::vector<std::string> sources, const std::string& destination, PackChoice choice,
                               platform::PackLevel level, const util::Emitter& e) {
    if (sources.empty()) {
        util::tell(e, util::Notice::NothingToCompress);
        return std::nullopt;
    }
    std::string archive =
        freeArchivePath(destination.empty() ? defaultArchivePath(sources, choice.ending) : destination, choice.ending);

    util::tell(e, util::Notice::Compressing);
    auto work = [sources, archive, choice, level](std::string&,
                                                  const platform::ArchiveTick& tick) -> platform::ZipOutcome {
        std::vector<platform::NativePath> natives;
        std::string why;
        for (const auto& s : sources) {
            auto native = existingNative(s, why);
            if (!native) return {false, why};
            natives.push_back(*std::move(native));
        }
        auto target = platform::toNativePath(archive);
        if (!target) return {false, "The path '" + archive + "' is not a valid file system path."};
        return platform::writeArchive(natives, *target, choice.format, level, tick);
    };
    auto total = [sources] {
        uint64_t bytes = 0;
        for (const auto& s : sources)
            if (auto native = platform::toNativePath(s))
                bytes += platform::countTree(*native, [] { return false; }).bytes;
        return bytes;
    };
    return Job{
        archive, parentFolder(archive),          util::Notice::ArchiveCreated, util::Notice::CompressFailed, work,
        total,   util::Notice::CompressCancelled};
}

std::thread compressWith(std::vector<std::string> sources, const std::string& destination, PackChoice choice,
                         platform::PackLevel level, const util::Emitter& e, Relist relist) {
    auto job = compressJob(std::move(sources), destination, choice, level, e);
    return job ? start(*std::move(job), e, std::move(relist)) : std::thread();
}

// The format compressToArchive writes, or nothing after a toast for one this build cannot write
// (or none: a name the page sent that names no format).
std::optional<PackChoice> offeredChoice(std::optional<platform::PackFormat> format, const util::Emitter& e) {
    bool offered = false;
    for (auto f : platform::packFormats()) offered = offered || f == format;
    if (!offered) {
        util::tell(e, util::Notice::FormatNotWritable);
        return std::nullopt;
    }
    return PackChoice{*format, packEnding(*format)};
}

}  // namespace

std::thread compressToZip(std::vector<std::string> sources, const std::string& destination, const util::Emitter& e,
                          Relist relist) {
    return compressWith(std::move(sources), destination, {platform::PackFormat::Zip, ".zip"},
                        platform::PackLevel::Normal, e, std::move(relist));
}

std::thread compressToArchive(std::vector<std::string> sources, const std::string& destination,
                              std::optional<platform::PackFormat> format, platform::PackLevel level,
                              const util::Emitter& e, Relist relist) {
    auto choice = offeredChoice(format, e);
    if (!choice) return {};
    return compressWith(std::move(sources), destination, *choice, level, e, std::move(relist));
}

std::string startCompressJob(FileJobs& jobs, std::vector<std::string> sources, const std::string& destination,
                             std::optional<platform::PackFormat> format, platform::PackLevel level,
                             const util::Emitter& e, Relist relist) {
    auto choice = offeredChoice(format, e);
    if (!choice) return "";
    auto job = compressJob(std::move(sources), destination, *choice, level, e);
    return job ? startFileJob(jobs, "compress", *std::move(job), e, std::move(relist)) : "";
}

std::thread extractZip(const std::string& archive, const std::string& destination, const util::Emitter& e,
                       Relist relist) {
    if (!isZip(archive)) {
        util::tell(e, util::Notice::NotAZipFile);
        return {};
    }
    std::string folder = destination.empty() ? archive.substr(0, archive.size() - extensionOf(archive).size()) : destination;

    util::tell(e, util::Notice::Extracting);
    auto work = [archive, folder](std::string&, const platform::ArchiveTick&) -> platform::ZipOutcome {
        std::string why;
        auto source = existingNative(archive, why);
        if (!source) return {false, why};
        auto target = platform::toNativePath(folder);
        if (!target) return {false, "The path '" + folder + "' is not a valid file system path."};
        return platform::extractZip(*source, *target, spaceLeftFor(*target));
    };
    return start({folder, parentFolder(archive), util::Notice::ExtractedTo, util::Notice::ExtractFailed, work}, e,
                 std::move(relist));
}

bool extractable(const std::string& archive) { return !archiveEnding(lastElement(archive)).empty(); }

std::string extractableEndingsJson() {
    util::Json out = util::Json::array();
    for (const auto& ending : platform::extractableEndings()) out.push_back(ending);
    return util::dumpJson(out);
}

std::string extractFolderName(const std::string& archive) { return folderNamedAfter(archive); }

std::string archiveConflicts(const std::string& archive, const std::string& destination) {
    auto native = platform::toNativePath(archive);
    if (!extractable(archive) || !native) return "[]";
    auto entries = platform::listArchive(*native);
    if (!entries) return "[]";
    // "Extract here" of anything but one top folder goes into a new folder: nothing is in the way.
    if (destination.empty() && !oneTopFolder(*entries)) return "[]";
    return extractConflicts(*entries, destination.empty() ? parentFolder(archive) : destination);
}

bool archiveNeedsPassword(const std::string& archive) {
    auto native = platform::toNativePath(archive);
    return extractable(archive) && native && platform::needsPassword(*native);
}

namespace {

std::optional<Job> extractJob(const std::string& archive, const std::string& destination,
                              const std::optional<PasteDecisions>& answers, const util::Emitter& e,
                              const std::string& password) {
    if (!answers) return std::nullopt;
    util::tell(e, util::Notice::Extracting);
    auto work = [archive, destination, answers = *answers, password](std::string& chosen,
                                                                     const platform::ArchiveTick& tick) {
        std::string why;
        auto source = existingNative(archive, why);
        if (!source) return platform::ZipOutcome{false, why};
        return extractAsked(*source, archive, destination, {}, answers, password, chosen, tick);
    };
    std::string shown = destination.empty() ? parentFolder(archive) : destination;
    return Job{shown,
               parentFolder(archive),
               util::Notice::ExtractedTo,
               util::Notice::ExtractFailed,
               work,
               [archive] { return fileBytes(archive); },
               util::Notice::ExtractCancelled};
}

}  // namespace

std::thread extractZipAsked(const std::string& archive, const std::string& destination,
                            const std::optional<PasteDecisions>& answers, const util::Emitter& e, Relist relist,
                            const std::string& password) {
    if (!extractable(archive)) {
        util::tell(e, util::Notice::NotAnArchive);
        return {};
    }
    auto job = extractJob(archive, destination, answers, e, password);
    return job ? start(*std::move(job), e, std::move(relist)) : std::thread();
}

std::string startExtractJob(FileJobs& jobs, const std::string& archive, const std::string& destination,
                            const std::optional<PasteDecisions>& answers, const std::string& password,
                            const util::Emitter& e, Relist relist) {
    if (!extractable(archive)) {
        util::tell(e, util::Notice::NotAnArchive);
        return "";
    }
    auto job = extractJob(archive, destination, answers, e, password);
    return job ? startFileJob(jobs, "extract", *std::move(job), e, std::move(relist)) : "";
}

std::string extractPicksAsked(FileJobs& jobs, std::function<platform::Result<platform::NativePath>()> file,
                              const std::string& archive, std::vector<std::string> picks,
                              const std::string& destination, const std::optional<PasteDecisions>& answers,
                              const util::Emitter& e, Relist relist) {
    if (!answers || picks.empty() || destination.empty()) return "";
    util::tell(e, util::Notice::Extracting);
    auto work = [file, archive, picks = std::move(picks), destination, answers = *answers](
                    std::string& chosen, const platform::ArchiveTick& tick) {
        auto source = file();
        if (!source) return platform::ZipOutcome{false, archive + ": not a readable archive"};
        return extractAsked(*source, archive, destination, picks, answers, "", chosen, tick);
    };
    auto total = [file] {
        auto source = file();
        return source ? fileBytes(platform::toWindows(*source)) : 0;
    };
    return startFileJob(jobs, "extract",
                        {destination, destination, util::Notice::CopiedTo, util::Notice::CopyFailed, work, total,
                         util::Notice::CopyCancelled},
                        e, std::move(relist));
}
