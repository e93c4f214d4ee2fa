// The desktop window (GTK + WebKitGTK) with the real page and bindings, timed from inside:
//  - start-up: from this process's start to the first frame that shows a listing (the page's own
//    start-up folder), by the page's clock set against the process's;
//  - opening FOLDER, ROUNDS times after a warm-up, from navigateTo to the first frame that shows
//    it, each round after a timed `LC_ALL=C ls -l FOLDER > /dev/null` and `find FOLDER -printf`, interleaved;
//  - then, with the whole listing parsed, the scrolling frame rate: the list scrolled by 90 px a
//    frame for SCROLL_SECONDS, counting requestAnimationFrame callbacks;
//  - last, the peak memory (VmHWM) of this process (the UI process) and of each process WebKit
//    started (the web process runs the page), each against the size of the listing's text, and
//    the growth of each over its resident memory before the first large folder was opened (the
//    window with its start-up listing shown: what every window holds, whatever the folder).
// Prints one line per round and the medians, then closes. Run under a display (bench/desktop.sh).
//   desktop_first_frame NATIVE_FOLDER [ROUNDS=7] [VIEW=icons] [SCROLL_SECONDS=3]
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "host/app.h"
#include "host/embedded.h"
#include "host/methods.h"
#include "host/ops_media.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/random.h"
#include "settings/config.h"
#include "util/json_read.h"
#include "platform/temp_file.h"
#include "support/private_peak.h"
#include "support/process_memory.h"

