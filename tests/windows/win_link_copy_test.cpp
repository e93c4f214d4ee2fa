// How a link is copied on Windows: only a symbolic link is made anew, and only where the system
// made one; otherwise copyLink answers not_supported and the paste copies what the link points to.
#include <gtest/gtest.h>

#include "platform/copy.h"
#include "platform/windows/link_copy.h"
#include "win_temp_dir.h"

using namespace platform;
using platform::win::LinkCopy;

TEST(WinLinkCopy, OnlyASymbolicLinkIsMadeAnewAndOnlyWhereTheSystemMadeOne) {
    EXPECT_EQ(win::linkCopyFor(IO_REPARSE_TAG_SYMLINK), LinkCopy::AsLink);
    for (DWORD tag : {DWORD(IO_REPARSE_TAG_MOUNT_POINT), DWORD(IO_REPARSE_TAG_CLOUD_6),
                      DWORD(IO_REPARSE_TAG_APPEXECLINK), DWORD(0)})
        EXPECT_EQ(win::linkCopyFor(tag), LinkCopy::AsTarget) << std::hex << tag;

    const struct {
        bool created;
        DWORD error;
        bool exists;
        std::errc answer;  // std::errc{} for success
    } cases[] = {
        {true, ERROR_SUCCESS, true, std::errc{}},
        {true, ERROR_SUCCESS, false, std::errc::not_supported},  // answered success, made nothing
        {false, ERROR_PRIVILEGE_NOT_HELD, false, std::errc::not_supported},
        {false, ERROR_INVALID_PARAMETER, false, std::errc::not_supported},  // no unprivileged creation
        {false, ERROR_NOT_SUPPORTED, false, std::errc::not_supported},      // FAT32, exFAT
        {false, ERROR_INVALID_FUNCTION, false, std::errc::not_supported},
        {false, ERROR_DISK_FULL, false, std::errc::no_space_on_device},
        {false, ERROR_ALREADY_EXISTS, false, std::errc::file_exists},
    };
    for (const auto& c : cases) {
        Status s = win::symlinkOutcome(c.created, c.error, c.exists);
        EXPECT_EQ(s.error(), c.answer == std::errc{} ? std::error_code() : std::make_error_code(c.answer))
            << c.created << " " << c.error << " " << c.exists;
    }
}

TEST(WinLinkCopy, AnItemWithoutLinkDataIsCopiedAsWhatItIs) {
    WinTempDir dir;
    dir.write("plain.txt", "x");
    EXPECT_EQ(copyLink(dir.path("plain.txt"), dir.path("copy.txt")).error(), std::errc::not_supported);
    EXPECT_FALSE(dir.exists("copy.txt"));
    EXPECT_EQ(copyLink(dir.path("missing"), dir.path("copy.txt")).error(), std::errc::no_such_file_or_directory);
}
