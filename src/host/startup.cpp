#include "host/startup.h"

#include <cstdio>
#include <cstdlib>

#include "downloads/history.h"
#include "downloads/saved_jobs.h"
#include "host/browser_handoff.h"
#include "fs/paste_staging.h"
#include "host/app.h"
#include "host/ops_downloads.h"
#include "host/ops_index.h"
#include "host/embedded.h"
#include "host/methods.h"
#include "host/operations.h"
#include "host/ops_media.h"
#include "host/window_launches.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_start.h"
#include "platform/random.h"
#include "platform/temp_file.h"
#include "settings/quick_access.h"
#include "util/json.h"
#include "util/notices.h"

namespace {
constexpr const char* kTitle = "OskeliFileExplorer v2.0.0";
constexpr const char* kAppId = "OskeliFileExplorer";
}  // namespace

HostOptions parseCommandLine(int argc, const char* const* argv) {
    HostOptions o;
    bool hostOptions = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!hostOptions) {
            o.pageArgs.push_back(a);
        } else if (a == "--") {
            hostOptions = false;
        } else if (a == "--help" || a == "-h" || a == "/?") {
            o.help = true;
        } else if (a == "--end-with-page") {
            o.endWithPage = true;
        } else if (a.rfind(kWindowMarkOption, 0) == 0) {
            o.windowMark = a.substr(std::char_traits<char>::length(kWindowMarkOption));
        } else if (a == "--serve") {
            o.serve = true;
        } else if (a == "--serve-framed") {
            o.serve = o.framed = true;
        } else if (a.rfind("--serve=", 0) == 0 && a.size() > 8 &&
                   a.find_first_not_of("0123456789", 8) == std::string::npos && a.size() <= 13) {
            o.serve = true;
            o.port = std::atoi(a.c_str() + 8);
            if (o.port > 65535) o.port = 0;
        } else {
            o.pageArgs.push_back(a);
        }
    }
    return o;
}

std::string helpText() {
    return "Usage: oskeli-file-explorer [options] [--] [folder | oskeli:// link]...\n"
           "\n"
           "Opens each folder or drive named, in order, and starts a download for each\n"
           "oskeli:// link (oskeli://add?url=...&name=...). With none, the first drive opens.\n"
           "\n"
           "Options:\n"
           "  --serve          browser mode: serve the window's page on 127.0.0.1 and print\n"
           "                   its address instead of opening a window\n"
           "  --serve=PORT     browser mode on the given port\n"
           "  --end-with-page  browser mode: end once no page has been connected for a while\n"
           "  -h, --help, /?   print this help and end\n"
           "  --               what follows is a folder or link, even when it starts with -\n";
}

std::string pendingArgsScript(const std::vector<std::string>& args) {
    std::string s = "window._pendingArgs = [";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ',';
        util::appendJsonString(s, args[i]);
    }
    return s + "];";
}

int runApp(const HostOptions& opts) {
    platform::setAppId(kAppId);  // before any window exists
    static App app;  // lives until the process ends; never destroyed
    platform::onTerminate([] {
        if (WebHost* w = app.live.load()) w->dispatch([w] { w->destroy(); });
        else {
            flushJobs(app.dl);
            platform::quickExit(0);
        }
    });

    removeStaleSaves();
    // Pastes that a process ended in the middle of (killed, the machine went down): their copies
    // are removed, the user's items they had set aside get their names back.
    std::vector<std::string> restored;
    if (auto profile = platform::toNativePath(homeDir())) {
        restored = recoverStaging(*profile, platform::processId(), platform::processRunning).restored;
        setStagingRecordFolder(*profile);
    }
    loadConfig(app.settings);
    applyNoticeLanguage(app);
    app.startNotice = util::restoredItemsNotice(restored, util::noticeLanguage());
    applyDownloadSettings(app);
    loadHistory(app.dl);
    restoreJobs(app.dl);
    app.dl.keepJobs = true;
    loadFrequent(app.settings);
    startNameIndex(app);
    std::string mediaToken = platform::randomHex(16);
    app.videoPort = startVideoServer(mediaToken);
    if (!opts.windowMark.empty()) app.windowMark = platform::NativePath::fromSystem(opts.windowMark);

    WindowOptions wo;
    wo.title = kTitle;
    wo.appId = kAppId;
    std::unique_ptr<WebHost> host;
    if (!opts.serve && platform::hasDisplay()) host = makeDesktopHost();
    if (!host) host = opts.framed ? makeFramedBrowserHost(opts.port) : makeBrowserHost(opts.port, opts.endWithPage);
    if (!host->create(wo)) return 0;  // no window could be made: end quietly

    app.w = std::move(host);
    app.hwnd = app.w->window() ? app.w->window()->nativeHandle() : 0;
    connectSignals(app);
    app.live.store(app.w.get());
    listenForBrowsers(app);
    registerBrowserHosts();

    if (!methodTableValid()) {
        std::fputs("oskeli: the method table holds duplicate or missing names; not starting\n", stderr);
        return 1;
    }
    bindAll(app);
    app.w->addPageLoadScript(bridgeScript());

    const platform::NativePath tmp = platform::tempDir();
    if (auto iconPath = platform::writeTempFile(tmp, "oskeli-icon-*.ico", embedded::embeddedIcon())) {
        app.tempFiles.push_back(*iconPath);
        if (DesktopWindow* win = app.w->window()) win->setIcon(*iconPath);
    }
    if (!opts.pageArgs.empty()) app.w->addPageLoadScript(pendingArgsScript(opts.pageArgs));
    app.w->addPageLoadScript("window.__localFileBase = " + util::jsonString(app.w->pictureBase()) + ";");
    app.w->addPageLoadScript(mediaTokenScript(mediaToken));

    const std::string page = app.w->preparePage(std::string(embedded::embeddedPage()));
    if (auto pagePath = platform::writeTempFile(tmp, "oskeli-ui-*.html", page)) {
        app.tempFiles.insert(app.tempFiles.begin(), *pagePath);
        app.w->navigate(platform::fileUrl(*pagePath));
    } else {
        app.w->setHtml(page);
    }

    app.w->run();
    flushJobs(app.dl);        // the last change of the job list is on disk before the process ends
    app.browserLink.reset();  // its socket goes with it

    for (const auto& f : app.tempFiles) platform::removeFile(f);
    platform::quickExit(0);
}
