// Where a trash entry may go back to: what a ".trashinfo" of a trash on a shared volume may name.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/trash_origin.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(TrashOrigin, AnEntryNamesOnlyAPlaceBelowItsTrashesFolder) {
    struct Case {
        const char* path;
        bool home;             // the home trash, where absolute paths are the rule
        const char* expected;  // nullptr: an unknown location
    };
    const Case cases[] = {
        {"docs/report.txt", false, "/media/usb/docs/report.txt"},
        {"caf%C3%A9%20menu.txt", false, "/media/usb/caf\xc3\xa9 menu.txt"},
        {"./a/./b.txt", false, "/media/usb/a/b.txt"},
        {"../../x", false, nullptr},
        {"/x", false, nullptr},
        {"/home/me/.config/autostart/x.desktop", false, nullptr},
        {"a/../../x", false, nullptr},
        {"a/../b", false, nullptr},  // stays inside, but ".." is never taken
        {"%2e%2e/x", false, nullptr},
        {"%2E%2E%2F%2E%2E%2Fx", false, nullptr},
        {"a%2F..%2F..%2Fx", false, nullptr},
        {"%00x", false, nullptr},
        {"bad%zzescape", false, nullptr},
        {"", false, nullptr},
        {".", false, nullptr},
        {"a/..", false, nullptr},
        {"/home/me/notes.txt", true, "/home/me/notes.txt"},
        {"/home/me/../other/x", true, nullptr},
        {"/", true, nullptr},
        {"rel/x", true, "/media/usb/rel/x"},  // relative to the folder holding the home trash
        {"../x", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto got = platform::trashOrigin(c.path, "/media/usb", c.home);
        if (c.expected) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, c.expected);
        } else {
            EXPECT_FALSE(got) << *got;
        }
    }
}

TEST(TrashOrigin, ARestoredItemStaysOnTheVolumeThroughLinks) {
    TempDir vol, outside;
    fs::create_directories(vol.path / "real/sub");
    fs::create_directory_symlink(outside.path, vol.path / "escape");
    fs::create_directory_symlink(vol.path / "real", vol.path / "inner-link");
    const std::string top = vol.path.string();
    EXPECT_TRUE(platform::staysInside(top + "/x.txt", top));
    EXPECT_TRUE(platform::staysInside(top + "/real/sub/x.txt", top));
    EXPECT_TRUE(platform::staysInside(top + "/new/folders/x.txt", top));  // made on the way
    EXPECT_TRUE(platform::staysInside(top + "/inner-link/x.txt", top));
    EXPECT_FALSE(platform::staysInside(top + "/escape/x.txt", top));
    EXPECT_FALSE(platform::staysInside(top + "/escape/new/x.txt", top));
    EXPECT_FALSE(platform::staysInside(top + "/../x.txt", top));
    EXPECT_FALSE(platform::staysInside(outside.native("x.txt"), top));
}
