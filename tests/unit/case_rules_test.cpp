// The case rules that names and paths follow wherever the program runs: the built-in simple case
// tables, and through them the listing's sort and skipped names, search and quick-access pins.
// Both builds run these, the Windows one under wine, over real folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/listing.h"
#include "platform/paths.h"
#include "settings/config.h"
#include "settings/quick_access.h"
#include "support/listing_folder.h"
#include "support/recorder.h"
#include "support/search_tree.h"
#include "support/temp_dir.h"
#include "util/unicode.h"

namespace {

using V = std::vector<std::string>;
const char* kFile = ".oskelifile_explorer_config.json";

std::string utf8(char32_t c) {
    std::string out;
    util::appendUtf8(out, c);
    return out;
}

}  // namespace

TEST(Unicode, IllFormedBytesPassThroughUnchanged) {
    const std::string cases[] = {
        "\xC0\x80",          // overlong NUL
        "\xE0\x80\x81",      // overlong
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xC3",              // cut short
        "A\x80Z",            // stray continuation byte between letters
        "\xFF\xFE",
    };
    for (const std::string& s : cases) {
        std::string lowered = s;
        for (char& ch : lowered)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        EXPECT_EQ(util::toLowerSimple(s), lowered);
        EXPECT_EQ(util::foldCaseSimple(s), lowered);
        EXPECT_EQ(util::trimWhiteSpace(s), s);
    }
}

TEST(Unicode, MappingsAndTrimOnMixedText) {
    EXPECT_EQ(util::toLowerSimple("\xC3\x84pfel \xCE\xA3"), "\xC3\xA4pfel \xCF\x83");  // Äpfel Σ
    EXPECT_EQ(util::foldCaseSimple("Stra\xE1\xBA\x9E" "e"), "stra\xC3\x9F" "e");     // ẞ folds to ß
    EXPECT_EQ(util::toLowerSimple("\xC4\xB0"), "i");                                  // İ lowers to i
    EXPECT_EQ(util::foldCaseSimple("\xC4\xB0"), "\xC4\xB0");                          // İ has no simple folding
    EXPECT_TRUE(util::equalFoldSimple("\xC5\xBFystem", "SYSTEM"));                    // long s
    EXPECT_EQ(util::trimWhiteSpace("\xE2\x80\x83 a b\xC2\xA0\t"), "a b");             // em space, NBSP
    EXPECT_EQ(util::trimWhiteSpace("a\xC3"), "a\xC3");
    EXPECT_EQ(util::trimWhiteSpace(" \xC3 "), "\xC3");
}

// isSkippedName folds only names whose first byte can start "$" or "s" once folded: the tables
// the program folds with must fold nothing else to either.
TEST(Listing, SkippedNameGateCoversEveryCodePointTheTablesFoldToItsFirstLetter) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string f = util::foldCaseSimple(utf8(c));
        if (f == "$") {
            EXPECT_EQ(c, U'$');
        }
        if (f == "s") {
            EXPECT_TRUE(c == U'S' || c == U's' || c == 0x17F) << static_cast<uint32_t>(c);
        }
    }
}

