// Pastes that meet a taken name: the conflict report, the user's decisions, Windows-style
// names, copies beside the original, and links pasted as themselves.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>

#include <filesystem>
#include <fstream>
#include <map>

#include "fs/paste.h"
#include "fs/paste_names.h"
#include "host/wire_values.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "support/self_paste_cases.h"
#include "support/tree_snapshot.h"
#include "util/json_read.h"

namespace fs = std::filesystem;
using util::Json;

namespace {

std::string win(const fs::path& p) { return platform::toWindows(p.string()); }

std::vector<std::string> winList(const std::vector<fs::path>& paths) {
    std::vector<std::string> list;
    for (const auto& p : paths) list.push_back(win(p));
    return list;
}

// Everything below a folder: "dir", "link:<target text>" or the file's contents, by relative
// path (taken lexically: a link is never resolved).
std::map<std::string, std::string> contents(const fs::path& root) {
    std::map<std::string, std::string> out;
    const std::string prefix = root.string() + "/";
    // The iterator does not descend into linked folders by default, so a link to / further down is
    // listed as one entry and not walked.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = e.path().string().substr(prefix.size());
        // Has to come before the folder test, because is_directory follows links and would record
        // a link to a folder as "dir".
        if (e.is_symlink()) out[rel] = "link:" + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) out[rel] = "dir";
        else {
            std::ifstream in(e.path(), std::ios::binary);
            out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

using Tree = std::map<std::string, std::string>;

// An entry no copy can read, also for root.
bool makeSocket(const fs::path& p) {
    const platform::FileHandle fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (!fd || p.string().size() >= sizeof addr.sun_path) return false;
    p.string().copy(addr.sun_path, sizeof addr.sun_path - 1);
    bool ok = ::bind(fd.fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    return ok;
}

// The operation and the decisions as the page words them.
PasteOperation wireOp(std::string_view word) { return pasteOperationOf(word).value(); }
PasteDecisions wireDecisions(const Json& decisions) { return pasteDecisionsOf(util::dumpJson(decisions)).value(); }

struct Resolved {
    int clears = 0;
    int64_t operator()(const std::vector<fs::path>& sources, PasteOperation op, const fs::path& dest,
                       const Json& decisions) {
        return pasteFilesResolved(winList(sources), op, win(dest), wireDecisions(decisions), [this] { ++clears; });
    }
    int64_t operator()(const std::vector<fs::path>& sources, std::string_view op, const fs::path& dest,
                       const Json& decisions) {
        return (*this)(sources, wireOp(op), dest, decisions);
    }
};

// The key must be spelled like the entry in the source list, in the Windows form, since that is
// how a decision finds its item.
Json decide(const fs::path& source, const char* decision) { return Json{{win(source), decision}}; }

}  // namespace

TEST(PasteNames, WindowsStyleNames) {
    struct Case {
        const char* name;
        bool folder;
        int n;
        const char* keepBoth;
        const char* copyBeside;
    };
    // The number n counts from 0 and the two styles number differently. Keep-both starts at (2),
    // so n = 8 gives (10); a copy beside has no number at first and then continues with (2), so n
    // = 8 gives (9). The suffix goes in front of the last extension: archive.tar.gz splits before
    // .gz. A leading dot does not start an extension, as .bashrc shows, and a folder has none, so
    // Photos.2024 stays whole.
    const Case cases[] = {
        {"a.txt", false, 0, "a (2).txt", "a - Copy.txt"},
        {"a.txt", false, 1, "a (3).txt", "a - Copy (2).txt"},
        {"a.txt", false, 8, "a (10).txt", "a - Copy (9).txt"},
        {"archive.tar.gz", false, 0, "archive.tar (2).gz", "archive.tar - Copy.gz"},
        {"README", false, 0, "README (2)", "README - Copy"},
        {".bashrc", false, 1, ".bashrc (3)", ".bashrc - Copy (2)"},
        {".config.bak", false, 0, ".config (2).bak", ".config - Copy.bak"},
        {"Photos.2024", true, 0, "Photos.2024 (2)", "Photos.2024 - Copy"},
        {"Photos", true, 1, "Photos (3)", "Photos - Copy (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepBothName(c.name, c.folder, c.n), c.keepBoth);
        EXPECT_EQ(copyBesideName(c.name, c.folder, c.n), c.copyBeside);
    }
}

TEST(PasteConflicts, ReportsTakenNamesFromTheDisk) {
    TempDir t;
    t.write("src/a.txt", "alpha");        // file onto a file
    t.write("src/X/in.txt", "x");         // folder onto a file
    t.write("src/Y", "yy");               // file onto a folder
    t.write("src/free.txt", "free");      // no conflict
    t.write("src/dangling", "d");         // onto a broken link
    t.write("other/free.txt", "second");  // taken by an earlier source of the list
    t.write("dst/a.txt", "old contents");
    t.write("dst/X", "file");
    t.write("dst/Y/deep.txt", "deep");
    // A broken link still occupies its name. A check that followed it would find nothing there and
    // report the name as free.
    fs::create_symlink(t.path / "nowhere", t.path / "dst/dangling");
    // Seven sources go in and five rows come out, in the order of the list. src/free.txt meets
    // nothing, and src/gone does not exist and is left out.
    std::string json = pasteConflicts(
        winList({t.path / "src/a.txt", t.path / "src/X", t.path / "src/Y", t.path / "src/free.txt", t.path / "src/gone",
                  t.path / "src/dangling", t.path / "other/free.txt"}),
        win(t.path / "dst"));
    Json list = util::parseJson(json);
    ASSERT_TRUE(list.is_array()) << json;
    struct Row {
        const char* source;
        bool isDir;
        int64_t size;
        const char* target;  // what stands in the way, relative to the temp folder
        bool targetIsDir;
        int64_t targetSize;
    };
    // Folders are reported with size 0. For other/free.txt nothing stands in the destination yet;
    // what is in its way is src/free.txt, which the same paste would put there first. The -1 marks
    // a size that depends on where the temp folder lies.
    const Row rows[] = {
        {"src/a.txt", false, 5, "dst/a.txt", false, 12},  {"src/X", true, 0, "dst/X", false, 4},
        {"src/Y", false, 2, "dst/Y", true, 0},            {"src/dangling", false, 1, "dst/dangling", false, -1},
        {"other/free.txt", false, 6, "src/free.txt", false, 4},
    };
    ASSERT_EQ(list.size(), std::size(rows)) << json;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.source);
        const Json& c = list[i];
        // Filled with lstat, so that for the broken link the expected size and time are those of
        // the link itself.
        struct stat src, target;
        ASSERT_EQ(::lstat((t.path / r.source).c_str(), &src), 0);
        ASSERT_EQ(::lstat((t.path / r.target).c_str(), &target), 0);
        EXPECT_EQ(c["source"], win(t.path / r.source));
        EXPECT_EQ(c["name"], fs::path(r.source).filename().string());
        EXPECT_EQ(c["is_dir"], r.isDir);
        EXPECT_EQ(c["size"], r.size);
        EXPECT_EQ(c["modified"], static_cast<int64_t>(src.st_mtime));
        EXPECT_EQ(c["target_is_dir"], r.targetIsDir);
        // The size of a link is the length of its target text, here the full path of nowhere in
        // the temp folder, so it is taken from lstat and not written into the table.
        EXPECT_EQ(c["target_size"], r.targetSize < 0 ? static_cast<int64_t>(target.st_size) : r.targetSize);
        EXPECT_EQ(c["target_modified"], static_cast<int64_t>(target.st_mtime));
    }
    // A paste into the folder the items are in makes copies beside them: no conflict.
    EXPECT_EQ(pasteConflicts(winList({t.path / "src/a.txt", t.path / "src/X"}), win(t.path / "src")), "[]");
}

// Each decision on a file and on a folder, copied and cut; the destination and the source
// folder afterwards, exactly.
TEST(PasteResolved, DecisionsOnFilesAndFolders) {
    struct Case {
        const char* decision;
        const char* op;
        const char* item;  // "a.txt" or "X"
        int64_t count;
        Tree dst;
        bool sourceGone;
    };
    const Tree untouched{{"a.txt", "old"}, {"X", "dir"}, {"X/old.txt", "old"}};
    // The destination is compared as a whole, so an entry that was lost or left over counts as
    // much as a wrong one. Replacing X keeps old.txt beside new.txt, while keep_both leaves X
    // alone and puts the source's contents into X (2).
    const Case cases[] = {
        {"replace", "copy", "a.txt", 1, {{"a.txt", "new"}, {"X", "dir"}, {"X/old.txt", "old"}}, false},
        {"replace", "cut", "a.txt", 1, {{"a.txt", "new"}, {"X", "dir"}, {"X/old.txt", "old"}}, true},
        // A folder onto a folder merges the two, as Windows Explorer does.
        {"replace", "copy", "X", 1,
         {{"a.txt", "old"}, {"X", "dir"}, {"X/old.txt", "old"}, {"X/new.txt", "new"}, {"X/sub", "dir"}}, false},
        {"replace", "cut", "X", 1,
         {{"a.txt", "old"}, {"X", "dir"}, {"X/old.txt", "old"}, {"X/new.txt", "new"}, {"X/sub", "dir"}}, true},
        {"skip", "copy", "a.txt", 0, untouched, false},
        {"skip", "cut", "a.txt", 0, untouched, false},
        {"skip", "copy", "X", 0, untouched, false},
        {"skip", "cut", "X", 0, untouched, false},
        {"keep_both", "copy", "a.txt", 1, {{"a.txt", "old"}, {"a (2).txt", "new"}, {"X", "dir"}, {"X/old.txt", "old"}}, false},
        {"keep_both", "cut", "a.txt", 1, {{"a.txt", "old"}, {"a (2).txt", "new"}, {"X", "dir"}, {"X/old.txt", "old"}}, true},
        {"keep_both", "copy", "X", 1,
         {{"a.txt", "old"}, {"X", "dir"}, {"X/old.txt", "old"}, {"X (2)", "dir"}, {"X (2)/new.txt", "new"}, {"X (2)/sub", "dir"}},
         false},
        {"keep_both", "cut", "X", 1,
         {{"a.txt", "old"}, {"X", "dir"}, {"X/old.txt", "old"}, {"X (2)", "dir"}, {"X (2)/new.txt", "new"}, {"X (2)/sub", "dir"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.decision) + " / " + c.op + " / " + c.item);
        TempDir t;
        t.write("src/a.txt", "new");
        t.write("src/X/new.txt", "new");
        fs::create_directories(t.path / "src/X/sub");
        t.write("dst/a.txt", "old");
        t.write("dst/X/old.txt", "old");
        auto srcBefore = contents(t.path / "src");
        Resolved run;
        fs::path source = t.path / "src" / c.item;
        // The count goes by pasted source items and not by files: X with a file and a sub-folder
        // inside counts as 1, and a skipped item as 0.
        EXPECT_EQ(run({source}, c.op, t.path / "dst", decide(source, c.decision)), c.count);
        EXPECT_EQ(contents(t.path / "dst"), c.dst);
        if (c.sourceGone) EXPECT_FALSE(fs::exists(fs::symlink_status(source)));
        else EXPECT_EQ(contents(t.path / "src"), srcBefore);
        // A cut fires the callback once even when its one item was skipped and nothing moved; a
        // copy does not fire it.
        EXPECT_EQ(run.clears, std::string(c.op) == "cut" ? 1 : 0);
    }
}

TEST(PasteResolved, ReplaceAcrossKindsAndPlainPastes) {
    TempDir t;
    t.write("src/a.txt", "file now");
    t.write("src/X/in.txt", "folder now");
    t.write("src/plain.txt", "plain");
    t.write("dst/a.txt/old.txt", "was a folder");
    t.write("dst/X", "was a file");
    Resolved run;
    Json decisions = {{win(t.path / "src/a.txt"), "replace"}, {win(t.path / "src/X"), "replace"}};
    // plain.txt has no entry in the decisions and needs none, as its name is free. The kinds of
    // the other two differ from what they replace, so there is nothing to merge and old.txt goes
    // with its folder.
    EXPECT_EQ(run({t.path / "src/a.txt", t.path / "src/X", t.path / "src/plain.txt"}, "copy", t.path / "dst", decisions), 3);
    EXPECT_EQ(contents(t.path / "dst"),
              (Tree{{"a.txt", "file now"}, {"X", "dir"}, {"X/in.txt", "folder now"}, {"plain.txt", "plain"}}));
}

// Replacing a folder merges: same-named files inside are replaced, sub-folders merged, a link
// or a file in the way of a folder replaced (never followed), everything else kept.
TEST(PasteResolved, FolderOntoFolderMerges) {
    for (const char* op : {"copy", "cut"}) {
        SCOPED_TRACE(op);
        TempDir t;
        t.write("victim/keep.txt", "must stay");
        t.write("src/X/same.txt", "new");
        t.write("src/X/added.txt", "added");
        t.write("src/X/sub/deep.txt", "new deep");
        t.write("src/X/was-file/in.txt", "folder now");
        t.write("src/X/was-link/in.txt", "real folder");
        t.write("src/X/was-folder", "file now");
        t.write("dst/X/same.txt", "old");
        t.write("dst/X/kept.txt", "kept");
        t.write("dst/X/sub/deep.txt", "old deep");
        t.write("dst/X/sub/other.txt", "other");
        t.write("dst/X/was-file", "old file");
        // The link stands where the source has a real folder. A merge that went through it would
        // write in.txt into victim, which is checked separately below.
        fs::create_directory_symlink(t.path / "victim", t.path / "dst/X/was-link");
        t.write("dst/X/was-folder/old.txt", "old");
        Resolved run;
        EXPECT_EQ(run({t.path / "src/X"}, op, t.path / "dst", decide(t.path / "src/X", "replace")), 1);
        EXPECT_EQ(contents(t.path / "dst"), (Tree{{"X", "dir"},
                                                  {"X/added.txt", "added"},
                                                  {"X/kept.txt", "kept"},
                                                  {"X/same.txt", "new"},
                                                  {"X/sub", "dir"},
                                                  {"X/sub/deep.txt", "new deep"},
                                                  {"X/sub/other.txt", "other"},
                                                  {"X/was-file", "dir"},
                                                  {"X/was-file/in.txt", "folder now"},
                                                  {"X/was-folder", "file now"},
                                                  {"X/was-link", "dir"},
                                                  {"X/was-link/in.txt", "real folder"}}));
        EXPECT_EQ(contents(t.path / "victim"), (Tree{{"keep.txt", "must stay"}}));
        // After a cut the whole source folder must be gone, including the parts that were merged
        // into existing sub-folders.
        EXPECT_EQ(fs::exists(t.path / "src/X"), std::string(op) == "copy");
    }
}

// A merge that breaks off half way is taken back whole. The break: a new item deep inside
// whose place in the existing folder has a path too long for the system (while its staged copy,
// under a shorter name, does not).
TEST(PasteResolved, MergeThatBreaksOffIsTakenBack) {
    TempDir t;
    const std::string folder(250, 'x');
    const fs::path dest = t.path / std::string(200, 'D');
    const fs::path src = t.path / "s";
    const size_t base = t.path.string().size();
    // Chain of folders: long enough that the place in the destination exceeds PATH_MAX, short
    // enough that the source and the staged copy do not.
    const int levels = 18;
    // Each level adds one slash and part - 1 letters, which makes part characters. With a temp
    // path of 20 characters and PATH_MAX 4096, want is 4096 - 472 + 40 = 3664, part is 203 and the
    // chain is 3654 long. The place in the destination then has 472 + 3654 = 4126 characters, too
    // many, while the source, whose top folder is called s, stays 199 shorter. The extra 40 makes
    // up for the division, which drops at most 17.
    const size_t want = PATH_MAX - (base + 1 + 200 + 1 + folder.size()) + 40;
    const size_t part = want / levels;
    fs::path chain;
    for (int i = 0; i < levels; ++i) chain /= std::string(part - 1, static_cast<char>('d' + i % 3));
    // These two checks guard the arithmetic: if the lengths did not come out as planned, the merge
    // would fail for another reason or succeed.
    ASSERT_LT((src / folder / chain / "f").string().size(), PATH_MAX - 40u);
    ASSERT_GE((dest / folder / chain).string().size(), static_cast<size_t>(PATH_MAX));
    t.write("s/" + folder + "/a.txt", "added");
    t.write("s/" + folder + "/b.txt", "new");
    fs::create_directories(src / folder / chain);
    std::ofstream(src / folder / chain / "f") << "deep";
    // The destination already has the chain except for its last level. The merge therefore walks
    // through existing folders, and the one new folder it has to add down there is the one whose
    // path is too long.
    fs::create_directories(dest / folder / chain.parent_path());
    std::ofstream(dest / folder / "b.txt") << "old";
    // Taken with b.txt still old and a.txt absent. A merge that stopped without undoing its work
    // could leave either of them changed.
    auto before = snapshotTree(dest);
    Resolved run;
    EXPECT_EQ(run({src / folder}, "copy", dest, decide(src / folder, "replace")), 0);
    EXPECT_EQ(snapshotTree(dest), before);
    EXPECT_EQ(run({src / folder}, "cut", dest, decide(src / folder, "replace")), 0);
    EXPECT_EQ(snapshotTree(dest), before);
    // A failed cut must leave the source complete, both the file that would have replaced another
    // and the one at the bottom of the chain.
    EXPECT_EQ(t.read("s/" + folder + "/b.txt"), "new");
    EXPECT_TRUE(fs::exists(src / folder / chain / "f"));
}

TEST(PasteResolved, KeepBothTakesTheNextFreeNumber) {
    TempDir t;
    t.write("src/a.txt", "new");
    t.write("src/X/f", "new");
    t.write("dst/a.txt", "1");
    t.write("dst/a (2).txt", "2");
    t.write("dst/X/f", "1");
    t.write("dst/X (2)/f", "2");
    Resolved run;
    Json decisions = {{win(t.path / "src/a.txt"), "keep_both"}, {win(t.path / "src/X"), "keep_both"}};
    EXPECT_EQ(run({t.path / "src/a.txt", t.path / "src/X"}, "copy", t.path / "dst", decisions), 2);
    EXPECT_EQ(t.read("dst/a (3).txt"), "new");
    EXPECT_EQ(t.read("dst/X (3)/f"), "new");
    EXPECT_EQ(t.read("dst/a.txt"), "1");
    EXPECT_EQ(t.read("dst/a (2).txt"), "2");
    // Three files named a, and three folders X with one file each, make 3 + 6 = 9 entries.
    EXPECT_EQ(contents(t.path / "dst").size(), 9u);  // nothing else appeared, no staging leftovers
}

// The copy is made whole beside the old item before the old one goes: a copy that breaks off
// leaves the old item exactly as it was and no trace of the attempt.
TEST(PasteResolved, ReplaceWhoseCopyFailsKeepsTheOldItem) {
    TempDir t;
    t.write("src/X/a.txt", "a");
    // X also holds a readable file, so part of its copy can succeed before the socket breaks it
    // off. The single socket beside it covers an item that cannot be copied at all.
    ASSERT_TRUE(makeSocket(t.path / "src/X/b-socket"));
    ASSERT_TRUE(makeSocket(t.path / "src/sock"));
    t.write("dst/X/old.txt", "old folder");
    t.write("dst/sock", "old file");
    auto before = snapshotTree(t.path / "dst");
    Resolved run;
    Json decisions = {{win(t.path / "src/X"), "replace"}, {win(t.path / "src/sock"), "replace"}};
    // Both items fail, hence 0. Had an old item been removed before its copy was complete, the
    // snapshot below would differ.
    EXPECT_EQ(run({t.path / "src/X", t.path / "src/sock"}, "copy", t.path / "dst", decisions), 0);
    EXPECT_EQ(snapshotTree(t.path / "dst"), before);
    // The same for keep both and for a plain paste: nothing half-copied appears.
    Json keep = {{win(t.path / "src/X"), "keep_both"}};
    EXPECT_EQ(run({t.path / "src/X"}, "copy", t.path / "dst", keep), 0);
    fs::create_directories(t.path / "empty-dst");
    // Nothing stands in the way here, so no decision is needed; the empty folder shows that a
    // partial copy is not left behind even without an old item to protect.
    EXPECT_EQ(run({t.path / "src/X"}, "copy", t.path / "empty-dst", Json::object()), 0);
    EXPECT_EQ(snapshotTree(t.path / "dst"), before);
    EXPECT_TRUE(fs::is_empty(t.path / "empty-dst"));
}

// Whatever the decision, a paste never writes into its own source nor moves it onto itself.
TEST(PasteResolved, NeverWritesIntoItsOwnSource) {
    expectNoPasteIntoItsOwnSource([](const fs::path& source, PasteOperation op, const fs::path& dest) {
        Resolved run;
        return run({source}, op, dest, decide(source, "replace"));
    });
}

TEST(PasteResolved, ConflictWithoutDecisionIsLeftAlone) {
    TempDir t;
    t.write("src/a.txt", "new");
    t.write("src/b.txt", "b");
    t.write("dst/a.txt", "old");
    Resolved run;
    // b.txt moves and counts as 1. a.txt meets a taken name without a decision and is treated as
    // skipped: it stays in the source, and the old file stays in the destination.
    EXPECT_EQ(run({t.path / "src/a.txt", t.path / "src/b.txt"}, "cut", t.path / "dst", Json::object()), 1);
    EXPECT_EQ(contents(t.path / "dst"), (Tree{{"a.txt", "old"}, {"b.txt", "b"}}));
    EXPECT_EQ(t.read("src/a.txt"), "new");
}

// Copies into the folder the items are in are named as Windows names them; a cut there is a
// no-op. Both paste methods behave alike.
TEST(PasteBeside, CopiesGetCopyNamesAndCutsChangeNothing) {
    for (bool resolved : {false, true}) {
        SCOPED_TRACE(resolved ? "paste_files_resolved" : "paste_files");
        TempDir t;
        t.write("src/a.txt", "a");
        t.write("src/README", "r");
        t.write("src/.bashrc", "b");
        t.write("src/X/in.txt", "x");
        const std::vector<fs::path> items{t.path / "src/a.txt", t.path / "src/README", t.path / "src/.bashrc",
                                          t.path / "src/X"};
        auto paste = [&](const char* op) {
            return resolved ? pasteFilesResolved(winList(items), wireOp(op), win(t.path / "src"), {}, nullptr)
                            : pasteFiles(winList(items), wireOp(op), win(t.path / "src"), nullptr);
        };
        auto before = snapshotTree(t.path / "src");
        EXPECT_EQ(paste("cut"), 0);
        EXPECT_EQ(snapshotTree(t.path / "src"), before);
        EXPECT_EQ(paste("copy"), 4);
        EXPECT_EQ(paste("copy"), 4);
        EXPECT_EQ(contents(t.path / "src"), (Tree{
                                                {"a.txt", "a"},
                                                {"a - Copy.txt", "a"},
                                                {"a - Copy (2).txt", "a"},
                                                {"README", "r"},
                                                {"README - Copy", "r"},
                                                {"README - Copy (2)", "r"},
                                                {".bashrc", "b"},
                                                {".bashrc - Copy", "b"},
                                                {".bashrc - Copy (2)", "b"},
                                                {"X", "dir"},
                                                {"X/in.txt", "x"},
                                                {"X - Copy", "dir"},
                                                {"X - Copy/in.txt", "x"},
                                                {"X - Copy (2)", "dir"},
                                                {"X - Copy (2)/in.txt", "x"},
                                            }));
    }
}

// A symbolic link is pasted as itself: the copy is a link with the same target text, never
// the contents it points to; a cut moves the link.
TEST(PasteLinks, LinksArePastedAsThemselves) {
    for (bool resolved : {false, true}) {
        SCOPED_TRACE(resolved ? "paste_files_resolved" : "paste_files");
        TempDir t;
        t.write("src/target.txt", "T");
        t.write("src/dir/inner.txt", "I");
        fs::create_symlink("target.txt", t.path / "src/L");
        fs::create_directory_symlink("dir", t.path / "src/D");
        fs::create_symlink("nowhere", t.path / "src/broken");
        t.write("src/F/file.txt", "f");
        fs::create_symlink("../target.txt", t.path / "src/F/in");
        fs::create_directory_symlink("/", t.path / "src/F/root");
        fs::create_directories(t.path / "dst");
        fs::create_directories(t.path / "moved");
        auto paste = [&](const std::vector<fs::path>& items, const char* op, const fs::path& dest) {
            return resolved ? pasteFilesResolved(winList(items), wireOp(op), win(dest), {}, nullptr)
                            : pasteFiles(winList(items), wireOp(op), win(dest), nullptr);
        };
        EXPECT_EQ(paste({t.path / "src/L", t.path / "src/D", t.path / "src/broken", t.path / "src/F"}, "copy", t.path / "dst"), 4);
        EXPECT_EQ(contents(t.path / "dst"), (Tree{{"L", "link:target.txt"},
                                                  {"D", "link:dir"},
                                                  {"broken", "link:nowhere"},
                                                  {"F", "dir"},
                                                  {"F/file.txt", "f"},
                                                  {"F/in", "link:../target.txt"},
                                                  {"F/root", "link:/"}}));
        EXPECT_EQ(paste({t.path / "src/L", t.path / "src/D"}, "cut", t.path / "moved"), 2);
        EXPECT_EQ(contents(t.path / "moved"), (Tree{{"L", "link:target.txt"}, {"D", "link:dir"}}));
        EXPECT_EQ(t.read("src/target.txt"), "T");
        EXPECT_EQ(t.read("src/dir/inner.txt"), "I");
        EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / "src/L")));
    }
}

TEST(PasteLinks, ReplacingWithALinkOrALinkReplacesTheLinkOnly) {
    TempDir t;
    t.write("victim.txt", "must stay");
    t.write("src/a.txt", "new");
    fs::create_symlink("elsewhere", t.path / "src/L");
    fs::create_directories(t.path / "dst");
    // Opening dst/a.txt for writing would go through this link and overwrite victim.txt. The link
    // has to be taken away and a regular file put in its place.
    fs::create_symlink(t.path / "victim.txt", t.path / "dst/a.txt");
    t.write("dst/L", "old file");
    Resolved run;
    Json decisions = {{win(t.path / "src/a.txt"), "replace"}, {win(t.path / "src/L"), "replace"}};
    EXPECT_EQ(run({t.path / "src/a.txt", t.path / "src/L"}, "copy", t.path / "dst", decisions), 2);
    // The value of a.txt has no "link:" in front, so it is a regular file now, while L turned from
    // a file into a link whose target need not exist.
    EXPECT_EQ(contents(t.path / "dst"), (Tree{{"a.txt", "new"}, {"L", "link:elsewhere"}}));
    EXPECT_EQ(t.read("victim.txt"), "must stay");
}
