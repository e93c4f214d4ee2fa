// The user's passing notes: each worded in English and in Persian in one table, the facts put in
// where their placeholders stand, and shown in the language the user chose.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/call_method.h"
#include "support/path_lists.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/notices.h"

using util::Language;
using util::Notice;

namespace {

// The placeholders "{0}" ... "{9}" a text holds, in order of their number.
std::vector<int> placeholders(const std::string& text) {
    std::vector<int> found;
    for (int n = 0; n < 10; ++n)
        if (text.find("{" + std::to_string(n) + "}") != std::string::npos) found.push_back(n);
    return found;
}

// The last toast the recorder saw.
std::string lastToast(SignalRecorder& rec) {
    auto got = rec.snapshot();
    for (auto it = got.rbegin(); it != got.rend(); ++it)
        if (it->name == "error_toast") return it->args.at(0).get<std::string>();
    return "";
}

}  // namespace

TEST(Notices, EveryNoteHasBothWordingsWithTheSamePlaceholders) {
    for (int i = 0; i <= static_cast<int>(Notice::MoreNames); ++i) {
        SCOPED_TRACE(i);
        const auto n = static_cast<Notice>(i);
        const std::string english = util::noticeText(n, Language::English);
        const std::string persian = util::noticeText(n, Language::Persian);
        EXPECT_FALSE(english.empty());
        EXPECT_NE(english, persian);
        // Persian letters lie in U+0600..U+06FF, two bytes opening with 0xD8..0xDB.
        EXPECT_NE(persian.find_first_of("\xD8\xD9\xDA\xDB"), std::string::npos) << persian;
        EXPECT_EQ(placeholders(english), placeholders(persian)) << english << " / " << persian;
    }
}

TEST(Notices, FactsStandWhereTheirPlaceholdersAre) {
    EXPECT_EQ(util::noticeText(Notice::NoRoomForDownload, Language::English, {"big.iso", "700.0", "12.5"}),
              "Not enough disk space for big.iso: 700.0 MB needed, 12.5 MB free");
    // A fact is put in as it is, never read for placeholders of its own.
    EXPECT_EQ(util::noticeText(Notice::RestoreFailed, Language::English, {"{0} and {1}.txt"}),
              "Could not restore {0} and {1}.txt");
    // A missing fact leaves its placeholder standing rather than reading past the list.
    EXPECT_EQ(util::noticeText(Notice::ArchiveCreated, Language::English), "Archive created: {0}");
    EXPECT_EQ(util::noticeText(Notice::ArchiveCreated, Language::Persian, {"a.zip"}), "آرشیو ساخته شد: a.zip");
}

TEST(Notices, ItemsGivenBackAfterAnInterruptedPaste) {
    struct Case {
        std::vector<std::string> names;
        Language language;
        const char* shown;
    };
    const Case cases[] = {
        {{}, Language::English, ""},
        {{"C:\\a.txt"},
         Language::English,
         "A paste was interrupted; the items it had set aside are back: \u201cC:\\a.txt\u201d"},
        {{"a", "b", "c"},
         Language::English,
         "A paste was interrupted; the items it had set aside are back: \u201ca\u201d, \u201cb\u201d, \u201cc\u201d"},
        {{"a", "b", "c", "d", "e"},
         Language::English,
         "A paste was interrupted; the items it had set aside are back: \u201ca\u201d, \u201cb\u201d, \u201cc\u201d "
         "and 2 "
         "more"},
        {{"a", "b", "c", "d"},
         Language::Persian,
         "یک جای\u200cگذاری نیمه\u200cکاره ماند؛ مواردی که کنار گذاشته بود برگشتند: «a»، «b»، «c» و 1 مورد دیگر"},
    };
    for (const auto& c : cases) EXPECT_EQ(util::restoredItemsNotice(c.names, c.language), c.shown);
}

// The language the page sets is the one later notes are shown in; a code the settings refuse
// changes nothing.
TEST(Notices, ShownInTheLanguageTheUserChose) {
    struct BackToEnglish {
        ~BackToEnglish() { util::setNoticeLanguage("en"); }
    } afterwards;
    TempHome home;
    App app;
    SignalRecorder rec;
    app.signals = rec.emitter;
    const util::Json cutHome =
        util::Json::array({util::Json::array({win(home.path)}).dump(), "cut", win(home.path / "x")});
    const std::string english = "Cannot move " + win(home.path) + " \u2014 drives and the home folder are protected";
    const std::string persian =
        "جابه\u200cجایی " + win(home.path) + " ممکن نیست \u2014 درایوها و پوشه\u200cی خانه محافظت می\u200cشوند";
    struct Step {
        const char* code;
        const std::string& shown;
    };
    // Notes follow the language while every text of the page does.
    callMethod(app, "set_whole_page_language", util::Json::array({true}));
    const Step steps[] = {{"en", english}, {"fa", persian}, {"de", persian}, {"", persian}, {"en", english}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        callMethod(app, "set_language", util::Json::array({s.code}));
        EXPECT_EQ(callMethod(app, "paste_files", cutHome), "0");
        EXPECT_EQ(lastToast(rec), s.shown);
    }
    EXPECT_EQ(util::noticeLanguage(), Language::English);
    // Otherwise Persian changes the page's main texts only: notes stay English.
    callMethod(app, "set_language", util::Json::array({"fa"}));
    callMethod(app, "set_whole_page_language", util::Json::array({false}));
    EXPECT_EQ(callMethod(app, "paste_files", cutHome), "0");
    EXPECT_EQ(lastToast(rec), english);
    callMethod(app, "set_whole_page_language", util::Json::array({true}));
    EXPECT_EQ(callMethod(app, "paste_files", cutHome), "0");
    EXPECT_EQ(lastToast(rec), persian);
}
