// Times the paste and properties operations in process, the way the host runs them for
// "paste_files" and "get_properties".
//   file_ops_bench paste NATIVE_SOURCE NATIVE_DEST_FOLDER   (copies SOURCE into the folder)
//   file_ops_bench properties NATIVE_PATH
#include <chrono>
#include <cstdio>
#include <string>

#include "fs/paste.h"
#include "fs/properties.h"
#include "platform/paths.h"
#include "util/json.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "paste" && argc == 4) || (mode == "properties" && argc == 3))) {
        std::fprintf(stderr, "usage: %s paste SOURCE DEST_FOLDER | properties PATH\n", argv[0]);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    std::string result;
    if (mode == "paste") {
        util::Json list = util::Json::array({platform::toWindows(argv[2])});
        result = std::to_string(pasteFiles(util::dumpJson(list), "copy", platform::toWindows(argv[3]), nullptr));
    } else {
        result = getProperties(platform::toWindows(argv[2]));
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f ms, answer %s\n", mode.c_str(), ms, result.c_str());
    return 0;
}
