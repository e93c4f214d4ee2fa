#include <gtest/gtest.h>

#include "update/installer_download.h"
#include "update/release_info.h"
#include "update/version.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

std::string ldJson(const std::string& json) { return "<script type=\"application/ld+json\">" + json + "</script>"; }

struct ReleaseCase {
    const char* name;
    std::string body;
    std::string latest, url, notes;  // latest "" = no release found
};

void expectReleases(const std::vector<ReleaseCase>& cases) {
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = readReleaseInfo(c.body);
        ASSERT_EQ(r.has_value(), !c.latest.empty());
        if (!r) continue;
        EXPECT_EQ(r->latest, c.latest);
        EXPECT_EQ(r->url, c.url);
        EXPECT_EQ(r->notes, c.notes);
    }
}

}  // namespace

TEST(CompareSemver, ComparesTheFirstThreeNumericParts) {
    struct Case {
        const char *a, *b;
        int want;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"2.1", "2.0.0", 1},
             {"v2.1", "2.0.0", 1},
             {" v2.0.1 ", "2.0.0", 1},
             {"2.0.0.9", "2.0.0", 0},      // a fourth part does not count
             {"2.0.1-beta", "2.0.0", 0},   // not a number: 0
             {"10.0", "9.9", 1},
             {"2", "2.0.0", 0},
             {"1.9.9", "2.0.0", -1},
             {"V2.1", "2.0.0", -1},        // only a lower-case v is dropped
             {"vv2", "2", -1},             // only one
             {"2. 1 .0", "2.1", 0},        // parts are trimmed
             {"+3", "2", 1},
             {"-1", "0", -1},
             {"+-1", "0", 0},
             {"", "0.0.0", 0},
             {"99999999999999999999", "1", -1},  // out of range: 0
             {"9223372036854775807", "-9223372036854775808", 1},
         }) {
        EXPECT_EQ(sign(compareSemver(c.a, c.b)), c.want) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareSemver(c.b, c.a)), -c.want) << c.b << " vs " << c.a;
    }
}

