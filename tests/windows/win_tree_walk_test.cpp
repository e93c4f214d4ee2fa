// The tree walk's decisions on Windows over a listing it is given: which entries it enters, which
// call removes each, what it counts. Every kind of reparse point is a single entry: nothing below
// one is listed, removed or counted, whatever the listing would show there.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/windows/text_wide.h"
#include "platform/windows/tree_system.h"

using namespace platform;
using platform::win::RemoveCall;

namespace {

constexpr DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;

WIN32_FIND_DATAW entry(const std::string& name, DWORD attributes, DWORD tag = 0, DWORD size = 0) {
    WIN32_FIND_DATAW d{};
    std::wstring w = win::widen(name);
    wcsncpy(d.cFileName, w.c_str(), MAX_PATH - 1);
    d.dwFileAttributes = attributes;
    d.dwReserved0 = tag;
    d.nFileSizeLow = size;
    return d;
}

// A file system as listings: each folder's entries by path, and what the walk did to it.
struct FakeTree {
    std::map<std::string, WIN32_FIND_DATAW> items;              // by full path
    std::map<std::string, std::vector<std::string>> children;   // folder -> full paths
    std::vector<std::string> listed;
    std::vector<std::pair<std::string, RemoveCall>> removed;
    std::set<std::string> refuse;                                // removals that fail

    void add(const std::string& path, DWORD attributes, DWORD tag = 0, DWORD size = 0) {
        const std::string parent = nativeParentOf(path);
        items[path] = entry(nativeNameOf(path), attributes, tag, size);
        children[parent].push_back(path);
    }
    walk::System system() {
        return win::treeSystem(
            [this](const std::string& path) -> Result<WIN32_FIND_DATAW> {
                auto it = items.find(path);
                if (it == items.end()) return std::errc::no_such_file_or_directory;
                return it->second;
            },
            [this](const std::string& folder, const std::function<void(const WIN32_FIND_DATAW&)>& each) {
                listed.push_back(folder);
                for (const auto& p : children[folder]) each(items[p]);
                return std::error_code();
            },
            [this](const std::string& path, RemoveCall call, DWORD) -> Status {
                if (refuse.count(path)) return std::errc::permission_denied;
                removed.emplace_back(path, call);
                return {};
            });
    }
    bool wasRemoved(const std::string& path) const {
        for (const auto& [p, call] : removed)
            if (p == path) return true;
        return false;
    }
};

// A folder holding one of every kind, and below each reparse point what its target holds.
FakeTree everyKind() {
    FakeTree t;
    t.add("C:\\top", kDir);
    t.add("C:\\top\\plain.txt", FILE_ATTRIBUTE_ARCHIVE, 0, 5);
    t.add("C:\\top\\readonly.txt", FILE_ATTRIBUTE_READONLY, 0, 3);
    t.add("C:\\top\\sub", kDir);
    t.add("C:\\top\\sub\\inner.txt", FILE_ATTRIBUTE_ARCHIVE, 0, 7);
    const struct {
        const char* name;
        DWORD attributes, tag, size;
    } reparse[] = {
        {"junction", kDir | kReparse, IO_REPARSE_TAG_MOUNT_POINT, 0},
        {"volume", kDir | kReparse, IO_REPARSE_TAG_MOUNT_POINT, 0},
        {"dirlink", kDir | kReparse, IO_REPARSE_TAG_SYMLINK, 0},
        {"filelink", kReparse, IO_REPARSE_TAG_SYMLINK, 0},
        {"cloudfolder", kDir | kReparse, IO_REPARSE_TAG_CLOUD_6, 0},
        {"cloudfile", FILE_ATTRIBUTE_ARCHIVE | kReparse, IO_REPARSE_TAG_CLOUD, 100},
        {"appexec", kReparse, IO_REPARSE_TAG_APPEXECLINK, 0},
        {"notag", kDir | kReparse, 0, 0},  // what wine lists for a Unix link to a folder
    };
    for (const auto& r : reparse) {
        const std::string p = std::string("C:\\top\\") + r.name;
        t.add(p, r.attributes, r.tag, r.size);
        // What a walk that followed the reparse point would meet.
        t.add(p + "\\victim.txt", FILE_ATTRIBUTE_ARCHIVE, 0, 1000);
        t.add(p + "\\deeper", kDir);
        t.add(p + "\\deeper\\victim2.txt", FILE_ATTRIBUTE_ARCHIVE, 0, 1000);
    }
    return t;
}

}  // namespace

