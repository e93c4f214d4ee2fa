// Call frames of both web hosts: every call that names an id can be answered, whatever else
// is wrong with it, and nesting is bounded before anything walks the value.
#include <gtest/gtest.h>

#include "host/bindings.h"
#include "host/call_frame.h"
#include "util/json_read.h"

namespace {
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
}  // namespace

TEST(CallFrame, DecodesCallsAndRecoversTheIdOfMalformedOnes) {
    struct Case {
        std::string frame, id, name, args, error;
    };
    const Case cases[] = {
        {R"({"id":7,"name":"b_get_version","args":[]})", "7", "b_get_version", "[]", ""},
        {R"({"id":8,"name":"b_set_theme","args":["dark"]})", "8", "b_set_theme", "[\"dark\"]", ""},
        {R"({"id":9,"name":"b_get_version"})", "9", "b_get_version", "[]", ""},
        // JSON.stringify writes a lone surrogate as an escape, which is not valid JSON text.
        {R"({"id":10,"name":"b_set_theme","args":["\ud800"]})", "10", "", "", "malformed call"},
        {R"({"id":11,"name":"b_set_theme","args":["a\udc00b"]})", "11", "", "", "malformed call"},
        {"{\"id\":12,\"name\":\"b_set_theme\",\"args\":[\"\xff\xfe\"]}", "12", "", "", "malformed call"},
        {"{\"id\":13,\"name\":\"b_paste_files\",\"args\":" + nested(60000) + "}", "13", "", "", "malformed call"},
        {R"({"id":14,"name":"b_set_theme","args":"dark"})", "14", "", "", "malformed call"},
        {R"({"id":15,"name":7,"args":[]})", "15", "", "", "malformed call"},
        {R"({"id":16,"name":"b_x","args":[)", "16", "", "", "malformed call"},  // cut short
        {R"({"id":"s1","name":"b_get_version","args":[]})", "\"s1\"", "b_get_version", "[]", ""},
        // No id that could be answered.
        {R"({"name":"b_get_version","args":[]})", "", "", "", "malformed call"},
        {R"({"id":{"a":1},"name":"b_get_version"})", "", "", "", "malformed call"},
        {R"([1,2,3])", "", "", "", "malformed call"},
        {"", "", "", "", "malformed call"},
        {"\xff\xff", "", "", "", "malformed call"},
        {nested(100000), "", "", "", "malformed call"},
        {R"({"id":1234567890123456789,"name":"b_x"})", "1234567890123456789", "b_x", "[]", ""},
        {R"({"id":12345678901234567890,"name":)", "", "", "", "malformed call"},  // too long to be ours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.substr(0, 80));
        CallFrame f = parseCallFrame(c.frame);
        EXPECT_EQ(f.id, c.id);
        EXPECT_EQ(f.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(f.name, c.name);
            EXPECT_EQ(util::dumpJson(f.args), c.args);
        }
    }
}

TEST(JsonDepth, DeepNestingIsRefusedBeforeParsing) {
    EXPECT_TRUE(util::parseJson(nested(util::kMaxJsonDepth)).is_array());
    EXPECT_TRUE(util::parseJson(nested(util::kMaxJsonDepth + 1)).is_discarded());
    EXPECT_TRUE(util::parseJson(nested(200000)).is_discarded());
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_TRUE(util::parseJson(objects + "1" + std::string(100000, '}')).is_discarded());
    // Brackets inside texts are not nesting.
    EXPECT_EQ(util::parseJson("[\"" + std::string(100000, '[') + "\\\"]\"]").size(), 1u);
    EXPECT_TRUE(util::jsonDepthWithin("[[\"]]]]]\"]]", 2));
    EXPECT_FALSE(util::jsonDepthWithin("[[[", 2));
}

TEST(Bindings, AnswerEveryCallWithItsResultOrWhyItFailed) {
    Bindings b;
    b.add("b_echo", [](const std::string& args) { return args; });
    b.add("b_refuse", [](const std::string&) -> std::string { throw BindError("expected a text"); });
    b.add("b_throw_other", [](const std::string&) -> std::string { throw 7; });
    struct Case {
        std::string frame;
        bool ok;
        std::string text, reply;
    };
    const Case cases[] = {
        {R"({"id":1,"name":"b_echo","args":["a",true]})", true, R"(["a",true])", R"({"id":1,"result":["a",true]})"},
        {R"({"id":2,"name":"b_echo"})", true, "[]", R"({"id":2,"result":[]})"},
        {R"({"id":3,"name":"b_missing","args":[]})", false, "unknown method", R"({"id":3,"error":"unknown method"})"},
        {R"({"id":4,"name":"b_echo","args":{}})", false, "malformed call", R"({"id":4,"error":"malformed call"})"},
        {R"({"id":5,"name":"b_refuse","args":[]})", false, "expected a text", R"({"id":5,"error":"expected a text"})"},
        {R"({"id":6,"name":"b_throw_other","args":[]})", false, "call failed", R"({"id":6,"error":"call failed"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        CallFrame f = parseCallFrame(c.frame);
        CallAnswer a = b.answer(f);
        EXPECT_EQ(a.ok, c.ok);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(replyFrame(f.id, a), c.reply);
    }
    EXPECT_EQ(b.namesJson(), R"(["b_echo","b_refuse","b_throw_other"])");
    EXPECT_EQ(Bindings().namesJson(), "[]");
}
