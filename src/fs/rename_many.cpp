#include "fs/rename_many.h"

#include <set>
#include <utility>

#include "fs/item_names.h"
#include "fs/path_parts.h"
#include "fs/protected_paths.h"
#include "platform/copy.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "util/json.h"
#include "util/unicode.h"
#include "util/notices.h"

namespace {

struct Step {
    platform::NativePath from, parked, to;
    std::string folder;
};

// A name no user item has, beside the item, for while the names change hands.
platform::NativePath parkingName(const platform::NativePath& item, size_t i) {
    return item.parent() / (".oskeli-rename-" + std::to_string(platform::processId()) + "-" + std::to_string(i));
}

// Puts the items back: the first `placedCount` from their new names to their parking names,
// then the first `parkedCount` from there to their old names.
void turnBack(const std::vector<Step>& steps, size_t parkedCount, size_t placedCount) {
    constexpr const char* kAsFarAsItCan = "the renaming already failed; an item that cannot move back keeps its name";
    for (size_t i = 0; i < placedCount; ++i)
        platform::ignoreFailure(platform::renameNoReplace(steps[i].to, steps[i].parked), kAsFarAsItCan);
    for (size_t i = 0; i < parkedCount; ++i)
        platform::ignoreFailure(platform::renameNoReplace(steps[i].parked, steps[i].from), kAsFarAsItCan);
}

}  // namespace

ManyRenameOutcome renameItems(const std::vector<std::string>& paths, const std::vector<std::string>& names,
                              const util::Emitter& e, const Relist& relist) {
    if (paths.empty() || paths.size() != names.size()) return {};
    for (const auto& n : names)
        if (!isValidItemName(n)) return {RenameOutcome::Invalid, n};
    for (const auto& p : paths)
        if (isProtectedFolder(p)) {
            util::tell(e, util::Notice::ProtectedFromRename, {p});
            return {RenameOutcome::Refused, ""};
        }
    std::vector<Step> steps;
    std::set<std::string> sources, targets;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string folder = parentFolder(paths[i]);
        auto from = platform::toNativePath(paths[i]);
        auto to = platform::toNativePath(platform::joinPath(folder, names[i]));
        if (!from || !to || !platform::itemExists(*from, platform::FollowLinks::No)) return {};
        sources.insert(util::foldCaseSimple(from->text()));
        // Windows names differ only when they differ in more than case.
        if (!targets.insert(util::foldCaseSimple(to->text())).second) return {RenameOutcome::Taken, names[i]};
        steps.push_back({*from, parkingName(*from, i), *to, folder});
    }
    for (size_t i = 0; i < steps.size(); ++i)
        if (!sources.count(util::foldCaseSimple(steps[i].to.text())) &&
            platform::itemExists(steps[i].to, platform::FollowLinks::No))
            return {RenameOutcome::Taken, names[i]};
    // Every item steps aside first, so that names may pass between them.
    for (size_t i = 0; i < steps.size(); ++i)
        if (!platform::renameNoReplace(steps[i].from, steps[i].parked)) {
            turnBack(steps, i, 0);
            return {};
        }
    for (size_t i = 0; i < steps.size(); ++i) {
        const platform::Status placed = platform::renameNoReplace(steps[i].parked, steps[i].to);
        if (!placed) {
            turnBack(steps, steps.size(), i);
            const bool taken = placed.error() == std::errc::file_exists || placed.error() == std::errc::directory_not_empty;
            return {taken ? RenameOutcome::Taken : RenameOutcome::Failed, taken ? names[i] : ""};
        }
    }
    std::set<std::string> shown;
    for (const auto& s : steps)
        if (shown.insert(s.folder).second) relist(s.folder);
    return {RenameOutcome::Renamed, ""};
}

std::string manyRenameText(const ManyRenameOutcome& outcome) {
    std::string out;
    util::JsonWriter(out).beginObject().member("outcome", renameOutcomeText(outcome.outcome)).member("name", outcome.name).endObject();
    return out;
}
