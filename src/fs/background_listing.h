#pragma once
// Listing the folder shown again, off the UI thread: a listing of many thousands of entries takes
// a tenth of a second and more, and a paste into the folder shown asks for one every 250 ms
// (every second above 10,000 entries); on the UI thread every other call would wait behind it.
// One thread does the listings one after the other; requests that come while one runs are
// folded: a folder already waiting is not listed twice, and at most two folders wait (one per
// pane of split view), the older giving way. Each ends in "folder_listed"(text of {"folder", "entries": the list as
// directory_listing has it}), which the page applies only while it still shows that folder.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fs/live_folder.h"
#include "settings/config.h"
#include "util/emit.h"
#include "util/mutex.h"

struct BackgroundListing {
    util::Mutex mu;
    util::CondVar wake;
    std::vector<std::string> wanted GUARDED_BY(mu);  // the folders to list next, in turn
    bool ending GUARDED_BY(mu) = false;
    std::thread thread;  // started by the first request
    ~BackgroundListing();
};

// Lists `folder` (Windows form) on the listing thread and tells `live` its size afterwards.
void requestListing(BackgroundListing& bg, Settings& s, const util::Emitter& e, LiveFolder& live,
                    const std::string& folder);
