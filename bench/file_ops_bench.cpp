// Times the paste and properties operations in process, the way the host runs them for
// "paste_files", "start_paste_job" (progress signals on, at the host's rate) and "get_properties".
//   file_ops_bench paste NATIVE_SOURCE NATIVE_DEST_FOLDER   (copies SOURCE into the folder)
//   file_ops_bench paste-job NATIVE_SOURCE NATIVE_DEST_FOLDER
//   file_ops_bench properties NATIVE_PATH
//   file_ops_bench paste-each NATIVE_FOLDER NATIVE_DEST_FOLDER   (every entry of FOLDER selected)
//   file_ops_bench delete-each NATIVE_FOLDER                       (every entry, permanently)
#include <chrono>
#include <filesystem>
#include <vector>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "fs/delete.h"
#include "fs/file_jobs.h"
#include "fs/paste.h"
#include "fs/properties.h"
#include "platform/paths.h"
#include "util/json.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool twoPaths = mode == "paste" || mode == "paste-job" || mode == "paste-each";
    if (!((twoPaths && argc == 4) || ((mode == "properties" || mode == "delete-each") && argc == 3))) {
        std::fprintf(stderr, "usage: %s paste|paste-job|paste-each SOURCE DEST_FOLDER | properties|delete-each PATH\n",
                     argv[0]);
        return 2;
    }
    // A selection of every entry of a folder, in the page's form, made before the clock starts.
    std::vector<std::string> selection;
    if (mode == "paste-each" || mode == "delete-each")
        for (const auto& e : std::filesystem::directory_iterator(argv[2]))
            selection.push_back(platform::toWindows(e.path().string()));
    auto start = std::chrono::steady_clock::now();
    std::string result;
    if (mode == "paste-each") {
        result = std::to_string(pasteFiles(selection, PasteOperation::Copy, platform::toWindows(argv[3]), nullptr));
    } else if (mode == "delete-each") {
        util::Emitter quiet{[](std::string) {}};
        result = std::to_string(deletePaths(selection, true, quiet, [](const std::string&) {}, nullptr));
    } else if (mode == "paste") {
        const std::vector<std::string> list{platform::toWindows(argv[2])};
        result = std::to_string(pasteFiles(list, PasteOperation::Copy, platform::toWindows(argv[3]), nullptr));
    } else if (mode == "paste-job") {
        std::mutex mu;
        std::condition_variable cv;
        int progress = 0;
        bool done = false;
        util::Emitter e{[&](std::string script) {
            std::lock_guard lk(mu);
            if (script.find("\"file_job_done\"") != std::string::npos) done = true;
            else ++progress;
            cv.notify_all();
        }};
        FileJobs jobs;
        const std::vector<std::string> list{platform::toWindows(argv[2])};
        startPasteJob(jobs, e, list, PasteOperation::Copy, platform::toWindows(argv[3]), {});
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return done; });
        result = std::to_string(progress) + " progress signals";
    } else {
        result = getProperties(platform::toWindows(argv[2]));
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f ms, answer %s\n", mode.c_str(), ms, result.c_str());
    return 0;
}