// One name a folder: a Windows folder cannot hold two names that differ in case alone.
TEST(Listing, SkippedNamesInEveryCaseFormEachInAFolderOfItsOwn) {
    const struct {
        const char* name;
        bool isDir, skipped;
    } cases[] = {
        {"$Recycle.Bin", true, true},
        {"$recycle.bin", false, true},
        {"$RECYCLE.BIN", true, true},
        {"SYSTEM VOLUME INFORMATION", true, true},
        {"system volume information", false, true},
        {"\xC5\xBFystem volume information", true, true},   // long s folds to s
        {"Sy\xC5\xBFtem Volume Information", false, true},
        {"System Volume \xC4\xB0nformation", true, false},  // İ has no simple folding (it lowers to i)
        {"\xEF\xBC\x84RECYCLE.BIN", true, false},          // fullwidth dollar sign
        {"System Volume Info", true, false},
        {"$RECYCLE.BIN.old", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        if (c.isDir) f.dir(c.name, 1);
        else f.file(c.name, 1, 1);
        const V listed = c.skipped ? V{} : V{c.name};
        EXPECT_EQ(names(list(listDirectory, f.win(), true, "name", "asc").json), listed);
        EXPECT_EQ(names(list(listDlDirectory, f.win(), true).json), c.isDir ? listed : V{});
    }
}

TEST(Listing, SortTable) {
    Folder f;
    // Enumeration (byte) order: B.txt README Zdir a.TXT adir c.md
    f.dir("Zdir", 50);
    f.dir("adir", 60);
    f.file("a.TXT", 10, 100);
    f.file("README", 20, 200);
    f.file("B.txt", 30, 300);
    f.file("c.md", 40, 400);
    struct Case {
        const char *field, *direction;
        V want;
    } cases[] = {
        {"name", "asc", {"adir", "Zdir", "a.TXT", "B.txt", "c.md", "README"}},
        {"name", "desc", {"Zdir", "adir", "README", "c.md", "B.txt", "a.TXT"}},
        {"size", "asc", {"Zdir", "adir", "a.TXT", "README", "B.txt", "c.md"}},
        {"size", "desc", {"Zdir", "adir", "c.md", "B.txt", "README", "a.TXT"}},  // folders tie: byte order
        {"type", "asc", {"Zdir", "adir", "README", "c.md", "B.txt", "a.TXT"}},   // .TXT and .txt tie
        {"type", "desc", {"Zdir", "adir", "B.txt", "a.TXT", "c.md", "README"}},
        {"date", "asc", {"Zdir", "adir", "a.TXT", "README", "B.txt", "c.md"}},
        {"date", "desc", {"adir", "Zdir", "c.md", "B.txt", "README", "a.TXT"}},
        {"date", "DESC", {"Zdir", "adir", "a.TXT", "README", "B.txt", "c.md"}},  // only exact "desc" reverses
        {"date", "", {"Zdir", "adir", "a.TXT", "README", "B.txt", "c.md"}},
        {"Name", "desc", {"adir", "Zdir", "c.md", "B.txt", "README", "a.TXT"}},  // unknown field: date
        {"", "desc", {"adir", "Zdir", "c.md", "B.txt", "README", "a.TXT"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(list(listDirectory, f.win(), false, c.field, c.direction).json), c.want)
            << c.field << " " << c.direction;
}

TEST(Listing, NameSortLowerCasesWithTheUnicodeSimpleMapping) {
    Folder f;
    for (const char* n : {"\xC3\x89mile", "\xC3\xA9" "clair", "Zoe", "adam", "\xC4\xB0" "z", "ia", "ja"})  // Émile éclair İz
        f.file(n, 1, 1);
    EXPECT_EQ(names(list(listDirectory, f.win(), false, "name", "asc").json),
              (V{"adam", "ia", "\xC4\xB0z", "ja", "Zoe", "\xC3\xA9" "clair", "\xC3\x89mile"}));
}

TEST(Search, WalksDepthFirstInNameOrderThroughNestedFolders) {
    Tree t;
    t.files({"b/deep/x_match.txt", "a_match", "b/match2.log", "c.txt", "b/deep/zz.txt", "B_MATCH/in.txt"});
    // Pre-order, each folder's entries in byte order: "B_MATCH" < "a_match" < "b" < "c.txt".
    EXPECT_EQ(find(t, "match"), (V{"B_MATCH", "a_match", "b/deep/x_match.txt", "b/match2.log"}));
    // An empty or blank query matches everything, the root first.
    V all{"", "B_MATCH", "B_MATCH/in.txt", "a_match", "b", "b/deep", "b/deep/x_match.txt", "b/deep/zz.txt",
          "b/match2.log", "c.txt"};
    EXPECT_EQ(find(t, ""), all);
    EXPECT_EQ(find(t, " \t\u3000"), all);
}

TEST(Search, MatchesCaseInsensitivelyIncludingNonAscii) {
    Tree t;
    t.files({"myfoo.txt", "FOO.TXT", "bar.txt", "ÄPFEL.txt", "apfel.doc", "ΣΟΦΙΑ.md", "Straße.txt", "STRASSE.txt"});
    struct Case {
        const char* query;
        V hits;
    } cases[] = {
        {" Foo ", {"FOO.TXT", "myfoo.txt"}},
        {"äpf", {"ÄPFEL.txt"}},
        {"ÄPF", {"ÄPFEL.txt"}},
        {"σοφ", {"ΣΟΦΙΑ.md"}},
        {"ß", {"Straße.txt"}},  // simple mappings only: "SS" is not "ß"
        {"nothing", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(t, c.query), c.hits) << c.query;
}

TEST(Search, SkipsSystemFoldersBelowTheRootOnly) {
    Tree t;
    t.files({"$Recycle.Bin/old.txt", "system volume information/old.txt", "keep/old.txt"});
    EXPECT_EQ(find(t, "old"), (V{"keep/old.txt"}));
    EXPECT_EQ(find(t, "", "$Recycle.Bin"), (V{"$Recycle.Bin", "$Recycle.Bin/old.txt"}));
}

TEST(QuickAccess, PinUnpinCaseInsensitive) {
    TempHome h;
    Settings s;
    loadConfig(s);
    SignalRecorder rec;
    EXPECT_EQ(getQuickAccess(s), "[]");
    pinFolder(s, rec.emitter, "C:\\Work\\Ünï");
    pinFolder(s, rec.emitter, "c:\\work\\ünÏ");
    pinFolder(s, rec.emitter, "");
    EXPECT_EQ(rec.names().size(), 1u);
    EXPECT_EQ(getQuickAccess(s), R"(["C:\\Work\\Ünï"])");
    unpinFolder(s, rec.emitter, "C:\\elsewhere");
    EXPECT_EQ(rec.names().size(), 2u);
    EXPECT_EQ(rec.got[1].args[0], R"(["C:\\Work\\Ünï"])");
    unpinFolder(s, rec.emitter, "C:\\WORK\\ÜNÏ");
    EXPECT_EQ(getQuickAccess(s), "[]");
    EXPECT_NE(h.read(kFile).find("\"quick_access\": null"), std::string::npos);
}