TEST(ReleaseInfo, AppPageJsonLd) {
    const std::string app = R"({"@type":"SoftwareApplication","softwareVersion":" v2.1 ","downloadUrl":" https://x/s.exe ","releaseNotes":" Faster. "})";
    expectReleases({
        {"one block, values trimmed", "<html>" + ldJson(app) + "</html>", "2.1", "https://x/s.exe", "Faster."},
        {"organisation first, application second",
         ldJson(R"({"@type":"Organization","name":"Oskeli"})") + ldJson(app), "2.1", "https://x/s.exe", "Faster."},
        {"application third in @graph",
         ldJson(R"({"@context":"https://schema.org","@graph":[{"@type":"WebSite"},{"@type":"Organization"},)" + app + "]}"),
         "2.1", "https://x/s.exe", "Faster."},
        {"a list of objects", ldJson(R"([{"name":"site"},{"softwareVersion":"3.0"}])"), "3.0", "", ""},
        {"tag and attribute in any case, single quotes, line breaks",
         "<SCRIPT id=x\nTYPE = 'Application/LD+JSON' data-a=\"1\">\n" + app + "\n</Script>", "2.1", "https://x/s.exe",
         "Faster."},
        {"keys in another case", ldJson(R"({"SOFTWAREVERSION":"2.2","DownloadURL":"https://x/a.exe"})"), "2.2",
         "https://x/a.exe", ""},
        {"empty and broken blocks are skipped", ldJson("  ") + ldJson("{oops") + ldJson(app), "2.1", "https://x/s.exe",
         "Faster."},
        {"a wrongly typed field spoils its object", ldJson(R"({"softwareVersion":2.5})") + ldJson(app), "2.1",
         "https://x/s.exe", "Faster."},
        {"each block ends at its own closing tag", ldJson(R"({"softwareVersion":"2.3"})") + ldJson(app), "2.3", "", ""},
        {"other script types are not read", "<script type=\"text/javascript\">" + app + "</script>", "", "", ""},
        {"no blocks", "<html><body>nothing</body></html>", "", "", ""},
        {"a block without a version", ldJson(R"({"@graph":[{"name":"a"}]})"), "", "", ""},
        {"a tag without the type, then one with it",
         "<script src=x></script><script data-type=\"application/ld+json\">" + app + "</script>", "2.1",
         "https://x/s.exe", "Faster."},
        {"the type inside another attribute's value of a closed tag does not count",
         "<script type=text/x><!-- type='application/ld+json' -->" + app + "</script>", "", "", ""},
        {"no closing tag", "<script type='application/ld+json'>" + app, "", "", ""},
        {"invalid UTF-8 around the block", "\xff\xfe" + ldJson(app) + "\xc3", "2.1", "https://x/s.exe", "Faster."},
    });
    auto page = parseAppPage(ldJson(R"({"@type":"SoftwareApplication","name":"Oskeli","url":"https://x/app"})") + ldJson(app));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Type, "SoftwareApplication");
    EXPECT_EQ(page->SoftwareVersion, " v2.1 ");
}

TEST(ReleaseInfo, JsonDocuments) {
    auto release = [](const std::string& assets) {
        return R"({"tag_name":"v2.4.0","html_url":"https://x/releases/2.4.0","assets":[)" + assets + "]}";
    };
    expectReleases({
        {"first setup executable wins",
         release(R"({"name":"tool.zip","browser_download_url":"u1"},{"name":"app.exe","browser_download_url":"u2"},)"
                 R"({"name":"app-setup.exe","browser_download_url":"u3"},{"name":"Other-Setup.EXE","browser_download_url":"u4"})"),
         "2.4.0", "u3", "https://x/releases/2.4.0"},
        {"else the last executable",
         release(R"({"name":"a.exe","browser_download_url":"u1"},{"name":"tool.zip","browser_download_url":"u2"},)"
                 R"({"name":"b.EXE","browser_download_url":"u3"},{"name":"exe","browser_download_url":"u4"})"),
         "2.4.0", "u3", "https://x/releases/2.4.0"},
        {"no executable", release(R"({"name":"tool.zip","browser_download_url":"u1"})"), "2.4.0", "",
         "https://x/releases/2.4.0"},
        {"the extension of the name's last element",
         release(R"({"name":"setup.exe/readme","browser_download_url":"u1"})"), "2.4.0", "", "https://x/releases/2.4.0"},
        {"release keys in another case", R"({"Tag_Name":"2.5","HTML_URL":"p"})", "2.5", "", "p"},
        {"a tag keeps its blanks", R"({"tag_name":" v2.6"})", " v2.6", "", ""},
        {"manifest", R"({"version":"2.7.1","url":"https://x/i.exe","notes":"n"})", "2.7.1", "https://x/i.exe", "n"},
        {"manifest version unchanged", R"({"version":"v2.8 "})", "v2.8 ", "", ""},
        {"release without a tag falls back to the manifest", R"({"tag_name":"","version":"2.9"})", "2.9", "", ""},
        {"malformed assets spoil the release, not the manifest", R"({"tag_name":"3.0","assets":"x","version":"2.9"})",
         "2.9", "", ""},
        {"nothing usable", R"({"name":"x"})", "", "", ""},
        {"not JSON", "<html>", "", "", ""},
        {"a list", R"([{"version":"2.9"}])", "", "", ""},
    });
}

TEST(InstallerFileName, FromTheAddress) {
    for (auto [url, want] : std::initializer_list<std::pair<const char*, const char*>>{
             {"https://x/files/My%20App%202.1.exe?v=1", "My20App202.1.exe"},
             {"https://x/files/", "OskeliFileExplorer-Setup.exe"},
             {"https://x/a\\b\\Setup (64-bit)_v2.exe#top", "Setup (64-bit)_v2.exe"},
             {"https://x/d/C:setup.exe", "setup.exe"},
             {"https://x/d/  Ünïcode name.exe  ", "ncode name.exe"},
             {"https://x/d/..", "OskeliFileExplorer-Setup.exe"},
             {"https://x/d/%2e%2e", "2e2e"},
             {"https://x/get?file=/y/z.exe", "z.exe"},
         })
        EXPECT_EQ(installerFileName(url), want) << url;
}
