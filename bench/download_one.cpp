// Downloads one URL with the program's engine, as "start_external_download_fast" would, and waits
// for the end. Usage: download_one URL FOLDER NAME [SAVE_MS SAVE_BYTES [LIMIT]]. Prints the final
// status; exit 0 when completed. SAVE_MS and SAVE_BYTES replace the resume file's save schedule (to
// measure what the saves cost); LIMIT is a speed limit for all downloads, bytes per second.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "downloads/download.h"
#include "downloads/jobs.h"
#include "platform/paths.h"
#include "util/emit.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s URL FOLDER NAME [SAVE_MS SAVE_BYTES [LIMIT]]\n", argv[0]);
        return 2;
    }
    static Downloads dl;  // never destroyed: the process ends when the job does
    if (argc == 7) dl.limit.set(std::stoll(argv[6]));
    if (argc >= 6) {
        dl.tuning.saveInterval = std::chrono::milliseconds(std::stoll(argv[4]));
        dl.tuning.saveBytes = std::stoll(argv[5]);
    }
    std::string status;
    util::Emitter quiet;
    startExternalDownloadFast(dl, quiet, argv[1], argv[3], platform::toWindows(argv[2]));
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard lk(dl.dlMu);
        if (!dl.history.empty()) {
            status = statusText(JobStatus::completed);
            break;
        }
        if (dl.downloads.empty()) return 1;
        const Download& d = *dl.downloads.begin()->second;
        if (d.Status == JobStatus::failed || d.Status == JobStatus::cancelled) {
            status = statusText(d.Status);
            break;
        }
    }
    std::printf("%s\n", status.c_str());
    std::fflush(stdout);
    std::_Exit(status == statusText(JobStatus::completed) ? 0 : 1);
}
