// Hostile calls through the real method table on a browser-mode host: every method with wrong
// counts, wrong types, huge texts, NUL, invalid UTF-8, relative, UNC and deeply nested arguments.
// Every call must be answered (a JSON result or a rejection), and the host must still answer
// get_version and list_directory afterwards.
//
// Safety of the generator: the process's working folder, USERPROFILE and HOME are a temporary
// folder for the run (XDG folders are the test binary's private ones), every absolute path it
// makes lies inside that folder, relative paths hold no "..", and it never writes a drive root,
// "/" or "\". Methods whose row in the method table says they start other programs, reach the
// network, start file jobs or change the system beyond the temporary home (the folder handler,
// every Recycle Bin) only ever get argument lists that do not decode. Methods that answer in the
// background get absolute paths only, and the search and archive tasks are waited for before the
// folder goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/json_read.h"

namespace fs = std::filesystem;
using util::Json;

namespace {

// Methods that reach outside the program (see effect:: in host/methods.h) only ever get
// argument lists that do not decode.
bool neverDecoded(const Method& m) {
    return (m.effects & (effect::startsProgram | effect::usesNetwork | effect::startsFileJob | effect::changesSystem)) != 0;
}
// Run on background tasks: never given a relative path (the working folder is restored later).
bool inBackground(const Method& m) { return (m.effects & effect::answersInBackground) != 0; }

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A path on a drive letter that names no drive here (wine maps Z: onto the Unix root).
std::string pathOnNoDrive() {
    std::set<char> taken;
    for (const auto& d : platform::drives()) taken.insert(d.letter);
    char letter = 'Z';
    while (taken.count(letter)) --letter;
    return std::string(1, letter) + ":\\no\\such\\drive";
}

class Generator {
public:
    Generator(uint32_t seed, const fs::path& sandbox) : rng_(seed) {
        const fs::path files = sandbox / "files";
        for (const char* rel : {"", "a.txt", "b.png", "c.zip", "sub", "sub/d.txt", "missing", "missing/e.txt"}) {
            fs::path p = *rel ? files / rel : files;
            absolute_.push_back(p.string());
            absolute_.push_back(platform::toWindows(p.string()));
        }
        relative_ = {"rel.txt", "rel\\x", "rel/y", "sub dir\\z.png", ".", "x.zip", std::string(5000, 'r')};
        invalid_ = {"",
                    std::string("a\0b", 3),
                    absolute_[2] + std::string("\0.txt", 5),
                    "\xff\xfe\xfd",
                    "\xed\xa0\x80",  // a UTF-16 surrogate written as UTF-8
                    // A drive path's long form, device paths and a server without a share: refused
                    // (a share's path is a folder the program browses on Windows).
                    "\\\\?\\C:\\nowhere",
                    "\\\\.\\PhysicalDrive0",
                    "\\\\?\\GLOBALROOT\\Device\\Null",
                    "\\\\server",
                    pathOnNoDrive(),
                    "\x01\x02\x7f",
                    std::string(1 << 20, 'A'),
                    "not json",
                    "[1,2,3]",
                    "{\"a\":1}",
                    nestedArrays(60000),
                    "copy",
                    "cut",
                    "name",
                    "desc",
                    "dark"};
        invalid_.push_back(absolute_[0] + "\\\xed\xb0\x80.txt");
    }

    // Every text the generator can give as a path, for the safety check.
    std::vector<std::string> allPaths() const {
        std::vector<std::string> all = absolute_;
        all.insert(all.end(), relative_.begin(), relative_.end());
        all.insert(all.end(), invalid_.begin(), invalid_.end());
        return all;
    }

