#pragma once
// The one application record, created at start and kept until the process ends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "downloads/download.h"
#include "fs/background_listing.h"
#include "fs/live_folder.h"
#include "fs/file_jobs.h"
#include "fs/contents_search.h"
#include "fs/index_service.h"
#include "fs/search.h"
#include "host/web_host.h"
#include "host/window_launches.h"
#include "platform/handoff_channel.h"
#include "media/picture_thumbnails.h"
#include "media/thumbnail_cache.h"
#include "media/thumbnail_runs.h"
#include "settings/config.h"
#include "util/emit.h"

struct App {
    std::unique_ptr<WebHost> w;  // absent until the window exists
    std::atomic<WebHost*> live{nullptr};  // w, published for emit on other threads
    uintptr_t hwnd = 0;
    Settings settings;  // cfg, cfgMu, frequent, freqMu
    Downloads dl;       // downloads, dlMu, history
    std::unique_ptr<platform::HandoffListener> browserLink;  // downloads from the browsers (browser_handoff.h)
    SearchState search; // searchGen, searchMu
    int videoPort = 0;
    util::Emitter signals;  // emit() sink: queues signal scripts onto the UI thread
    std::vector<platform::NativePath> tempFiles;  // removed at exit
    WindowLaunches windows;  // second windows still waiting for their page
    platform::NativePath windowMark;  // this window's mark from the window that started it, until its page comes
    std::string startNotice;  // a toast for the first page (what start-up recovered), then ""
    LiveFolder liveFolder;  // the folder the page shows, watched; ends before the members above
    LiveFolder otherFolder;     // the folder split view's other pane shows, watched as well
    BackgroundListing relists;  // listings of the folder shown again; ends before the live folder
    // Video thumbnails made off the UI thread, delivered as "video_thumbnail_ready".
    media::ThumbnailRuns thumbnails{[this](int64_t ticket, const std::string& url) {
        util::emit(signals, util::Signal::VideoThumbnailReady, ticket, url);
    }};
    // Thumbnails of pictures, made by a pool of workers and delivered as "thumbnail_ready".
    media::PictureThumbnails pictures{media::thumbnailDataUrl,
                                      [this](const std::string& path, const std::string& url) {
                                          util::emit(signals, util::Signal::ThumbnailReady, path, url);
                                      },
                                      media::thumbnailWorkers()};
    NameIndexService index;  // every name of the home folder and the drives, for "Everywhere"
    ContentsState contents;  // the search inside files
    FileJobs fileJobs;  // last: its threads use the members above until it is gone
};

// Wires app.signals to the web host: scripts are dispatched to the UI thread and evaluated there.
void connectSignals(App& app);