namespace {

App app;

double msSinceEpoch() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A tool's run on the folder with its output to /dev/null, start to exit, in ms: `LC_ALL=C ls -l
// FOLDER` or `find FOLDER -printf '%s %T@ %p\n'` (one status call per entry, as the listing).
double timeTool(const std::string& folder, bool find) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        setenv("LC_ALL", "C", 1);
        if (find) execlp("find", "find", folder.c_str(), "-printf", "%s %T@ %p\n", static_cast<char*>(nullptr));
        else execlp("ls", "ls", "-l", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Waits for the page's start-up to show its first listing, notes when its frame is out, then
// times the rounds. Everything it learns goes out through b_bench_say.
const char* kDriver = R"JS((function () {
  var cfg = window.__bench, rounds = [], firsts = [], ls = [], finds = [];
  function say(s) { return window.b_bench_say(s); }
  function afterFrame(f) { requestAnimationFrame(function () { setTimeout(f, 0); }); }
  var emit = null;
  function hook() {
    // Connected after the page's own handler: runs once it has drawn the first part's entries.
    backend.directory_listing.connectFirstPart(function () {
      if (window.__firstFrameAt || entryCount() === 0) return;
      afterFrame(function () { window.__firstFrameAt = window.__firstFrameAt || performance.now(); });
    });
    emit = window.__emit;
    window.__emit = function (name) {
      if (name === "directory_listing") window.__listingAt = performance.now();
      var r = emit.apply(this, arguments);
      if (name === "directory_listing") {
        window.__drawnAt = performance.now();
        var done = window.__onFrame;
        window.__onFrame = null;
        if (done) afterFrame(done);
      }
      return r;
    };
  }
  function open(then) {
    var t0 = performance.now();
    window.__firstFrameAt = 0;
    window.__onFrame = function () {
      var t1 = performance.now();
      var first = window.__firstFrameAt && window.__firstFrameAt < t1 ? window.__firstFrameAt : t1;
      then({ first: first - t0, frame: t1 - t0, signal: window.__listingAt - t0, handler: window.__drawnAt - window.__listingAt, toFrame: t1 - window.__drawnAt, n: entryCount() });
    };
    navigateTo(cfg.folder);
  }
  // Once the page has parsed the listing shown to its end, in the slices it parses it in.
  function parsed(then) {
    if (!listingParsed()) { setTimeout(function () { parsed(then); }, 5); return; }
    say("parsed to its end " + (performance.now() - window.__drawnAt).toFixed(0) + " ms after the handler").then(function () { afterFrame(then); });
  }
  // 90 px a frame for cfg.scrollSeconds; frames/s and the slow frames, as the browser bench counts.
  function scroll(then) {
    var fl = document.getElementById("file-list"), frames = [], last = performance.now();
    var end = last + cfg.scrollSeconds * 1000;
    fl.scrollTop = 0;
    function step(now) {
      frames.push(now - last);
      last = now;
      fl.scrollTop += 90;
      if (now < end) { requestAnimationFrame(step); return; }
      var sorted = frames.slice(1).sort(function (x, y) { return x - y; });
      then({ fps: frames.length / cfg.scrollSeconds, p95: sorted[Math.floor(sorted.length * 0.95)], worst: sorted[sorted.length - 1] });
    }
    requestAnimationFrame(step);
  }
  function median(a) { var b = a.slice().sort(function (x, y) { return x - y; }); return b[Math.floor((b.length - 1) / 2)]; }
  function round(i) {
    if (i > cfg.rounds) {
      var m1 = median(firsts) || 0, mo = median(rounds) || 0, ml = median(ls) || 1, mf = median(finds) || 1;
      say("desktop window, " + cfg.view + ": median call->first frame " + m1.toFixed(0) + " ms, whole listing " + mo.toFixed(0) +
          " ms; find -printf " + mf.toFixed(0) + " ms, ls -l " + ml.toFixed(0) + " ms; ratio to find -printf: first frame " +
          (m1 / mf).toFixed(2) + "x, whole listing " + (mo / mf).toFixed(2) + "x; whole listing to ls -l " + (mo / ml).toFixed(2) + "x")
        .then(function () {
          if (!(cfg.scrollSeconds > 0)) return parsed(window.b_bench_done);
          parsed(function () { scroll(function (f) {
            say("scrolling: " + f.fps.toFixed(1) + " frames/s, p95 frame " + f.p95.toFixed(1) + " ms, worst " + f.worst.toFixed(1) + " ms")
              .then(function () { window.b_bench_done(); });
          }); });
        });
      return;
    }
    window.b_bench_ls(cfg.native).then(function (lsMs) { return window.b_bench_find(cfg.native).then(function (findMs) {
      open(function (t) {
        if (i > 0) { rounds.push(t.frame); firsts.push(t.first); ls.push(lsMs); finds.push(findMs); }
        say((i ? "round " + i : "warm-up") + ": call->first entries " + t.first.toFixed(0) + " ms, call->whole listing " + t.frame.toFixed(0) +
            " ms (call->signal " + t.signal.toFixed(0) + ", handler " + t.handler.toFixed(0) + ", ->frame " + t.toFrame.toFixed(0) + "; " +
            t.n + " entries), find -printf " + findMs.toFixed(0) + " ms, ls -l " + lsMs.toFixed(0) + " ms")
          .then(function () { round(i + 1); });
      });
    }); });
  }
  function started() {
    var app = document.getElementById("app");
    return window.backend && app && app.style.display === "grid" && typeof lastEntries !== "undefined" && lastEntries.length > 0;
  }
  function waitStart() {
    if (!started()) { setTimeout(waitStart, 5); return; }
    afterFrame(function () {
      var shown = performance.timeOrigin + performance.now();
      say("start-up: process start -> first listing drawn " + (shown - cfg.processStart).toFixed(0) + " ms (page loaded at " +
          (performance.timeOrigin - cfg.processStart).toFixed(0) + " ms)").then(function () {
        hook();
        setViewMode(cfg.view);
        window.b_bench_idle().then(function () { round(0); });
      });
    });
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", waitStart);
  else waitStart();
})();)JS";

}  // namespace

