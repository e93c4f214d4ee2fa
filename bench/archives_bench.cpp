// Times one archive job the way the host runs it for "compress_to_zip", "extract_zip" and, for
// every format, "extract_zip_asked" into a chosen folder (nothing there to ask about).
//   archives_bench compress NATIVE_SOURCE NATIVE_ARCHIVE
//   archives_bench extract NATIVE_ARCHIVE NATIVE_FOLDER
//   archives_bench extract-asked NATIVE_ARCHIVE NATIVE_FOLDER
//   archives_bench compress-FORMAT NATIVE_SOURCE NATIVE_ARCHIVE   ("compress_to_archive", normal level)
//   archives_bench list NATIVE_ARCHIVE INNER_FOLDER   ("list_archive" of the archive's top, then of
//                                                     the folder inside it, "a\b")
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "fs/archive_folders.h"
#include "fs/archives.h"
#include "host/wire_values.h"
#include "platform/paths.h"
#include "platform/program_start.h"
#include "util/json.h"

int main(int argc, char** argv) {
    platform::readTimeZoneOnce();  // as the program does
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool packAs = mode.rfind("compress-", 0) == 0;
    if (argc == 4 && mode == "list") {
        Settings settings;
        const std::string place = platform::toWindows(argv[2]) + "|";
        size_t top = util::parseJson(archiveListingText(settings, place)).size();
        size_t inner = util::parseJson(archiveListingText(settings, place + "\\" + argv[3])).size();
        std::printf("list: %zu entries at the top, %zu in %s\n", top, inner, argv[3]);
        return top == 0;
    }
    if (argc != 4 || (mode != "compress" && mode != "extract" && mode != "extract-asked" && !packAs)) {
        std::fprintf(stderr, "usage: %s compress SOURCE ARCHIVE | extract[-asked] ARCHIVE FOLDER\n", argv[0]);
        return 2;
    }
    std::string last;
    util::Emitter e{[&last](std::string script) { last = std::move(script); }};
    auto start = std::chrono::steady_clock::now();
    std::thread job;
    if (mode == "compress") {
        const std::vector<std::string> list{platform::toWindows(argv[2])};
        job = compressToZip(list, platform::toWindows(argv[3]), e, nullptr);
    } else if (packAs) {
        const std::vector<std::string> list{platform::toWindows(argv[2])};
        job = compressToArchive(list, platform::toWindows(argv[3]), packFormatOf(mode.substr(9)),
                                platform::PackLevel::Normal, e, nullptr);
    } else if (mode == "extract-asked") {
        job = extractZipAsked(platform::toWindows(argv[2]), platform::toWindows(argv[3]), PasteDecisions{}, e, nullptr);
    } else {
        job = extractZip(platform::toWindows(argv[2]), platform::toWindows(argv[3]), e, nullptr);
    }
    if (job.joinable()) job.join();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f ms, last signal %s\n", mode.c_str(), ms, last.c_str());
    return last.find("true") == std::string::npos;
}
