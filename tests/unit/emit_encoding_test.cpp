/*
 * Pins the exact text that carries a signal to the page and the JSON text written by the same
 * utilities. A signal name and its arguments become one guarded script call, with strings and
 * numbers encoded as JSON; the emitter hands that script to its sink. The expected values are
 * compared byte for byte, so a change in escaping, number format or key order shows up here.
 */
#include <gtest/gtest.h>

#include "util/emit.h"
#include "util/json.h"

using util::signalScript;

TEST(EmitEncoding, ScriptShapes) {
    EXPECT_EQ(signalScript(util::Signal::InitFinished), R"(window.__emit && window.__emit("init_finished"))");
    EXPECT_EQ(signalScript(util::Signal::DownloadProgress, "id1", "a.zip", 42, "info", 1.5, "00:03", int64_t{10}, int64_t{20}),
              R"(window.__emit && window.__emit("download_progress","id1","a.zip",42,"info",1.5,"00:03",10,20))");
    EXPECT_EQ(signalScript(util::Signal::ShowHiddenChanged, true), R"(window.__emit && window.__emit("show_hidden_changed",true))");
}

TEST(EmitEncoding, StringEscapes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\Users\\me", R"("C:\\Users\\me")"},
        {"a\nb\r\tc", R"("a\nb\r\tc")"},
        {"\x01", R"("\u0001")"},
        {"<script>&", R"("\u003cscript\u003e\u0026")"},
        {"x\xE2\x80\xA8y\xE2\x80\xA9z", R"("x\u2028y\u2029z")"},
        {"ok \xC3\xA9 \xF0\x9F\x98\x80", "\"ok \xC3\xA9 \xF0\x9F\x98\x80\""},
        {"bad \xFF end", "\"bad \xEF\xBF\xBD end\""},
        {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\""},          // truncated sequence: one U+FFFD
        {"sur \xED\xA0\x80", "\"sur \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogates are invalid
        {"", R"("")"},
    };
    // The input is streamed on failure because the cases carry no name of their own.
    for (const auto& c : cases) EXPECT_EQ(util::jsonString(c.in), c.out) << c.in;
}

// A whole double loses its fraction, an exponent has at least two digits, and infinity becomes
// null because JSON has no way to write it.
TEST(EmitEncoding, Numbers) {
    std::string s;
    util::appendJsonNumber(s, 3.0);
    s += ' ';
    util::appendJsonNumber(s, 0.1);
    s += ' ';
    util::appendJsonNumber(s, -2.5e-7);
    s += ' ';
    util::appendJsonNumber(s, 1.0 / 0.0);
    EXPECT_EQ(s, "3 0.1 -2.5e-07 null");
}

TEST(EmitEncoding, EmitterDropsWithoutSink) {
    util::Emitter none;
    util::emit(none, util::Signal::InitFinished);  // no sink: dropped, no crash
    std::vector<std::string> got;
    util::Emitter rec{[&](std::string s) { got.push_back(std::move(s)); }};
    util::emit(rec, util::Signal::ThemeChanged, "dark");
    util::emit(rec, util::Signal::InitFinished);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], R"(window.__emit && window.__emit("theme_changed","dark"))");
}

// The keys are not in alphabetical order, so both layouts also prove that insertion order is kept.
// An empty array stays on one line even when indenting.
TEST(JsonDump, IndentedFileLayout) {
    util::Json j = util::Json::object();
    j["a"] = "x<y";
    j["list"] = util::Json::array({"p", "q"});
    j["empty"] = util::Json::array();
    j["none"] = nullptr;
    j["n"] = 5;
    EXPECT_EQ(util::dumpJson(j, 4),
              "{\n    \"a\": \"x\\u003cy\",\n    \"list\": [\n        \"p\",\n        \"q\"\n    ],\n"
              "    \"empty\": [],\n    \"none\": null,\n    \"n\": 5\n}");
    EXPECT_EQ(util::dumpJson(j), R"({"a":"x\u003cy","list":["p","q"],"empty":[],"none":null,"n":5})");
}
