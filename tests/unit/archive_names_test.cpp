#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip_archive.h"
#include "support/raw_zip.h"
#include "support/temp_dir.h"
#include "util/name_charset.h"

namespace {

// Names as the writing system stored them, with the text they stand for.
struct CodePageCase {
    const char* charset;
    std::vector<std::pair<std::string, std::string>> names;  // raw bytes, UTF-8
};

const std::vector<CodePageCase>& codePageCases() {
    static const std::vector<CodePageCase> cases = {
        // "94 E1" is also one Shift-JIS character: a European name must not read as Japanese.
        {"CP437",
         {{"Gr\x94\xe1"
           "e/",
           "Größe/"},
          {"Gr\x94\xe1"
           "e/\x9a"
           "bersicht.txt",
           "Größe/Übersicht.txt"},
          {"caf\x82.txt", "café.txt"}}},
        {"CP866",
         {{"\x8e\xe2\xe7\xf1\xe2/", "Отчёт/"},
          {"\x8e\xe2\xe7\xf1\xe2/\xaf\xe0\xa8\xa2\xa5\xe2.txt", "Отчёт/привет.txt"}}},
        // The second byte of 表 and ソ is "\", which must not split the name.
        {"CP932",
         {{"\x95\xf1\x8d\x90\x8f\x91/", "報告書/"},
          {"\x95\xf1\x8d\x90\x8f\x91/\x95\x5c.txt", "報告書/表.txt"},
          {"\x83\x5c\x83t\x83g.txt", "ソフト.txt"}}},
        // Info-ZIP and macOS store UTF-8 without the flag.
        {"UTF-8", {{"na\xc3\xafve.txt", "naïve.txt"}}},
    };
    return cases;
}

}  // namespace

TEST(ArchiveNames, TheCodePageIsJudgedFromAllNamesTogether) {
    for (const auto& c : codePageCases()) {
        std::vector<std::string> raw{"readme.txt"};
        for (const auto& [bytes, text] : c.names) raw.push_back(bytes);
        EXPECT_EQ(util::guessNameCharset(raw), c.charset) << c.names[0].second;
    }
    EXPECT_EQ(util::guessNameCharset({"a.txt", "b/c.txt"}), "");
    EXPECT_EQ(util::guessNameCharset({}), "");
    // One lone accented letter followed by a letter forms a Shift-JIS pair, and is still 437.
    EXPECT_EQ(util::guessNameCharset({"\x8e"
                                      "rger.txt"}),
              "CP437");
    // A name that is no Shift-JIS at all (a lead byte at the end) rules it out for the archive.
    EXPECT_NE(util::guessNameCharset({"\x95\xf1\x8d\x90.txt", "x\x82"}), "CP932");
}

TEST(ArchiveNames, Latin1BytesGiveBackTheStoredBytes) {
    EXPECT_EQ(util::latin1Bytes("abc"), "abc");
    EXPECT_EQ(util::latin1Bytes("caf\xc3\xa9"), "caf\xe9");
    EXPECT_EQ(util::latin1Bytes("\xc2\x80\xc3\xbf"), "\x80\xff");
    EXPECT_EQ(util::latin1Bytes("\xd0\x9e"), "");  // О: past 255, stored as UTF-8
}

TEST(ArchiveNames, ZipNamesInOtherCodePagesAreListedAndExtractedAsTheirText) {
    for (const auto& c : codePageCases()) {
        TempDir t;
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [bytes, text] : c.names)
            entries.emplace_back(bytes, bytes.ends_with('/') ? "" : "content of " + text);
        t.write("n.zip", rawNameZip(entries));

        auto listed = platform::listArchive(t.at("n.zip"));
        ASSERT_TRUE(listed) << c.charset;
        std::vector<std::string> names;
        for (const auto& e : *listed) names.push_back(e.name);
        std::vector<std::string> expected;
        for (const auto& [bytes, text] : c.names) expected.push_back(text);
        EXPECT_EQ(names, expected) << c.charset;

        auto out = platform::extractArchive(t.at("n.zip"), t.at("x"), UINT64_MAX);
        ASSERT_TRUE(out.ok) << c.charset << ": " << out.message;
        for (const auto& [bytes, text] : c.names) {
            if (text.ends_with('/')) EXPECT_TRUE(std::filesystem::is_directory(t.entry("x/" + text))) << text;
            else
                EXPECT_EQ(t.read("x/" + text), "content of " + text) << text;
        }
    }
}
