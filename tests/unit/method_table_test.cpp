/*
 * Holds the C++ method and signal tables against the bridge script that the page runs, and checks
 * that handlers refuse arguments of the wrong number or type. The names are cut out of the
 * script's text and compared by position, so an entry that is added, renamed or moved on one side
 * alone fails. The remaining tests look up rows of kMethods by name and call their handlers
 * directly with a fresh App.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "host/embedded.h"
#include "host/methods.h"

namespace {
// The quoted names of one `var <list> = [...]` array in the bridge script.
std::vector<std::string> bridgeList(const std::string& var) {
    std::string src = bridgeScript();
    // The array must be written exactly in this form. If it is not found, start is npos and substr
    // throws, so the test fails and does not compare an empty list.
    auto start = src.find("var " + var + " = [");
    auto end = src.find("];", start);
    std::string body = src.substr(start, end - start);
    std::vector<std::string> names;
    // Matches lower-case letters and underscores only; a name with a digit would be skipped and
    // show up as a difference in size.
    std::regex quoted("\"([a-z_]+)\"");
    for (std::sregex_iterator it(body.begin(), body.end(), quoted), stop; it != stop; ++it) names.push_back((*it)[1]);
    return names;
}
}  // namespace

TEST(MethodTable, BridgeScriptListsBothTablesInOrder) {
    EXPECT_TRUE(methodTableValid());
    auto methods = bridgeList("methods");
    ASSERT_EQ(methods.size(), kMethods.size());
    for (size_t i = 0; i < kMethods.size(); ++i) EXPECT_EQ(methods[i], kMethods[i].name) << i;
    auto signals = bridgeList("signals");
    ASSERT_EQ(signals.size(), kSignalCount);
    for (size_t i = 0; i < kSignalCount; ++i) EXPECT_EQ(signals[i], kSignals[i]) << i;
}

TEST(MethodTable, EverySignalHasItsNameInTheTableAndThePageList) {
    const auto page = bridgeList("signals");
    ASSERT_EQ(page.size(), kSignalCount);
    std::set<size_t> seen;
// Expanded once for each entry of OSKELI_SIGNALS. Distinct ids below kSignalCount, together with
// the size check at the end, mean that the ids cover each table slot exactly once.
#define EXPECT_SIGNAL_NAMED(id, name)                                       \
    {                                                                       \
        const size_t i = static_cast<size_t>(util::Signal::id);            \
        EXPECT_TRUE(seen.insert(i).second) << name;                         \
        ASSERT_LT(i, kSignalCount) << name;                                 \
        EXPECT_EQ(util::signalName(util::Signal::id), name);                \
        EXPECT_EQ(kSignals[i], name);                                       \
        EXPECT_EQ(page[i], name);                                           \
    }
    OSKELI_SIGNALS(EXPECT_SIGNAL_NAMED)
#undef EXPECT_SIGNAL_NAMED
    EXPECT_EQ(seen.size(), kSignalCount);
}

TEST(MethodTable, RowsCarryTheirArgumentKinds) {
    const std::map<std::string_view, std::string_view> some = {
        {"get_version", ""},        {"set_clipboard", "l"}, {"delete_files", "sb"},
        {"paste_files", "sss"},     {"set_show_hidden", "b"}, {"start_paste_job", "ssss"},
    };
    // Counts the matches, so that a method missing from kMethods fails the test and is not
    // silently passed over.
    size_t found = 0;
    for (const auto& m : kMethods) {
        EXPECT_EQ(m.args.find_first_not_of("sbil"), std::string_view::npos) << m.name;
        if (auto it = some.find(m.name); it != some.end()) {
            EXPECT_EQ(m.args, it->second) << m.name;
            ++found;
        }
    }
    EXPECT_EQ(found, some.size());
}

TEST(MethodTable, HandlersDecodeStrictly) {
    App app;
    auto handler = [](std::string_view name) {
        for (const auto& m : kMethods)
            if (m.name == name) return m.handler;
        return Handler{nullptr};
    };
    Handler version = handler("get_version");
    ASSERT_NE(version, nullptr);
    // Handlers return JSON text, hence the quotes inside the expected string.
    EXPECT_EQ(version(app, util::Json::array()), "\"2.0.0\"");
    EXPECT_THROW(version(app, util::Json::array({1})), BindError);
    Handler sort = handler("set_sort");
    EXPECT_THROW(sort(app, util::Json::array({"name"})), BindError);
    EXPECT_THROW(sort(app, util::Json::array({"name", 3})), BindError);
    // The text "true" must not be converted to a boolean.
    Handler hidden = handler("set_show_hidden");
    EXPECT_THROW(hidden(app, util::Json::array({"true"})), BindError);
}
