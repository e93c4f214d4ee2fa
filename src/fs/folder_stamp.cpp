#include "fs/folder_stamp.h"

#include <chrono>

#include "platform/item_status.h"
#include "platform/paths.h"

namespace {

// The system stamps a folder with the time of its clock tick (a few ms here, more on some
// volumes), so a folder written just now may be written again within the same tick without its
// stamp moving. Such a stamp is not given out: the folder is listed again.
constexpr int64_t kRacyNs = 2'000'000'000;

bool writtenJustNow(int64_t writeNs) {
    auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    return now.count() - writeNs < kRacyNs;
}

}  // namespace

std::string folderStampText(const std::string& folder) {
    auto native = platform::toNativePath(folder);
    if (!native) return "";
    auto st = platform::folderStamp(*native);
    if (!st || !st->id.known || writtenJustNow(st->writeTime)) return "";
    return std::to_string(st->writeTime) + ":" + std::to_string(st->changeTime) + ":" + std::to_string(st->id.volume) +
           ":" + std::to_string(st->id.index) + ":" + std::to_string(st->id.indexHigh);
}
