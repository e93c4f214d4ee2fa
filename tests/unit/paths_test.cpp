#include <gtest/gtest.h>

#include "platform/paths.h"

using namespace platform;

namespace {
// The native text of a page path, "" for none.
std::string nativeOf(std::string_view page) {
    auto native = toNativePath(page);
    return native ? native->text() : std::string();
}
}  // namespace

TEST(Paths, Clean) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"C:\\a\\b", "C:\\a\\b"},
        {"c:/a//b/", "c:\\a\\b"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\..\\..", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:", "C:"},
        {"\\tmp\\x", "\\tmp\\x"},
        {"/srv/www/", "\\srv\\www"},
        {"a\\..\\..\\b", "..\\b"},
        {"", ""},
        // A share's root is the top of a network path: ".." stops there, and it has no final "\".
        {"\\\\srv\\share\\a\\b", "\\\\srv\\share\\a\\b"},
        {"//srv/share/a/", "\\\\srv\\share\\a"},
        {"\\\\srv\\share\\a\\..\\..\\..\\b", "\\\\srv\\share\\b"},
        {"\\\\srv\\share\\..", "\\\\srv\\share"},
        {"\\\\srv\\share\\", "\\\\srv\\share"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.out) << c.in;
    EXPECT_EQ(joinPath("\\\\srv\\share", "a.txt"), "\\\\srv\\share\\a.txt");
    EXPECT_EQ(joinPath("\\\\srv\\share", "..\\x"), "\\\\srv\\share\\x");
}

TEST(Paths, ShareRoots) {
    struct Case {
        const char* path;
        size_t root;
    } cases[] = {
        {"\\\\srv\\share", 11}, {"\\\\srv\\share\\a", 11}, {"//srv/share/", 11}, {"\\\\srv", 0},
        {"\\\\srv\\", 0},        {"\\\\\\share", 0},         {"C:\\a", 0},        {"\\a", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(uncRootLength(c.path), c.root) << c.path;
}

TEST(Paths, Join) {
    EXPECT_EQ(joinPath("C:\\Users\\me", "Downloads"), "C:\\Users\\me\\Downloads");
    EXPECT_EQ(joinPath("C:\\", "a.txt"), "C:\\a.txt");
    EXPECT_EQ(joinPath("C:\\a\\", "\\b"), "C:\\a\\b");
    EXPECT_EQ(joinPath("", "x.json"), "x.json");
}

TEST(Paths, ToNative) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"C:\\", "/"},
        {"c:\\tmp\\a.txt", "/tmp/a.txt"},
        {"C:/tmp/../etc", "/etc"},
        {"\\tmp", "/tmp"},
        {"/srv", "/srv"},
        {"C:", "/"},
        {"C:\\a\\..", "/"},
        {"\\\\server\\share", ""},  // no share is mapped onto this system
        {"\\\\server\\share\\a", ""},
        {"\\\\?\\UNC\\server\\share\\a", ""},
        {"Z:\\nowhere", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(nativeOf(c.in), c.out) << c.in;
}

// A relative path would name something below wherever the process runs: it maps to nothing.
TEST(Paths, RelativePathsMapToNothing) {
    for (const char* rel : {".", "..", "a", "a.txt", "a\\b", "a/b", ".\\a", "..\\x", "C:a", "c:a\\b", "C:..\\x"})
        EXPECT_EQ(nativeOf(rel), "") << rel;
}

TEST(Paths, ToWindows) {
    EXPECT_EQ(toWindows("/"), "C:\\");
    EXPECT_EQ(toWindows("/home/me/a b.txt"), "C:\\home\\me\\a b.txt");
    EXPECT_EQ(toWindows("/home/me/"), "C:\\home\\me");
    EXPECT_EQ(nativeOf(toWindows("/usr/share")), "/usr/share");
}

TEST(Paths, DrivesStartWithC) {
    auto d = drives();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].letter, 'C');
    EXPECT_EQ(d[0].nativeRoot.text(), "/");
    for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i].letter, 'C' + static_cast<char>(i));
}

TEST(Paths, BackslashNames) {
    EXPECT_TRUE(representableName("a.txt"));
    EXPECT_FALSE(representableName("a\\b"));
}

TEST(Paths, NativePathsComeOnlyFromMappablePagePaths) {
    using namespace std::string_literals;
    struct Case {
        std::string page;
        const char* native;  // nullptr: no native form
    } cases[] = {
        {"C:\\tmp\\a.txt", "/tmp/a.txt"},
        {"c:/tmp/../etc", "/etc"},
        {"C:\\", "/"},
        {"a\\b", nullptr},
        {"\\\\server\\share", nullptr},
        {"", nullptr},
        {"C:\\tmp\\a\0b"s, nullptr},  // a NUL would cut the name short in a system call
    };
    for (const auto& c : cases) {
        auto native = toNativePath(c.page);
        if (!c.native) {
            EXPECT_FALSE(native) << c.page;
            continue;
        }
        ASSERT_TRUE(native) << c.page;
        EXPECT_EQ(native->text(), c.native);
        EXPECT_EQ(toNativePath(toWindows(*native)), native) << c.page;
    }
}

TEST(Paths, NativePathJoinsParentsAndNames) {
    const NativePath tmp = *toNativePath("C:\\tmp");
    EXPECT_EQ((tmp / "a.txt").text(), "/tmp/a.txt");
    EXPECT_EQ((tmp / "a.txt").name(), "a.txt");
    EXPECT_EQ((tmp / "a.txt").parent(), tmp);
    const NativePath root = *toNativePath("C:\\");
    EXPECT_EQ((root / "etc").text(), "/etc");
    EXPECT_EQ(tmp.parent(), root);
    EXPECT_EQ(root.parent(), root);  // the root is its own parent: walks upwards end there
    EXPECT_TRUE(NativePath().empty());
}
