// A segmented download's target gets its full length before any byte arrives: on Linux that
// length takes no room until the bytes are written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/file_io.h"
#include "support/temp_dir.h"

TEST(SparseTarget, LengthTakesNoRoomUntilWritten) {
    TempDir dir;
    dir.write("target.bin", "an older download");
    constexpr int64_t kLength = 256LL << 20;
    auto f = platform::createSparse(dir.at("target.bin"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(platform::setFileLength(*f, kLength));
    ASSERT_TRUE(platform::writeAt(*f, "far", 3, kLength - 3));
    f->reset();
    struct stat st {};
    ASSERT_EQ(::stat(dir.native("target.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kLength);
    EXPECT_LT(static_cast<int64_t>(st.st_blocks) * 512, 1LL << 20) << "the length was allocated";
    EXPECT_EQ(platform::readFileHead(dir.at("target.bin"), 5).valueOr("?"), std::string(5, '\0'));
}