    // One argument list for `name`: a wrong count, wrong types, or (for most methods) well typed.
    Json arguments(const Method& m) {
        const std::string sig(m.args);
        const bool mayDecode = !neverDecoded(m);
        const bool background = inBackground(m);
        int shape = pick(mayDecode ? 3 : 2);
        Json args = Json::array();
        if (shape == 0) {  // wrong count
            size_t n = sig.size();
            while (n == sig.size()) n = pick(6);
            for (size_t i = 0; i < n; ++i) args.push_back(mayDecode ? anyValue(background, 0) : nonText());
            return args;
        }
        if (shape == 1) {  // right count, at least one argument of a type that does not decode
            if (sig.empty()) {
                args.push_back(nonText());
                return args;
            }
            size_t bad = pick(sig.size());
            for (size_t i = 0; i < sig.size(); ++i)
                args.push_back(i == bad ? wrongType(sig[i]) : (mayDecode ? typed(sig[i], background) : wrongType(sig[i])));
            return args;
        }
        for (char k : sig) args.push_back(typed(k, background));
        return args;
    }

private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    std::string path(bool background) {
        switch (pick(background ? 2 : 3)) {
            case 0: return absolute_[pick(absolute_.size())];
            case 1: return invalid_[pick(invalid_.size())];
            default: return relative_[pick(relative_.size())];
        }
    }

    Json pathList(bool background) {
        Json list = Json::array();
        for (size_t i = 0, n = pick(4); i < n; ++i) list.push_back(path(background));
        return list;
    }

    Json typed(char kind, bool background) {
        switch (kind) {
            case 'b': return pick(3) == 0 ? Json(nullptr) : Json(pick(2) == 1);
            case 'l': return pathList(background);
            default:
                switch (pick(5)) {
                    case 0: return util::dumpJson(pathList(background));  // JSON text of paths
                    case 1: return nullptr;                      // decodes to ""
                    default: return path(background);
                }
        }
    }

    // A value that never decodes as `kind`.
    Json wrongType(char kind) {
        for (;;) {
            Json v = nonText();
            if (kind == 'b' && (v.is_boolean() || v.is_null())) continue;
            if (kind == 'l' && v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_string(); }))
                continue;
            if (kind == 's' && v.is_null()) continue;
            return v;
        }
    }

    // Anything but a text: numbers of every sort, booleans, null, arrays and objects.
    Json nonText() {
        switch (pick(9)) {
            case 0: return nullptr;
            case 1: return pick(2) == 1;
            case 2: return static_cast<int64_t>(rng_());
            case 3: return -1;
            case 4: return 1e300;
            case 5: return 9223372036854775807LL;
            case 6: return 0.5;
            case 7: return Json::array({1, Json::array({nullptr}), Json::object()});
            default: return Json::object({{"path", 3}});
        }
    }

    Json anyValue(bool background, int depth) {
        switch (pick(depth < 2 ? 4 : 3)) {
            case 0: return nonText();
            case 1: return path(background);
            case 2: return util::dumpJson(pathList(background));
            default: {
                Json a = Json::array();
                for (size_t i = 0, n = pick(3); i < n; ++i) a.push_back(anyValue(background, depth + 1));
                return a;
            }
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> absolute_, relative_, invalid_;
};

struct Sandbox {
    TempHome home;
    ScopedEnv updates{"OSKELI_UPDATE_URL", "http://127.0.0.1:9/app"};
    std::string savedCwd = fs::current_path().string();
    Sandbox() {
        home.write("files/a.txt", "alpha");
        home.write("files/b.png", "\x89PNG not really");
        home.write("files/c.zip", "PK not really");
        home.write("files/sub/d.txt", "delta");
        fs::create_directories(home.path / "cwd");
        fs::current_path(home.path / "cwd");  // relative paths land here
    }
    ~Sandbox() { fs::current_path(savedCwd); }
};

size_t countSignals(SignalRecorder& rec, const std::string& name, const std::string& firstArg = "") {
    std::lock_guard lk(rec.mu);
    size_t n = 0;
    for (const auto& s : rec.got)
        if (s.name == name && (firstArg.empty() || (!s.args.empty() && s.args[0] == firstArg))) ++n;
    return n;
}

}  // namespace

