// Each descriptor is closed by its one owner, exactly once: never while another owner still uses
// it, and never a second time (which could close a descriptor the system has handed out again).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "platform/file_handle.h"
#include "platform/file_io.h"
#include "support/temp_dir.h"

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace

TEST(FileHandle, OnlyTheLastOwnerCloses) {
    const int fd = openNull();
    ASSERT_GE(fd, 0);
    {
        platform::FileHandle owner;
        {
            platform::FileHandle first(fd);
            platform::FileHandle second = std::move(first);
            EXPECT_FALSE(first);
            owner = std::move(second);
        }  // both moved-from owners are gone
        EXPECT_TRUE(isOpen(fd));
        EXPECT_EQ(owner.fd(), fd);
        platform::FileHandle empty, failedOpen(-1);
        EXPECT_FALSE(failedOpen);
        empty.reset();
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));
}

TEST(FileHandle, AssigningResettingAndReleasing) {
    platform::FileHandle f(openNull());
    const int old = f.fd();
    f = platform::FileHandle(openNull());
    EXPECT_FALSE(isOpen(old));
    const int replaced = f.fd();
    f.reset();
    EXPECT_FALSE(f);
    EXPECT_FALSE(isOpen(replaced));

    platform::FileHandle kept(openNull());
    const int fd = kept.fd();
    platform::FileHandle taker(kept.release());
    EXPECT_FALSE(kept);
    EXPECT_TRUE(isOpen(fd));
    taker.reset();
    EXPECT_FALSE(isOpen(fd));
}

// Opens that are refused after the descriptor was made (a folder, a pipe) leave none behind.
TEST(FileHandle, RefusedOpensLeaveNoDescriptor) {
    TempDir t;
    t.write("a.txt", "x");
    std::filesystem::create_directory(t.entry("folder"));
    ASSERT_EQ(::mkfifo(t.native("pipe").c_str(), 0600), 0);
    const size_t before = openDescriptors();
    constexpr int kTries = 500;
    for (int i = 0; i < kTries; ++i) {
        ASSERT_EQ(platform::openRegularForRead(t.at("folder")).error(), std::errc::is_a_directory);
        ASSERT_EQ(platform::createEmpty(t.at("pipe")).error(), std::errc::invalid_argument);
        ASSERT_TRUE(platform::openRegularForRead(t.at("a.txt")));
    }
    // Other threads of the test program may hold a few meanwhile; a leak would hold them all.
    EXPECT_LT(openDescriptors(), before + kTries / 10);
}
