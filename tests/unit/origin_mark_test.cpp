// Where a file came from stays with it: a finished download carries its URL, and the files
// extracted from a marked archive carry the archive's mark.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/origin_mark.h"
#include "platform/zip_archive.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace {

// The temporary folder's file system may keep no user attributes (tmpfs without them, say).
bool keepsMarks(const TempDir& dir) {
    dir.write("probe", "");
    return static_cast<bool>(platform::putOriginMark(dir.at("probe"), {3, "https://probe.example/", ""}));
}

constexpr const char* kNoUserAttributes = "the temporary folder's file system keeps no user extended attributes";

}  // namespace

TEST(OriginMark, FinishedDownloadsCarryTheirUrl) {
    DownloadFixture f;
    if (!keepsMarks(f.home)) GTEST_SKIP() << kNoUserAttributes;
    std::string segmentedPayload = makePayload(5 << 20), plainPayload = makePayload(20000);
    TestServer segmented(segmentedPayload);
    TestServer plain(plainPayload);
    plain.setPlan([](const TestRequest&) {
        Plan p;
        p.acceptRanges = false;
        p.ignoreRange = true;
        return p;
    });

    // The user name and password in the link are not written down with the file.
    std::string url = segmented.url("/file");
    std::string withLogin = "http://someone:secret@" + url.substr(std::string("http://").size()) + "#part";
    std::string id = f.add(withLogin, "seg.bin");
    ASSERT_TRUE(f.waitCompleted(id));
    auto mark = platform::readOriginMark(f.home.at("dl/seg.bin"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->hostUrl, url);
    EXPECT_EQ(mark->referrerUrl, "");

    id = f.add(plain.url("/file"), "plain.bin");
    ASSERT_TRUE(f.waitCompleted(id));
    mark = platform::readOriginMark(f.home.at("dl/plain.bin"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->hostUrl, plain.url("/file"));
    EXPECT_EQ(f.home.read("dl/plain.bin"), plainPayload);
}

TEST(OriginMark, ExtractedFilesCarryTheArchivesMark) {
    TempDir t;
    if (!keepsMarks(t)) GTEST_SKIP() << kNoUserAttributes;
    t.write("src/top.txt", "top");
    t.write("src/inner/deep.exe", "deep");
    // An entry stored read-only is marked all the same, and stays read-only.
    ASSERT_EQ(::chmod(t.native("src/inner/deep.exe").c_str(), 0444), 0);
    ASSERT_TRUE(platform::writeZip({t.at("src")}, t.at("a.zip")).ok);

    ASSERT_TRUE(platform::extractZip(t.at("a.zip"), t.at("plain"), UINT64_MAX).ok);
    EXPECT_FALSE(platform::readOriginMark(t.at("plain/src/top.txt")));
    EXPECT_FALSE(platform::readOriginMark(t.at("plain/src/inner/deep.exe")));

    ASSERT_TRUE(platform::markDownloaded(t.at("a.zip"), "https://files.example/a.zip", "https://files.example/"));
    ASSERT_TRUE(platform::extractZip(t.at("a.zip"), t.at("marked"), UINT64_MAX).ok);
    for (const char* file : {"marked/src/top.txt", "marked/src/inner/deep.exe"}) {
        auto mark = platform::readOriginMark(t.at(file));
        ASSERT_TRUE(mark) << file;
        EXPECT_EQ(mark->hostUrl, "https://files.example/a.zip") << file;
        EXPECT_EQ(mark->referrerUrl, "https://files.example/") << file;
    }
    EXPECT_EQ(t.read("marked/src/inner/deep.exe"), "deep");
    struct stat st {};
    ASSERT_EQ(::stat(t.native("marked/src/inner/deep.exe").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    // A mark put over another replaces it whole.
    ASSERT_TRUE(platform::putOriginMark(t.at("marked/src/top.txt"), {3, "https://other.example/", ""}));
    auto replaced = platform::readOriginMark(t.at("marked/src/top.txt"));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->hostUrl, "https://other.example/");
    EXPECT_EQ(replaced->referrerUrl, "");
    EXPECT_FALSE(platform::putOriginMark(t.at("missing.txt"), {3, "https://other.example/", ""}));
    EXPECT_FALSE(t.exists("missing.txt"));
}