TEST(BridgeFuzz, EveryMethodAnswersHostileCallsAndTheHostKeepsServing) {
    Sandbox box;
    // The App outlives the test like the program's own: background tasks keep plain references,
    // and its signals are wired once, to a recorder that lives as long, as the program's are.
    static SignalRecorder& rec = *new SignalRecorder;
    static App* app = [] {
        auto* a = new App;
        a->w = makeBrowserHost(0);
        a->signals = rec.emitter;
        return a;
    }();
    // The folder watch lets go of its folder before the temporary home goes away. A folder held
    // open is only marked for deletion where deletes lack POSIX semantics (under wine, on FAT and
    // network volumes): it stays listed, and removing the home would try it again forever.
    struct StopWatching {
        ~StopWatching() { callMethod(*app, "watch_folder", Json::array({""})); }
    } stopWatching;

    uint32_t seed = 20261215;
    if (const char* s = std::getenv("OSKELI_FUZZ_SEED")) seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
    Generator gen(seed, box.home.path);
    // No path the generator makes can name anything outside the temporary folder.
    const std::string sandboxRoot = box.home.native();
    for (const std::string& p : gen.allPaths()) {
        auto native = platform::toNativePath(p);
        EXPECT_TRUE(!native || !platform::isAbsoluteNative(native->text()) || native->text().rfind(sandboxRoot, 0) == 0)
            << p.substr(0, 80);
        EXPECT_EQ(p.find(".."), std::string::npos) << p.substr(0, 80);
    }
    if (HasFailure()) return;
    std::mt19937 order(seed ^ 0x9e3779b9u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t calls = 0, rejected = 0;
    for (int round = 0; round < 40 && std::chrono::steady_clock::now() < deadline; ++round) {
        std::vector<const Method*> methods;
        for (const auto& m : kMethods) methods.push_back(&m);
        std::shuffle(methods.begin(), methods.end(), order);
        for (const Method* m : methods) {
            const std::string name(m->name);
            Json args = gen.arguments(*m);
            SCOPED_TRACE(name + " " + util::dumpJson(args).substr(0, 300) + " seed " + std::to_string(seed));
            ASSERT_NE(m->handler, nullptr);
            try {
                std::string result = m->handler(*app, args);
                EXPECT_FALSE(util::parseJson(result).is_discarded()) << result.substr(0, 200);
            } catch (const BindError&) {
                ++rejected;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "not a rejection: " << e.what();
            }
            ++calls;
        }
    }
    EXPECT_GT(rejected, 0u);
    EXPECT_GT(calls - rejected, 0u);

    // Background tasks end before the folder (and the working folder) go away.
    app->search.waitIdle();
    for (int i = 0; i < 3000; ++i) {
        size_t started = countSignals(rec, "error_toast", "Compressing\u2026") +
                         countSignals(rec, "error_toast", "Extracting\u2026");
        if (countSignals(rec, "archive_done") >= started) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    EXPECT_EQ(callMethod(*app, "get_version", Json::array()), "\"2.0.0\"");
    box.home.write("after/one.txt", "1");
    box.home.write("after/two.txt", "2");
    const size_t before = countSignals(rec, "directory_listing");
    EXPECT_EQ(callMethod(*app, "list_directory", Json::array({platform::toWindows(box.home.native("after"))})), "null");
    ASSERT_EQ(countSignals(rec, "directory_listing"), before + 1);
    std::string listing;
    {
        std::lock_guard lk(rec.mu);
        for (const auto& s : rec.got)
            if (s.name == "directory_listing") listing = s.args[0].get<std::string>();
    }
    Json entries = Json::parse(listing);
    std::set<std::string> names;
    for (const auto& e : entries) names.insert(e["name"].get<std::string>());
    EXPECT_EQ(names, (std::set<std::string>{"one.txt", "two.txt"}));
}
