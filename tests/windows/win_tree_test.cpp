// Whole trees on Windows as the user works on them: permanent delete and the delete job of a folder
// that holds folder links leave what the links point to, a copy takes what a link points to and
// ends at a link loop, and trees deeper than 260 characters are created, copied and deleted.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "fs/delete.h"
#include "fs/file_jobs.h"
#include "fs/item_edits.h"
#include "fs/paste.h"
#include "platform/child_process.h"
#include "platform/item_status.h"
#include "platform/tree.h"
#include "platform/windows/text_wide.h"
#include "win_temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The path as the system takes it past 260 characters.
fs::path longForm(const std::string& native) { return fs::path(win::systemPath(native)); }

bool existsAt(const std::string& native) {
    return GetFileAttributesW(win::systemPath(native).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readAt(const std::string& native) {
    std::ifstream in(longForm(native), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAt(const std::string& native, const std::string& bytes) {
    std::ofstream(longForm(native), std::ios::binary) << bytes;
}

// Starts a Unix program as wine starts one (runProgram's hidden, redirected start does not reach
// it); wine answers before the program is done, so the caller waits for what it makes.
bool startUnix(const std::wstring& program, std::wstring line) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return true;
}

bool appears(const std::string& native) {
    for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
        if (existsAt(native)) return true;
        Sleep(10);
    }
    return false;
}

using UnixName = char*(CDECL*)(LPCWSTR);

// Wine's own way to the Unix name of an existing item; none on Windows.
UnixName unixNameCall() {
    return reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
}

std::wstring unixNameOf(UnixName call, const std::string& native) {
    char* name = call(win::systemPath(native).c_str());
    std::wstring out = name ? win::widen(name) : std::wstring();
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// A link to a folder: a junction (cmd's mklink /J needs no privilege on Windows); under wine,
// whose mklink makes none, a Unix symbolic link, which wine lists as a folder that is a reparse
// point. False when neither can be made.
bool makeFolderLink(const std::string& link, const std::string& target) {
    auto cmd = findProgram("cmd");
    if (cmd && runProgram({cmd->text(), "/c", "mklink", "/J", link, target}, 60s) == 0 && existsAt(link)) return true;
    UnixName unixName = unixNameCall();
    if (!unixName) return false;
    // Wine names only what exists: the link's folder, then the link in it. The Unix program gets
    // the command line split at blanks: the test folder's path has none.
    const std::wstring folder = unixNameOf(unixName, nativeParentOf(link)), to = unixNameOf(unixName, target);
    return !folder.empty() && !to.empty() &&
           startUnix(L"Z:\\bin\\ln", L"ln -s " + to + L" " + folder + L"/" + win::widen(nativeNameOf(link))) &&
           appears(link);
}

// Removes a folder link as itself; under wine, which cannot, with Unix rm (the test folder's
// removal would otherwise walk round a loop for ever).
void dropFolderLink(const std::string& link) {
    if (removeTree(NativePath::fromSystem(link)) && !existsAt(link)) return;
    UnixName unixName = unixNameCall();
    if (!unixName || !startUnix(L"Z:\\bin\\rm", L"rm " + unixNameOf(unixName, link))) return;
    for (auto until = std::chrono::steady_clock::now() + 60s; existsAt(link) && std::chrono::steady_clock::now() < until;)
        Sleep(10);
}

// The "file_job_done" arguments of each job, waited for.
struct JobSignals {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<nlohmann::json> done;

    util::Emitter emitter() {
        return {[this](std::string script) {
            const std::string head = "window.__emit && window.__emit(";
            auto args = nlohmann::json::parse("[" + script.substr(head.size(), script.size() - head.size() - 1) + "]");
            if (args[0] != "file_job_done") return;
            std::lock_guard lk(mu);
            done.push_back(args);
            cv.notify_all();
        }};
    }
    nlohmann::json waitDone(const std::string& id) {
        std::unique_lock lk(mu);
        nlohmann::json out;
        cv.wait_for(lk, 120s, [&] {
            for (const auto& d : done)
                if (d[1] == id) return out = d, true;
            return false;
        });
        return out;
    }
};

const Relist kNoRelist = [](const std::string&) {};

// A folder holding a file, a link to the folder `target` and, one level down, another one.
void folderWithLinks(const WinTempDir& dir, const std::string& outer, bool& linked) {
    dir.mkdir(outer + "\\sub");
    dir.write(outer + "\\a.txt", "a");
    linked = makeFolderLink(dir.native(outer + "\\link"), dir.native("target")) &&
             makeFolderLink(dir.native(outer + "\\sub\\link2"), dir.native("target"));
}

}  // namespace

TEST(WinTree, DeletingAFolderLeavesWhatItsFolderLinksPointTo) {
    WinTempDir dir;
    dir.mkdir("target\\inner");
    dir.write("target\\keep.txt", "keep");
    dir.write("target\\inner\\deep.txt", "deep");
    bool linked = false;
    folderWithLinks(dir, "forever", linked);
    if (!linked) GTEST_SKIP() << "no folder link could be made (mklink /J nor a Unix link)";
    folderWithLinks(dir, "job", linked);
    folderWithLinks(dir, "direct", linked);
    auto targetIntact = [&] { return dir.read("target\\keep.txt") == "keep" && dir.read("target\\inner\\deep.txt") == "deep"; };

    TreeCount c = countTree(dir.path("forever"));
    EXPECT_EQ(c.items, 3u);  // a.txt and the two links; nothing of the target
    EXPECT_EQ(c.bytes, 1u);

    const int64_t forever = deletePaths({dir.native("forever")}, true, {}, kNoRelist, {});
    EXPECT_TRUE(targetIntact());

    FileJobs jobs;
    JobSignals signals;
    std::string id = startDeleteJob(jobs, signals.emitter(), {dir.native("job")}, true, {});
    nlohmann::json done = signals.waitDone(id);
    ASSERT_FALSE(done.is_null());
    EXPECT_TRUE(targetIntact());

    const bool direct = removeTree(dir.path("direct\\link")).ok();
    EXPECT_TRUE(targetIntact());

    if (dir.exists("forever\\link"))
        GTEST_SKIP() << "wine: RemoveDirectoryW and DeleteFileW cannot remove a Unix link to a folder as itself "
                        "(the folder link stays, its target is kept)";
    EXPECT_EQ(forever, 1);
    EXPECT_FALSE(dir.exists("forever"));
    EXPECT_EQ(done[3], 1);
    EXPECT_FALSE(dir.exists("job"));
    EXPECT_TRUE(direct);
    EXPECT_FALSE(dir.exists("direct\\link"));
}

TEST(WinTree, ACopyTakesWhatAFolderLinkPointsToAndEndsAtALinkLoop) {
    WinTempDir dir;
    dir.mkdir("target");
    dir.mkdir("dest");
    dir.mkdir("src");
    dir.write("target\\keep.txt", "keep");
    dir.write("src\\a.txt", "a");
    if (!makeFolderLink(dir.native("src\\link"), dir.native("target")) ||
        !makeFolderLink(dir.native("src\\loop"), dir.native("src")))
        GTEST_SKIP() << "no folder link could be made (mklink /J nor a Unix link)";
    EXPECT_EQ(pasteFiles({dir.native("src")}, PasteOperation::Copy, dir.native("dest"), {}), 1);
    EXPECT_EQ(dir.read("dest\\src\\a.txt"), "a");
    EXPECT_EQ(dir.read("dest\\src\\link\\keep.txt"), "keep");
    auto copied = itemStatus(dir.path("dest\\src\\link"), FollowLinks::No);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->type, ItemType::Folder);  // a folder of its own, not a link
    // The loop is followed once at most: the copy ends.
    EXPECT_FALSE(existsAt(dir.native("dest\\src\\loop\\loop\\loop")));
    EXPECT_EQ(dir.read("src\\a.txt"), "a");
    EXPECT_EQ(dir.read("target\\keep.txt"), "keep");
    dropFolderLink(dir.native("src\\loop"));
    EXPECT_FALSE(existsAt(dir.native("src\\loop")));
}

TEST(WinTree, TreesDeeperThan260CharactersAreCreatedCopiedAndDeleted) {
    WinTempDir dir;
    std::string deep = "top";
    while (dir.native(deep).size() < 400) deep += "\\" + std::string(40, 'd');
    ASSERT_TRUE(createFolders(dir.path(deep)));
    ASSERT_TRUE(createFolderCheck(dir.native(deep), "made", kNoRelist));
    EXPECT_TRUE(existsAt(dir.native(deep + "\\made")));
    writeAt(dir.native(deep + "\\file.txt"), "far down");
    EXPECT_EQ(countTree(dir.path("top")).items, 1u);

    dir.mkdir("copies");
    dir.mkdir("resolved");
    EXPECT_EQ(pasteFiles({dir.native("top")}, PasteOperation::Copy, dir.native("copies"), {}), 1);
    EXPECT_EQ(readAt(dir.native("copies\\" + deep + "\\file.txt")), "far down");
    EXPECT_EQ(pasteFilesResolved({dir.native("top")}, PasteOperation::Copy, dir.native("resolved"), {}, {}), 1);
    EXPECT_EQ(readAt(dir.native("resolved\\" + deep + "\\file.txt")), "far down");
    EXPECT_TRUE(existsAt(dir.native("resolved\\" + deep + "\\made")));

    EXPECT_EQ(deletePaths({dir.native("copies\\top")}, true, {}, kNoRelist, {}), 1);
    EXPECT_FALSE(dir.exists("copies\\top"));
    FileJobs jobs;
    JobSignals signals;
    nlohmann::json done = signals.waitDone(startDeleteJob(jobs, signals.emitter(), {dir.native("top")}, true, {}));
    ASSERT_FALSE(done.is_null());
    EXPECT_EQ(done[3], 1);
    EXPECT_TRUE(done[5].empty());
    EXPECT_FALSE(dir.exists("top"));
    EXPECT_TRUE(removeTree(dir.path()));
}


TEST(WinTree, ReadOnlyEntriesGoWithTheirTree) {
    WinTempDir dir;
    dir.mkdir("tree\\objects");
    dir.write("tree\\objects\\pack.idx", "p");
    dir.write("tree\\plain.txt", "x");
    ASSERT_TRUE(SetFileAttributesW(win::systemPath(dir.native("tree\\objects\\pack.idx")).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_FALSE(DeleteFileW(win::systemPath(dir.native("tree\\objects\\pack.idx")).c_str()));
    EXPECT_EQ(deletePaths({dir.native("tree")}, true, {}, kNoRelist, {}), 1);
    EXPECT_FALSE(dir.exists("tree"));
}
