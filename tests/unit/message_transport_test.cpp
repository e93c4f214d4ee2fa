// The page side of the message transport (host/message_frames.h), run by Node.js against a
// stand-in for window.chrome.webview: what the page posts for a call and a drop, and what each
// of the host's frames hands to the bridge.
#include <gtest/gtest.h>

#include <fstream>

#include "host/message_frames.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "util/json_read.h"

namespace {

// The stand-in records every message the page posts; `deliver` hands the page a host frame; the
// bridge's entry points record what they are given.
constexpr const char* kStandIn = R"JS(
var window = globalThis;
var print = console.log;
console.log = function () {};  // what the page logs is not the result
var listeners = {}, posted = [], seen = [];
window.addEventListener = function (type, fn, capture) { listeners["window:" + type] = { fn: fn, capture: capture }; };
window.chrome = { webview: {
  addEventListener: function (type, fn) { listeners[type] = fn; },
  postMessage: function (m) { posted.push(m); },
  postMessageWithAdditionalObjects: function (m, objects) { posted.push(m + " +" + objects.length); }
} };
function deliver(data) { listeners.message({ data: data }); }
window.__emit = function () { seen.push(["emit"].concat(Array.prototype.slice.call(arguments))); };
window.__textPart = function (id, text, name) { seen.push(["part", id, text, name]); };
window.__textEnd = function (name, id, count, text) { seen.push(["end", name, id, count, text]); };
)JS";

constexpr const char* kDriver = R"JS(
(async function () {
  var results = [];
  var listing = window.b_list_directory("C:\\a", 2);
  var version = window.b_get_version();
  var first = JSON.parse(posted[0].slice(1)).id;
  // The ids as the host sees them, counted from the first.
  posted = posted.map(function (m) { var c = JSON.parse(m.slice(1)); c.id -= first - 1; return "c" + JSON.stringify(c); });
  var reply = function (id, rest) { deliver("r{\"id\":" + (first + id - 1) + "," + rest + "}"); };
  deliver("j[\"theme_changed\",\"dark\",true,3]");
  deliver("j[\"init_finished\"]");
  deliver("j[broken");
  deliver("tdirectory_listing\n[\"a\nb\"]");
  deliver("p4\ndirectory_listing\n[{\"n\":1},");
  deliver("e4\n2\ndirectory_listing\n{}]\n");
  reply(2, "\"result\":\"2.0.0\"");
  reply(1, "\"error\":\"unknown method\"");
  reply(9, "\"result\":1");
  deliver("r{\"id\":1,\"result\":1}");  // an id of no call of this document
  results.push(await version);
  try { await listing; results.push("resolved"); } catch (e) { results.push("rejected: " + e.message); }
  var drop = listeners["window:drop"];
  drop.fn({ clientX: 12, clientY: 34.5, shiftKey: true, dataTransfer: { files: [{}, {}], types: ["Files"] } });
  drop.fn({ clientX: 1, clientY: 1, shiftKey: false, dataTransfer: { files: [{}], types: ["Files", "application/x-oskeli-entries"] } });
  drop.fn({ clientX: 1, clientY: 1, shiftKey: false, dataTransfer: { files: [], types: [] } });
  print(JSON.stringify({ posted: posted, seen: seen, results: results, capture: drop.capture,
                               unbound: typeof window.b_other, first: first }));
})();
)JS";

TEST(MessageTransport, PostsCallsAndDropsAndHandsEachFrameToTheBridge) {
    if (runProgram({"sh", "-c", "command -v node"}).empty()) GTEST_SKIP() << "Node.js is not installed";
    TempDir dir;
    dir.write("page.js", std::string(kStandIn) + messageTransportScript("[\"b_list_directory\",\"b_get_version\"]") +
                             kDriver);
    util::Json out = util::parseJson(runProgram({"node", dir.native("page.js")}));
    ASSERT_TRUE(out.is_object()) << "node printed no result";
    EXPECT_EQ(out["posted"], util::parseJson(R"([
      "c{\"id\":1,\"name\":\"b_list_directory\",\"args\":[\"C:\\\\a\",2]}",
      "c{\"id\":2,\"name\":\"b_get_version\",\"args\":[]}",
      "d{\"x\":12,\"y\":34.5,\"move\":true} +2"])"));
    EXPECT_EQ(out["seen"], util::parseJson(R"([
      ["emit", "theme_changed", "dark", true, 3],
      ["emit", "init_finished"],
      ["emit", "directory_listing", "[\"a\nb\"]"],
      ["part", 4, "[{\"n\":1},", "directory_listing"],
      ["end", "directory_listing", 4, 2, "{}]\n"]])"));
    EXPECT_EQ(out["results"], util::parseJson(R"(["2.0.0", "rejected: unknown method"])"));
    EXPECT_EQ(out["capture"], true);
    EXPECT_EQ(out["unbound"], "undefined");
    EXPECT_GT(out["first"].get<double>(), 1);
    EXPECT_LT(out["first"].get<double>(), 1e15);  // the host reads ids of up to 15 digits
}

}  // namespace
