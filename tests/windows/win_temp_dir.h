#pragma once
// A fresh folder in the user's temporary folder for one test, removed afterwards; native paths
// of its entries.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/env.h"
#include "platform/fs_path.h"
#include "platform/native_path.h"
#include "platform/paths.h"
#include "platform/random.h"

struct WinTempDir {
    std::string root = platform::joinNative(platform::tempDir().text(), "oskeli-test-" + platform::randomHex(6));
    WinTempDir() { std::filesystem::create_directories(platform::fsPath(root)); }
    ~WinTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(platform::fsPath(root), ec);
    }
    std::string native(const std::string& rel = "") const { return rel.empty() ? root : platform::joinNative(root, rel); }
    platform::NativePath path(const std::string& rel = "") const { return platform::NativePath::fromSystem(native(rel)); }
    void write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(platform::fsPath(native(rel)), std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(platform::fsPath(native(rel)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(platform::fsPath(native(rel))); }
    void mkdir(const std::string& rel) const { std::filesystem::create_directories(platform::fsPath(native(rel))); }
};
