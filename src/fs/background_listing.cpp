#include "fs/background_listing.h"

#include "fs/listing.h"

namespace {

void run(BackgroundListing& bg, Settings& s, const util::Emitter& e, LiveFolder& live) {
    for (;;) {
        std::string folder;
        {
            util::MutexLock lk(bg.mu);
            bg.wake.wait(lk, [&]() REQUIRES(bg.mu) { return bg.ending || bg.wanted; });
            if (bg.ending) return;
            folder = std::move(*bg.wanted);
            bg.wanted.reset();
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
        bg.wanted = folder;
        if (!bg.thread.joinable()) bg.thread = std::thread(run, std::ref(bg), std::ref(s), std::cref(e), std::ref(live));
    }
    bg.wake.notify_one();
}
