#pragma once
// Pastes that would write into their own source: each case in a fresh folder with a file
// "src/f.txt" and a tree "src/X", for a copy and a cut. `paste(source, op, destination)`
// runs the paste under test; it must count 0 and leave "src" exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fs/paste.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"

using SelfPaste = std::function<int64_t(const std::filesystem::path& source, PasteOperation op,
                                        const std::filesystem::path& destination)>;

inline void expectNoPasteIntoItsOwnSource(const SelfPaste& paste) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* source;  // relative to the temp folder
        const char* dest;
        void (*prepare)(const fs::path& root);
    };
    const Case cases[] = {
        {"file onto a link to itself", "src/f.txt", "dst",
         [](const fs::path& r) { fs::create_symlink(r / "src/f.txt", r / "dst/f.txt"); }},
        {"file onto a hard link of itself", "src/f.txt", "dst",
         [](const fs::path& r) { fs::create_hard_link(r / "src/f.txt", r / "dst/f.txt"); }},
        {"folder into itself", "src/X", "src/X", nullptr},
        {"folder into its sub-folder", "src/X", "src/X/sub", nullptr},
        {"folder into a link to its sub-folder", "src/X", "dst/in",
         [](const fs::path& r) { fs::create_directory_symlink(r / "src/X/sub", r / "dst/in"); }},
        {"folder onto a link to itself", "src/X", "dst",
         [](const fs::path& r) { fs::create_directory_symlink(r / "src/X", r / "dst/X"); }},
    };
    for (PasteOperation op : {PasteOperation::Copy, PasteOperation::Cut}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(op == PasteOperation::Cut ? "cut" : "copy") + ": " + c.name);
            TempDir t;
            t.write("src/f.txt", "file");
            t.write("src/X/sub/deep.txt", "deep");
            t.write("src/X/top.txt", "top");
            fs::create_directories(t.path / "dst");
            if (c.prepare) c.prepare(t.path);
            auto before = snapshotTree(t.path / "src");
            EXPECT_EQ(paste(t.path / c.source, op, t.path / c.dest), 0);
            EXPECT_EQ(snapshotTree(t.path / "src"), before);
        }
    }
}
