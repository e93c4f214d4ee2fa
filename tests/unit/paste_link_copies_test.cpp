// Where the system cannot make a link (Windows for a user without the privilege, a junction; a
// file system without links), a paste copies what each link points to: a file link as the file,
// a folder link as a folder holding a copy; a loop is not followed again and a link never fails
// the paste.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs/paste.h"
#include "support/path_lists.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

bool hasStagingEntry(const fs::path& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().starts_with(".oskeli-paste-")) return true;
    return false;
}

}  // namespace

TEST(PasteLinkCopies, ALinkThatCannotBeMadeIsCopiedAsWhatItPointsTo) {
    for (std::errc refusal : {std::errc::not_supported, std::errc::operation_not_permitted}) {
        SCOPED_TRACE(std::make_error_code(refusal).message());
        TempDir t;
        t.write("target.txt", "target");
        t.write("targetdir/in.txt", "in");
        t.write("targetdir/sub/x.txt", "x");
        t.write("src/a.txt", "a");
        t.write("dest/other.txt", "other");
        fs::create_symlink("../target.txt", t.path / "src/filelink");
        fs::create_directory_symlink("../targetdir", t.path / "src/dirlink");
        fs::create_symlink("nowhere", t.path / "src/dangling");
        fs::create_directory_symlink(".", t.path / "src/loop");             // back to the folder being copied
        fs::create_directory_symlink(t.path / "dest", t.path / "src/back");  // into the copy's own destination

        PasteHooks hooks;
        int asked = 0;
        hooks.copyLink = [&](const platform::NativePath&, const platform::NativePath&) {
            ++asked;
            return platform::Status(refusal);
        };
        ASSERT_EQ(pasteResolvedItem(win(t.path / "src"), false, win(t.path / "dest"), {}, hooks), PasteOutcome::Pasted);
        EXPECT_EQ(asked, 5);
        const fs::path out = t.path / "dest/src";
        EXPECT_EQ(t.read("dest/src/a.txt"), "a");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "filelink")));
        EXPECT_EQ(t.read("dest/src/filelink"), "target");
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / "dirlink")));
        EXPECT_EQ(t.read("dest/src/dirlink/in.txt"), "in");
        EXPECT_EQ(t.read("dest/src/dirlink/sub/x.txt"), "x");
        EXPECT_FALSE(fs::exists(fs::symlink_status(out / "dangling")));
        // The loop leads to the folder being copied: it is not taken again. The link into the
        // destination copies what was there, never the copy in the making.
        EXPECT_FALSE(fs::exists(fs::symlink_status(out / "loop")));
        EXPECT_EQ(t.read("dest/src/back/other.txt"), "other");
        EXPECT_FALSE(hasStagingEntry(t.path / "dest"));
        // The source keeps its links.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(t.path / "src/dirlink")));
        EXPECT_EQ(t.read("target.txt"), "target");
    }
}

TEST(PasteLinkCopies, AnyOtherFailureOfALinkStillFailsTheItemAndLeavesNothing) {
    TempDir t;
    t.write("src/a.txt", "a");
    fs::create_directories(t.path / "dest");
    fs::create_symlink("a.txt", t.path / "src/link");
    PasteHooks hooks;
    hooks.copyLink = [](const platform::NativePath&, const platform::NativePath&) {
        return platform::Status(std::errc::no_space_on_device);
    };
    EXPECT_EQ(pasteResolvedItem(win(t.path / "src"), false, win(t.path / "dest"), {}, hooks), PasteOutcome::Failed);
    EXPECT_TRUE(fs::is_empty(t.path / "dest"));
}
