#pragma once
// Everything below a folder (names, kinds, contents, link targets) in one comparable value, for
// checking that an operation left a tree exactly as it was.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

inline std::map<std::string, std::string> snapshotTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const auto& p = it->path();
        std::string rel = fs::relative(p, root).string();
        struct stat st;
        ::lstat(p.c_str(), &st);
        if (S_ISLNK(st.st_mode)) out[rel] = "link:" + fs::read_symlink(p).string();
        else if (S_ISDIR(st.st_mode)) out[rel] = "dir";
        else {
            std::ifstream in(p, std::ios::binary);
            out[rel] = "file:" + std::to_string(st.st_ino) + ":" + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}
