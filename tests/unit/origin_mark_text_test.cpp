// The text of a file's origin mark: the Zone.Identifier stream as Windows reads it, and the URLs
// as a mark keeps them.
#include <gtest/gtest.h>

#include "platform/origin_mark.h"

using platform::OriginMark;

TEST(OriginMarkText, UrlsKeepNoCredentialsFragmentOrLineBreak) {
    struct Case {
        const char *url, *kept;
    } cases[] = {
        {"https://example.org/a/b.zip?x=1", "https://example.org/a/b.zip?x=1"},
        {"https://user:secret@example.org/b.zip", "https://example.org/b.zip"},
        {"http://a@b@example.org:8080/b.zip", "http://example.org:8080/b.zip"},
        {"https://example.org/b.zip#sha256=abc", "https://example.org/b.zip"},
        {"https://example.org/p?mail=a@b.org", "https://example.org/p?mail=a@b.org"},
        {"https://example.org/a\r\nZoneId=0", "https://example.org/a%0D%0AZoneId=0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::urlForMark(c.url), c.kept) << c.url;
}

TEST(OriginMarkText, ZoneIdentifierWrittenAndRead) {
    OriginMark m{3, "https://example.org/f.zip", "https://example.org/page"};
    EXPECT_EQ(platform::zoneIdentifierText(m),
              "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://example.org/page\r\nHostUrl=https://example.org/f.zip\r\n");
    EXPECT_EQ(platform::zoneIdentifierText({3, "https://example.org/f.zip", ""}),
              "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.org/f.zip\r\n");
    // A URL cannot add a line that lowers the zone.
    std::string forged = platform::zoneIdentifierText({3, "https://e.org/\r\nZoneId=0\r\n", ""});
    auto read = platform::parseZoneIdentifier(forged);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->zone, 3);
    EXPECT_EQ(forged.find("\r\nZoneId=0"), std::string::npos);

    // As other programs write it: other sections and keys, either line end, the first value wins.
    auto browser = platform::parseZoneIdentifier(
        "[Other]\nZoneId=0\n[ZoneTransfer]\r\nZoneId=3\r\nLastWriterPackageFamilyName=Browser\r\n"
        "HostUrl=https://cdn.example/x.exe\nHostUrl=https://other.example/\r\n");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->zone, 3);
    EXPECT_EQ(browser->hostUrl, "https://cdn.example/x.exe");
    EXPECT_EQ(browser->referrerUrl, "");
    auto intranet = platform::parseZoneIdentifier("[ZoneTransfer]\r\nZoneId=1\r\n");
    ASSERT_TRUE(intranet);
    EXPECT_EQ(intranet->zone, 1);
    for (const char* text : {"", "[ZoneTransfer]\r\nHostUrl=https://e.org/\r\n", "ZoneId=3\r\n",
                             "[ZoneTransfer]\r\nZoneId=three\r\n", "[ZoneTransfer]\r\nZoneId=-1\r\n"})
        EXPECT_FALSE(platform::parseZoneIdentifier(text)) << text;
}
