// The Windows path mapping: page paths are already Windows paths, so the mapping checks them,
// and native path texts split and join with "\".
#include <gtest/gtest.h>

#include "platform/paths.h"

using namespace platform;

namespace {

// The native text of a page path, "" for one without a native form.
std::string nativeText(std::string_view page) { return toNativePath(page).value_or(NativePath()).text(); }

}  // namespace

TEST(WinPaths, ToNative) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"C:\\Users\\me", "C:\\Users\\me"},
        {"c:/Users//me/", "C:\\Users\\me"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:", "C:\\"},
        {"C:\\", "C:\\"},
        {"\\tmp\\x", "C:\\tmp\\x"},
        {"/srv/www", "C:\\srv\\www"},
        {"C:a", ""},
        {"a\\b", ""},
        {".", ""},
        {"", ""},
        // Network paths, also in their long form; a server alone and device paths are refused.
        {"\\\\server\\share\\a", "\\\\server\\share\\a"},
        {"//server/share", "\\\\server\\share"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"\\\\server\\share\\a\\..\\..\\..\\b", "\\\\server\\share\\b"},
        {"\\\\?\\UNC\\server\\share\\a", "\\\\server\\share\\a"},
        {"\\\\?\\unc\\server\\share", "\\\\server\\share"},
        {"\\\\?\\C:\\Users", ""},
        {"\\\\server", ""},
        {"\\\\server\\", ""},
        {"\\\\?\\UNC\\server", ""},
        {"\\\\.\\PhysicalDrive0", ""},
        {"\\\\.\\C:\\x", ""},
        {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\x", ""},
        {"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\x", ""},
        {"\\\\", ""},
        {"C:\\Users\\J\xc3\xbcrgen", "C:\\Users\\J\xc3\xbcrgen"},
        {"C:\\a\\\xff\xfe.txt", ""},      // no UTF-8
        {"C:\\a\\\xed\xa0\x80.txt", ""},  // a surrogate written as UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(nativeText(c.in), c.out) << c.in;
}

TEST(WinPaths, UnknownDriveHasNoNativeForm) {
    char missing = 0;
    for (char l = 'Z'; l > 'C' && !missing; --l) {
        bool present = false;
        for (const auto& d : drives()) present |= d.letter == l;
        if (!present) missing = l;
    }
    ASSERT_NE(missing, 0);
    EXPECT_EQ(nativeText(std::string(1, missing) + ":\\a"), "");
}

TEST(WinPaths, DrivesStartWithC) {
    auto all = drives();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].letter, 'C');
    EXPECT_EQ(all[0].nativeRoot.text(), "C:\\");
}

TEST(WinPaths, ToWindows) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"C:\\Users\\me", "C:\\Users\\me"},
        {"c:\\a\\", "C:\\a"},
        {"C:", "C:\\"},
        {"\\\\?\\C:\\long\\path", "C:\\long\\path"},
        {"\\\\?\\UNC\\server\\share\\a", "\\\\server\\share\\a"},
        {"\\\\server\\share\\a\\", "\\\\server\\share\\a"},
    };
    for (const auto& c : cases) EXPECT_EQ(toWindows(std::string_view(c.in)), c.out) << c.in;
}

TEST(WinPaths, NativeTexts) {
    EXPECT_EQ(joinNative("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(joinNative("C:\\", "b"), "C:\\b");
    EXPECT_EQ(joinNative("C:\\a\\", "b"), "C:\\a\\b");
    struct Case {
        const char *path, *parent, *name;
    } cases[] = {
        {"C:\\a\\b", "C:\\a", "b"},
        {"C:\\a\\b\\", "C:\\a", "b"},
        {"C:\\a", "C:\\", "a"},
        {"C:\\", "C:\\", ""},
        {"C:/a/b", "C:/a", "b"},
        {"a", ".", "a"},
        {"\\\\server\\share\\x", "\\\\server\\share", "x"},
        {"\\\\server\\share", "\\\\server\\share", ""},  // a share's root is its own parent
        {"\\\\server\\share\\", "\\\\server\\share", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nativeParentOf(c.path), c.parent) << c.path;
        EXPECT_EQ(nativeNameOf(c.path), c.name) << c.path;
    }
    EXPECT_TRUE(isAbsoluteNative("C:\\a"));
    EXPECT_TRUE(isAbsoluteNative("\\\\server\\share"));
    EXPECT_FALSE(isAbsoluteNative("C:a"));
    EXPECT_FALSE(isAbsoluteNative("a\\b"));
    EXPECT_FALSE(isAbsoluteNative("\\a"));
}

TEST(WinPaths, NativePathFromPagePath) {
    auto p = toNativePath("c:/Users/me");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text(), "C:\\Users\\me");
    EXPECT_EQ(p->parent().text(), "C:\\Users");
    EXPECT_EQ((*p / "x.txt").text(), "C:\\Users\\me\\x.txt");
    EXPECT_FALSE(toNativePath(std::string_view("C:\\a\0b", 6)));
    EXPECT_EQ(toWindows(*p), "C:\\Users\\me");
}
