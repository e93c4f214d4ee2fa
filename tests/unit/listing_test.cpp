#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>

#include <filesystem>
#include <numeric>
#include <set>

#include <gtest/gtest.h>

#include "fs/listing.h"
#include "fs/listing_table.h"
#include "fs/sort.h"
#include "platform/paths.h"
#include "support/listing_folder.h"
#include "util/json_read.h"

namespace {

// A link's own last-write time (std::filesystem would set its target's).
void touchLink(const Folder& f, const std::string& name, int64_t mtime) {
    timespec t[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.native(name).c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << name;
}

using V = std::vector<std::string>;

}  // namespace

TEST(Listing, EntryShapeAndValues) {
    Folder f;
    f.file("a.txt", 5, 1000000000);
    f.dir("sub", 1700000000);
    f.file("old", 3, -86400);  // before 1970
    Listed l = list(listDirectory, f.win(), false, "name", "asc");
    EXPECT_EQ(l.signal, "directory_listing");
    const std::string base = util::jsonString(f.win() + "\\").substr(1);  // escaped, no quotes
    const std::string prefix = base.substr(0, base.size() - 1);
    EXPECT_EQ(l.text, "[{\"name\":\"sub\",\"path\":\"" + prefix + "sub\",\"is_dir\":true,\"size\":0,\"mtime\":1700000000,\"hidden\":false},"
                      "{\"name\":\"a.txt\",\"path\":\"" + prefix + "a.txt\",\"is_dir\":false,\"size\":5,\"mtime\":1000000000,\"hidden\":false},"
                      "{\"name\":\"old\",\"path\":\"" + prefix + "old\",\"is_dir\":false,\"size\":3,\"mtime\":-86400,\"hidden\":false}]");
}

TEST(Listing, PathsAreJoinedAndCleanedWhateverTheFolderForm) {
    Folder f;
    f.file("x.bin", 1, 0);
    std::string expected = f.win() + "\\x.bin";
    std::string posix = f.native(), slashes = f.win();
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    for (const std::string& form : {f.win(), f.win() + "\\", slashes + "/", f.win() + "\\.\\sub\\.."}) {
        Listed l = list(listDirectory, form);
        EXPECT_EQ(l.json.size(), 1u) << form;  // and the other forms are still tried
        if (!l.json.empty()) {
            EXPECT_EQ(l.json[0]["path"], expected) << form;
        }
    }
    // A rooted folder without a drive is listed from C: and joined as given.
    Listed rooted = list(listDirectory, posix);
    ASSERT_EQ(rooted.json.size(), 1u);
    EXPECT_EQ(rooted.json[0]["path"], platform::joinPath(posix, "x.bin"));
}

TEST(Listing, FailuresGiveAnEmptyListingAndStillSignal) {
    Folder f;
    f.file("plain.txt", 1, 0);
    for (const std::string& folder : {f.win(), f.win() + "\\missing", f.win() + "\\plain.txt", std::string(""),
                                      std::string("\\\\server\\share")}) {
        if (folder == f.win()) std::filesystem::remove(f.path / "plain.txt");  // first case: empty folder
        for (auto op : {listDirectory, listDlDirectory}) {
            Listed l = list(op, folder);
            EXPECT_EQ(l.text, "[]") << folder;
        }
    }
    EXPECT_EQ(list(listDlDirectory, f.win()).signal, "dl_directory_listing");
}

// A system call reads a path only up to a NUL: the folder named before it must not be listed.
TEST(Listing, APathHoldingANulListsNothing) {
    Folder f;
    f.file("plain.txt", 1, 0);
    for (auto op : {listDirectory, listDlDirectory})
        EXPECT_EQ(list(op, f.win() + std::string(1, '\0') + "\\missing").text, "[]");
}

TEST(Listing, EqualKeysKeepByteOrderOfNamesInBothDirections) {
    Folder f;
    for (const char* n : {"b", "a", "C", "_", "B"}) f.file(n, 7, 500);
    f.file("z.txt", 7, 500);
    f.file("Y.TXT", 7, 500);
    const V byBytes{"B", "C", "Y.TXT", "_", "a", "b", "z.txt"};
    for (const char* field : {"date", "size"})
        for (const char* dir : {"asc", "desc"})
            EXPECT_EQ(names(list(listDirectory, f.win(), false, field, dir).json), byBytes) << field << dir;
    // Within one extension the tie also keeps byte order.
    EXPECT_EQ(names(list(listDirectory, f.win(), false, "type", "desc").json),
              (V{"Y.TXT", "z.txt", "B", "C", "_", "a", "b"}));
}

TEST(Listing, SkippedNamesInAnyCaseAndAnyFolder) {
    Folder f;
    f.dir("$Recycle.Bin", 1);
    f.dir("SYSTEM VOLUME INFORMATION", 1);
    f.file("$recycle.bin", 1, 1);              // a file of that name too
    f.dir("\xC5\xBFystem volume information", 1);  // long s folds to s
    f.file("Sy\xC5\xBFtem Volume Information", 1, 1);
    f.dir("System Volume Info", 1);
    f.file("$RECYCLE.BIN.old", 1, 1);
    f.dir("sub", 1);
    f.dir("sub/system volume information", 1);
    const V kept{"$RECYCLE.BIN.old", "System Volume Info", "sub"};
    EXPECT_EQ(names(list(listDirectory, f.win(), true, "name", "asc").json), (V{"sub", "System Volume Info", "$RECYCLE.BIN.old"}));
    EXPECT_EQ(names(list(listDlDirectory, f.win(), true).json), (V{"System Volume Info", "sub"}));
    EXPECT_EQ(list(listDirectory, f.win() + "\\sub", true).text, "[]");
}

TEST(Listing, SkippedNameGateCoversEveryCodePointThatFoldsToItsFirstLetter) {
    // isSkippedName folds only names whose first byte can start "$" or "s" once folded.
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (f == '$') {
            EXPECT_EQ(c, '$');
        }
        if (f == 's') {
            EXPECT_TRUE(c == 'S' || c == 's' || c == 0x17F) << c;
        }
    }
}