TEST(WinTreeWalk, CountsEveryReparsePointAsOneItemAndNeverListsBelowIt) {
    FakeTree t = everyKind();
    TreeCount c = walk::countTree(t.system(), NativePath::fromSystem("C:\\top"), {});
    // plain, readonly, inner and the eight reparse points; bytes of the files and the cloud file.
    EXPECT_EQ(c.items, 11u);
    EXPECT_EQ(c.bytes, 5u + 3u + 7u + 100u);
    EXPECT_EQ(t.listed, (std::vector<std::string>{"C:\\top", "C:\\top\\sub"}));
}

TEST(WinTreeWalk, RemovesEachReparsePointAsItselfWithTheRightCallAndNothingBelowIt) {
    FakeTree t = everyKind();
    int told = 0;
    ASSERT_TRUE(walk::removeTree(t.system(), NativePath::fromSystem("C:\\top"), {{}, [&] { ++told; }}));
    EXPECT_EQ(t.listed, (std::vector<std::string>{"C:\\top", "C:\\top\\sub"}));
    std::map<std::string, RemoveCall> calls(t.removed.begin(), t.removed.end());
    EXPECT_EQ(calls.size(), t.removed.size()) << "an entry removed twice";
    const std::map<std::string, RemoveCall> expected = {
        {"C:\\top", RemoveCall::RemoveDirectory},          {"C:\\top\\plain.txt", RemoveCall::DeleteFile},
        {"C:\\top\\readonly.txt", RemoveCall::DeleteFile}, {"C:\\top\\sub", RemoveCall::RemoveDirectory},
        {"C:\\top\\sub\\inner.txt", RemoveCall::DeleteFile}, {"C:\\top\\junction", RemoveCall::RemoveDirectory},
        {"C:\\top\\volume", RemoveCall::RemoveDirectory},  {"C:\\top\\dirlink", RemoveCall::RemoveDirectory},
        {"C:\\top\\filelink", RemoveCall::DeleteFile},     {"C:\\top\\cloudfolder", RemoveCall::RemoveDirectory},
        {"C:\\top\\cloudfile", RemoveCall::DeleteFile},    {"C:\\top\\appexec", RemoveCall::DeleteFile},
        {"C:\\top\\notag", RemoveCall::RemoveDirectory},
    };
    EXPECT_EQ(calls, expected);
    // A folder goes after what it held; every entry but a folder is told.
    EXPECT_EQ(t.removed.back().first, "C:\\top");
    EXPECT_EQ(told, 11);
}

TEST(WinTreeWalk, AReparsePointGivenAsTheRootIsRemovedAloneAndMissingIsSuccess) {
    for (DWORD tag : {DWORD(IO_REPARSE_TAG_MOUNT_POINT), DWORD(IO_REPARSE_TAG_SYMLINK), DWORD(0)}) {
        FakeTree t = everyKind();
        const NativePath link = NativePath::fromSystem("C:\\top\\junction");
        t.items["C:\\top\\junction"].dwReserved0 = tag;
        ASSERT_TRUE(walk::removeTree(t.system(), link, {}));
        EXPECT_TRUE(t.listed.empty());
        EXPECT_EQ(t.removed, (std::vector<std::pair<std::string, RemoveCall>>{{link.text(), RemoveCall::RemoveDirectory}}));
        TreeCount c = walk::countTree(t.system(), link, {});
        EXPECT_EQ(c.items, 1u);
        EXPECT_EQ(c.bytes, 0u);
    }
    FakeTree t = everyKind();
    EXPECT_TRUE(walk::removeTree(t.system(), NativePath::fromSystem("C:\\nowhere"), {}));
    EXPECT_TRUE(t.removed.empty());
}

TEST(WinTreeWalk, AnEntryThatStaysKeepsItsFoldersAndTheRestGoes) {
    FakeTree t = everyKind();
    t.refuse.insert("C:\\top\\sub\\inner.txt");
    Status s = walk::removeTree(t.system(), NativePath::fromSystem("C:\\top"), {});
    EXPECT_EQ(s.error(), std::errc::permission_denied);
    EXPECT_FALSE(t.wasRemoved("C:\\top\\sub"));
    EXPECT_FALSE(t.wasRemoved("C:\\top"));
    EXPECT_TRUE(t.wasRemoved("C:\\top\\plain.txt"));
    EXPECT_TRUE(t.wasRemoved("C:\\top\\notag"));
}

TEST(WinTreeWalk, StopsBetweenEntriesWhenAsked) {
    FakeTree t = everyKind();
    int asked = 0;
    Status s = walk::removeTree(t.system(), NativePath::fromSystem("C:\\top"), {[&] { return ++asked > 3; }, {}});
    EXPECT_EQ(s.error(), std::errc::operation_canceled);
    EXPECT_LT(t.removed.size(), 4u);
    EXPECT_FALSE(t.wasRemoved("C:\\top"));
}
