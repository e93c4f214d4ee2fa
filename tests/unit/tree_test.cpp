// Whole trees: counting and removing what is below a path never enters a symbolic link (what a
// link points to is neither counted nor deleted), and folder chains are created.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tree.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A tree with files, a folder, and links of every kind, and the target they point to.
void treeWithLinks(const TempDir& t) {
    t.write("target/keep.txt", "keep");
    t.write("target/sub/deep.txt", "deep");
    t.write("tree/a.txt", "abc");
    t.write("tree/sub/b.txt", "bc");
    fs::create_directory_symlink(t.path / "target", t.path / "tree/dirlink");
    fs::create_symlink(t.path / "target/keep.txt", t.path / "tree/sub/filelink");
    fs::create_symlink(t.path / "nowhere", t.path / "tree/dangling");
    fs::create_directory_symlink(t.path / "tree", t.path / "tree/sub/loop");
}

bool targetIntact(const TempDir& t) { return t.read("target/keep.txt") == "keep" && t.read("target/sub/deep.txt") == "deep"; }

}  // namespace

TEST(Tree, CountsEachLinkAsOneItemAndNothingBehindIt) {
    TempDir t;
    treeWithLinks(t);
    TreeCount c = countTree(t.at("tree"));
    EXPECT_EQ(c.items, 6u);  // a.txt, b.txt and the four links
    EXPECT_EQ(c.bytes, 5u);
    TreeCount link = countTree(t.at("tree/dirlink"));
    EXPECT_EQ(link.items, 1u);
    EXPECT_EQ(link.bytes, 0u);
    EXPECT_EQ(countTree(t.at("tree/a.txt")).bytes, 3u);
    EXPECT_EQ(countTree(t.at("missing")).items, 0u);
}

TEST(Tree, RemovesTheTreeAndLinksAsThemselvesLeavingTheirTargets) {
    TempDir t;
    treeWithLinks(t);
    int told = 0;
    ASSERT_TRUE(removeTree(t.at("tree"), {{}, [&] { ++told; }}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / "tree")));
    EXPECT_EQ(told, 6);
    EXPECT_TRUE(targetIntact(t));

    // A link given itself goes alone; nothing there is success.
    fs::create_directory_symlink(t.path / "target", t.path / "link");
    ASSERT_TRUE(removeTree(t.at("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / "link")));
    EXPECT_TRUE(targetIntact(t));
    EXPECT_TRUE(removeTree(t.at("link")));
}

TEST(Tree, RemovalStopsBetweenEntriesWhenAsked) {
    TempDir t;
    for (int i = 0; i < 20; ++i) t.write("tree/f" + std::to_string(i), "x");
    int removed = 0;
    Status s = removeTree(t.at("tree"), {[&] { return removed >= 5; }, [&] { ++removed; }});
    EXPECT_EQ(s.error(), std::errc::operation_canceled);
    EXPECT_EQ(removed, 5);
    EXPECT_TRUE(t.exists("tree"));
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path / "tree"), fs::directory_iterator()), 15);
}

TEST(Tree, CreatesFolderChainsAndAcceptsOnesThatExist) {
    TempDir t;
    ASSERT_TRUE(createFolders(t.at("a/b/c")));
    EXPECT_TRUE(fs::is_directory(t.path / "a/b/c"));
    EXPECT_TRUE(createFolders(t.at("a/b")));
    t.write("a/file", "x");
    EXPECT_FALSE(createFolders(t.at("a/file")));
    EXPECT_FALSE(createFolders(t.at("a/file/below")));
}