TEST(Listing, HiddenEntriesFollowTheSetting) {
    Folder f;
    f.file(".profile", 1, 1);
    f.dir(".cache", 1);
    f.file("visible", 1, 1);
    f.dir("shown", 1);
    Listed hidden = list(listDirectory, f.win(), false, "name", "asc");
    EXPECT_EQ(names(hidden.json), (V{"shown", "visible"}));
    Listed all = list(listDirectory, f.win(), true, "name", "asc");
    EXPECT_EQ(names(all.json), (V{".cache", "shown", ".profile", "visible"}));
    for (const auto& e : all.json) EXPECT_EQ(e["hidden"], e["name"].get<std::string>()[0] == '.');
    EXPECT_EQ(names(list(listDlDirectory, f.win(), false).json), (V{"shown"}));
    EXPECT_EQ(names(list(listDlDirectory, f.win(), true).json), (V{".cache", "shown"}));
}

TEST(Listing, PickerListsFoldersOnlyInByteOrderWhateverTheSort) {
    Folder f;
    f.dir("b", 1);
    f.dir("A", 3);
    f.dir("a", 2);
    f.file("file.txt", 9, 9);
    for (const char* field : {"name", "date", "size"})
        EXPECT_EQ(names(list(listDlDirectory, f.win(), false, field, "desc").json), (V{"A", "a", "b"}));
    Folder files;
    files.file("only.txt", 1, 1);
    EXPECT_EQ(list(listDlDirectory, files.win()).text, "[]");
}

TEST(Listing, LinksToFoldersAreFoldersAndBackslashNamesLeftOut) {
    Folder f;
    f.dir("real", 1);
    f.file("real/inside.bin", 5, 1);
    f.file("plain.bin", 7, 1);
    std::filesystem::create_directory_symlink(f.path / "real", f.path / "link");
    std::filesystem::create_symlink(f.path / "nowhere", f.path / "dangling");
    std::filesystem::create_symlink(f.path / "plain.bin", f.path / "filelink");
    touchLink(f, "link", 3);
    f.file("a\\b", 1, 1);
    util::Json l = list(listDirectory, f.win(), false, "name", "asc").json;
    // Folders first: the link to a folder is one of them, with no size and its own time.
    EXPECT_EQ(names(l), (V{"link", "real", "dangling", "filelink", "plain.bin"}));
    const struct {
        size_t at;
        bool isDir;
        bool sized;  // a file's size: the link's own length
    } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, false, true}, {4, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(l[c.at]["name"].get<std::string>());
        EXPECT_EQ(l[c.at]["is_dir"], c.isDir);
        EXPECT_EQ(l[c.at]["size"].get<int64_t>() > 0, c.sized);
    }
    EXPECT_EQ(l[0]["mtime"], 3);
    EXPECT_EQ(l[0]["path"], f.win() + "\\link");
    // It is listed as the folder it leads to, and the folder picker offers it too.
    EXPECT_EQ(names(list(listDirectory, f.win() + "\\link").json), (V{"inside.bin"}));
    EXPECT_EQ(names(list(listDlDirectory, f.win(), false).json), (V{"link", "real"}));
}

