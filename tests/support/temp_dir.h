#pragma once
// A real temporary folder for a test, removed afterwards; optionally the user's profile folder.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/native_path.h"
#include "platform/fs_path.h"
#include "platform/random.h"
#include "support/scoped_env.h"

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // A name nobody holds yet: create_directory reports whether it made the folder.
        do path = std::filesystem::temp_directory_path() / ("oskeli-test-" + platform::randomHex(6));
        while (!std::filesystem::create_directory(path));
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    // In the system's own separators ("a/b" becomes "a\b" on Windows), as a listing gives them.
    std::string native(const std::string& rel = "") const {
        return platform::utf8Of(rel.empty() ? path : entry(rel).make_preferred());
    }
    // The same path as the platform functions take it.
    platform::NativePath at(const std::string& rel = "") const { return platform::NativePath::fromSystem(native(rel)); }
    // Entries below the folder, named in UTF-8 (a narrow name would be read in the ANSI code
    // page on Windows).
    std::filesystem::path entry(const std::string& rel) const { return path / platform::fsPath(rel); }
    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(entry(rel).parent_path());
        std::ofstream(entry(rel), std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(entry(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(entry(rel)); }
};

// Makes a fresh temporary folder the profile folder (USERPROFILE) for the test's lifetime.
struct TempHome : TempDir {
    ScopedEnv profile{"USERPROFILE", platform::utf8Of(path).c_str()};
};