int main(int argc, char** argv) {
    const double processStart = msSinceEpoch();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NATIVE_FOLDER [ROUNDS] [VIEW]\n", argv[0]);
        return 2;
    }
    const std::string native = argv[1];
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 7;
    const std::string view = argc > 3 ? argv[3] : "icons";
    const double scrollSeconds = argc > 4 ? std::stod(argv[4]) : 3;

    loadConfig(app.settings);
    std::string mediaToken = platform::randomHex(16);
    app.w = makeDesktopHost();
    if (!app.w) return 3;
    WindowOptions wo;
    wo.title = "OskeliFileExplorer v2.0.0";
    wo.appId = "OskeliFileExplorer";
    if (!app.w->create(wo)) return 3;
    app.hwnd = app.w->window() ? app.w->window()->nativeHandle() : 0;
    connectSignals(app);
    app.live.store(app.w.get());
    // The size of the last listing's text, counted as its parts go by.
    static std::atomic<size_t> partBytes{0}, listingBytes{0};
    app.signals.sendPart = [send = app.signals.sendPart](std::string_view name, uint64_t id, std::string part) {
        partBytes += part.size();
        send(name, id, std::move(part));
    };
    app.signals.endParts = [end = app.signals.endParts](std::string_view name, uint64_t id, size_t count,
                                                        std::string last) {
        if (name == "directory_listing") listingBytes = partBytes.exchange(0) + last.size();
        end(name, id, count, std::move(last));
    };
    bindAll(app);
    app.w->bind("b_bench_say", [](const std::string& a) {
        util::Json args = util::parseJson(a);
        std::cout << (args.size() && args[0].is_string() ? args[0].get<std::string>() : "") << std::endl;
        return std::string("null");
    });
    app.w->bind("b_bench_ls", [](const std::string& a) {
        return std::to_string(timeTool(util::parseJson(a).at(0).get<std::string>(), false));
    });
    app.w->bind("b_bench_find", [](const std::string& a) {
        return std::to_string(timeTool(util::parseJson(a).at(0).get<std::string>(), true));
    });
    static std::vector<ProcessPeak> idle;
    static PrivatePeak privatePeak;
    static long privateBefore = 0;
    app.w->bind("b_bench_idle", [](const std::string&) {
        idle = processTreePeaks();
        privatePeak.restart();
        privateBefore = PrivatePeak::currentKiB();
        return std::string("null");
    });
    app.w->bind("b_bench_done", [](const std::string&) {
        const double text = static_cast<double>(listingBytes.load());
        std::cout << "listing text " << listingBytes.load() / (1024 * 1024) << " MiB (" << listingBytes.load() << " bytes)"
                  << std::endl;
        auto ratio = [text](long kib) { return text > 0 ? static_cast<double>(kib) * 1024 / text : 0.0; };
        for (const ProcessPeak& p : processTreePeaks()) {
            long before = 0;
            for (const ProcessPeak& q : idle)
                if (q.pid == p.pid) before = q.nowKiB;
            std::printf("peak memory %-16s %6ld MiB, %.2fx the listing text; %6ld MiB over its %ld MiB before, %.2fx; %ld MiB at the end\n",
                        (p.pid == getpid() ? std::string("UI process") : p.name).c_str(), p.peakKiB / 1024,
                        ratio(p.peakKiB), (p.peakKiB - before) / 1024, before / 1024, ratio(p.peakKiB - before), p.nowKiB / 1024);
        }
        const long priv = privatePeak.peakKiB();
        std::printf("peak private memory (RssAnon) of the UI process %ld MiB, %.2fx the listing text; %ld MiB over its %ld MiB before, %.2fx\n",
                    priv / 1024, ratio(priv), (priv - privateBefore) / 1024, privateBefore / 1024, ratio(priv - privateBefore));
        std::fflush(stdout);
        app.w->destroy();
        return std::string("null");
    });
    app.w->addPageLoadScript(bridgeScript());
    app.w->addPageLoadScript("window.__localFileBase = " + util::jsonString(app.w->pictureBase()) + ";");
    app.w->addPageLoadScript(mediaTokenScript(mediaToken));
    util::Json cfg = {{"folder", platform::toWindows(native)}, {"native", native}, {"rounds", rounds},
                      {"view", view}, {"processStart", processStart}, {"scrollSeconds", scrollSeconds}};
    app.w->addPageLoadScript("window.__bench = " + cfg.dump() + ";");
    app.w->addPageLoadScript(kDriver);

    const std::string page = app.w->preparePage(std::string(embedded::embeddedPage()));
    auto pagePath = platform::writeTempFile(platform::tempDir(), "oskeli-ui-*.html", page);
    if (!pagePath) return 2;
    app.w->navigate(platform::fileUrl(*pagePath));
    app.w->run();
    platform::removeFile(*pagePath);
    std::fflush(stdout);
    _exit(0);
}