TEST(Listing, SignalTextEqualsTheEncodedListingWhateverTheNames) {
    Folder f;
    for (const char* n : {"say \"hi\"", "<b>&amp;", "tab\there", "line\xE2\x80\xA8sep", "bad \xFF byte", "\xC3\xA9t\xC3\xA9",
                          "ctl\x01"})
        f.file(n, 1, 1);
    f.file("far future", 7, int64_t{1} << 40);
    f.dir("dir \"q\"", 2);
    std::vector<fileEntry> entries = listDir(f.win(), false);
    ASSERT_EQ(entries.size(), 9u);
    for (const char* field : {"name", "date"}) {
        SCOPED_TRACE(field);
        std::string plain = encodeEntries(entries, sortOrder(entries, field, "desc"));
        ListingTable t = scanListing(f.win(), false);
        EXPECT_EQ(encodeListing(t, sortOrderOf(t, field, "desc")), plain);
        EXPECT_EQ(list(listDirectory, f.win(), false, field, "desc").text, plain);
    }
    util::Json parsed = util::parseJson(encodeEntries(entries, sortOrder(entries, "name", "desc")));
    ASSERT_TRUE(parsed.is_array());
    EXPECT_EQ(parsed[0]["name"], "dir \"q\"");
    EXPECT_EQ(encodeEntries(entries, {}), "[]");
    EXPECT_EQ(encodeListing(scanListing(f.win(), false), {}), "[]");
}

TEST(Listing, AnUnfinishedDownloadIsMarkedPartial) {
    Folder f;
    f.file("big.iso", 4096, 1);
    f.file("big.iso.oskdl", 80, 1);         // its resume file: big.iso is not finished
    f.file("done.iso", 4096, 1);            // no resume file beside it
    f.file("orphan.bin.oskdl", 80, 1);      // a resume file alone marks nothing
    f.dir("folder", 1);
    f.dir("folder.oskdl", 1);               // a folder is no resume file, and no folder is partial
    f.file("a", 1, 1);
    f.file("a.oskdl", 1, 1);
    std::set<std::string> partial;
    for (const auto& e : listDir(f.win(), false))
        if (e.Partial) partial.insert(e.Name);
    EXPECT_EQ(partial, (std::set<std::string>{"a", "big.iso"}));
    util::Json listed = util::parseJson(list(listDirectory, f.win(), false, "name", "asc").text);
    size_t marked = 0;
    for (const auto& e : listed) {
        bool expected = partial.count(e["name"].get<std::string>()) > 0;
        EXPECT_EQ(e.contains("partial") && e["partial"] == true, expected) << e.dump();
        marked += expected;
    }
    EXPECT_EQ(marked, 2u);
    std::vector<fileEntry> entries = listDir(f.win(), false);
    ListingTable t = scanListing(f.win(), false);
    EXPECT_EQ(encodeListing(t, sortOrderOf(t, "size", "asc")), encodeEntries(entries, sortOrder(entries, "size", "asc")));
}

// A host that takes texts as they are gets the listing unescaped, in order with the scripts.
TEST(Listing, TextSinkGetsTheListingAsItIs) {
    Folder f;
    f.file("say \"hi\"", 1, 1);
    Settings s;
    std::vector<std::string> got;
    util::Emitter e{[&](std::string script) { got.push_back("script " + script); },
                    [&](std::string_view name, std::string text) { got.push_back(std::string(name) + " " + text); }};
    listDirectory(s, e, f.win());
    util::emit(e, util::Signal::InitFinished);
    listDlDirectory(s, e, f.win());
    const std::string path = util::jsonString(f.win() + "\\say \"hi\"");
    EXPECT_EQ(got, (V{"directory_listing [{\"name\":\"say \\\"hi\\\"\",\"path\":" + path +
                          ",\"is_dir\":false,\"size\":1,\"mtime\":1,\"hidden\":false}]",
                      "script window.__emit && window.__emit(\"init_finished\")", "dl_directory_listing []"}));
}

