#include "fs/background_listing.h"

#include <algorithm>

#include "fs/listing.h"

namespace {

constexpr size_t kMostWaiting = 2;

void run(BackgroundListing& bg, Settings& s, const util::Emitter& e, LiveFolder& live) {
    for (;;) {
        std::string folder;
        {
            util::MutexLock lk(bg.mu);
            bg.wake.wait(lk, [&]() REQUIRES(bg.mu) { return bg.ending || !bg.wanted.empty(); });
            if (bg.ending) return;
            folder = std::move(bg.wanted.front());
            bg.wanted.erase(bg.wanted.begin());
        }
        size_t count = 0;
        // One text, {"folder": ..., "entries": [the listing]}, so that the listing travels as
        // directory_listing's does: never escaped into a script.
        std::string text = "{\"folder\":";
        util::appendJsonString(text, folder);
        text += ",\"entries\":";
        text += listingText(s, folder, count);
        text += '}';
        util::emitText(e, util::Signal::FolderListed, std::move(text));
        noteListed(live, folder, count);
    }
}

}  // namespace

BackgroundListing::~BackgroundListing() {
    {
        util::MutexLock lk(mu);
        ending = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void requestListing(BackgroundListing& bg, Settings& s, const util::Emitter& e, LiveFolder& live,
                    const std::string& folder) {
    {
        util::MutexLock lk(bg.mu);
        auto& w = bg.wanted;
        if (std::find(w.begin(), w.end(), folder) == w.end()) {
            if (w.size() == kMostWaiting) w.erase(w.begin());
            w.push_back(folder);
        }
        if (!bg.thread.joinable()) bg.thread = std::thread(run, std::ref(bg), std::ref(s), std::cref(e), std::ref(live));
    }
    bg.wake.notify_one();
}