// Parts of any size join to the whole text, and each one ends after an entry (or the bracket),
// so that each is whole UTF-8 text on its own.
TEST(Listing, PartsJoinToTheListingCutAfterEntries) {
    Folder f;
    for (int i = 0; i < 40; ++i) f.file("n\xC3\xA9" + std::to_string(i) + (i % 3 ? " \"q\"" : ""), i, i);
    ListingTable t = scanListing(f.win(), false);
    const std::vector<uint32_t> order = sortOrderOf(t, "name", "asc");
    const std::string whole = encodeListing(t, order);
    const std::pair<size_t, size_t> sizes[] = {{1, 0},      {150, 0},    {1000, 0}, {whole.size(), 0}, {0, 0},
                                               {1000, 150}, {150, 1000}, {0, 150},  {1000, 1}};
    for (auto [partBytes, firstBytes] : sizes) {
        SCOPED_TRACE(std::to_string(partBytes) + " first " + std::to_string(firstBytes));
        std::vector<std::string> parts;
        int lasts = 0;
        encodeListingInParts(
            t, order, partBytes,
            [&](std::string part, bool last) {
                parts.push_back(std::move(part));
                lasts += last;
            },
            firstBytes);
        EXPECT_EQ(lasts, 1);
        std::string joined;
        for (const auto& p : parts) {
            EXPECT_TRUE(p.back() == '}' || p.back() == ']') << p;
            joined += p;
        }
        EXPECT_EQ(joined, whole);
        if (partBytes == 1) {
            EXPECT_EQ(parts.size(), order.size());
        }
        if (partBytes == 0) {
            EXPECT_EQ(parts.size(), 1u);
        }
        // A smaller first part holds fewer entries than the next one; one entry at the least.
        auto entries = [](const std::string& p) {
            size_t n = 0;
            for (size_t at = p.find("{\"name\""); at != std::string::npos; at = p.find("{\"name\"", at + 1)) ++n;
            return n;
        };
        if (firstBytes != 0 && partBytes != 0) {
            ASSERT_GT(parts.size(), 1u);
            EXPECT_GE(entries(parts[0]), 1u);
            EXPECT_LE(entries(parts[0]), entries(parts[1]));
        }
        if (firstBytes == 150 && partBytes == 1000) {
            EXPECT_LT(entries(parts[0]), entries(parts[1]));
        }
    }
}

// A host that takes parts gets the listing's last part in order with the scripts, with the count
// of parts sent before it, all of one text.
TEST(Listing, PartSinkGetsTheListingInOrder) {
    Folder f;
    for (int i = 0; i < 9000; ++i) f.file("file number " + std::to_string(i) + ".txt", i, i);
    Settings s;
    std::vector<std::string> got;
    std::string joined;
    std::set<uint64_t> ids;
    util::Emitter e{[&](std::string script) { got.push_back("script " + script); },
                    [&](std::string_view name, std::string text) { got.push_back(std::string(name) + " " + text); },
                    [&](std::string_view name, uint64_t id, std::string part) {
                        ids.insert(id);
                        joined += part;
                        got.push_back("part of " + std::string(name));
                    },
                    [&](std::string_view name, uint64_t id, size_t count, std::string last) {
                        ids.insert(id);
                        joined += last;
                        got.push_back(std::string(name) + " end of " + std::to_string(count));
                    }};
    listDirectory(s, e, f.win());
    util::emit(e, util::Signal::InitFinished);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[got.size() - 2], "directory_listing end of " + std::to_string(got.size() - 1));
    EXPECT_EQ(got.back(), "script window.__emit && window.__emit(\"init_finished\")");
    EXPECT_EQ(got.front(), "part of directory_listing");
    EXPECT_EQ(ids.size(), 1u);
    ListingTable t = scanListing(f.win(), false);
    EXPECT_EQ(joined, encodeListing(t, sortOrderOf(t, "date", "desc")));
}

TEST(Listing, SortItemsSortsInPlaceAsTheOrderSays) {
    Folder f;
    f.file("b.txt", 3, 30);
    f.file("a.jpg", 1, 20);
    f.dir("d", 10);
    f.file("c", 2, 40);
    for (const char* field : {"name", "size", "type", "date"}) {
        std::vector<fileEntry> entries = listDir(f.win(), false);
        std::vector<uint32_t> order = sortOrder(entries, field, "desc");
        V want;
        for (uint32_t i : order) want.push_back(entries[i].Name);
        sortItems(entries, field, "desc");
        V got;
        for (const auto& e : entries) got.push_back(e.Name);
        EXPECT_EQ(got, want) << field;
        EXPECT_EQ(got.front(), "d") << field;
    }
}

TEST(Listing, ExtensionIsFromTheLastDot) {
    struct Case {
        const char *name, *ext;
    } cases[] = {{"x.tar.gz", ".gz"}, {".gitignore", ".gitignore"}, {"README", ""}, {"a.", "."}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(extensionOf(c.name), c.ext) << c.name;
}
