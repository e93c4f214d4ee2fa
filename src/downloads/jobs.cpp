#include "downloads/jobs.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "downloads/history.h"
#include "downloads/ids.h"
#include "downloads/part_file.h"
#include "downloads/transfer.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "settings/config.h"
#include "util/json.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kQueued = "Queued\u2026";

bool isRunning(const Download& d) { return d.Status == "starting" || d.Status == "downloading"; }

void writeRow(util::JsonWriter& w, const std::string& id, const std::string& name, const std::string& status,
              int64_t progress, const std::string& info, const std::string& path, int64_t total, int64_t done,
              double speed, const std::string& eta, int64_t segments, bool resumable, const std::string& url) {
    w.beginObject()
        .member("id", id)
        .member("name", name)
        .member("status", status)
        .member("progress", progress)
        .member("info", info)
        .member("path", path)
        .member("total", total)
        .member("done", done)
        .member("speed", speed)
        .member("eta", eta)
        .member("segments", segments)
        .member("resumable", resumable)
        .member("url", url)
        .endObject();
}

// Looks a job up under dlMu and applies `change`; false when the id is unknown.
template <class F>
bool withJob(Downloads& dl, const std::string& id, F change) {
    std::lock_guard lk(dl.dlMu);
    auto it = dl.downloads.find(id);
    if (it == dl.downloads.end()) return false;
    change(*it->second);
    return true;
}

bool isDriveRootPath(const std::string& native) {
    for (const auto& d : platform::drives())
        if (fs::path(native).lexically_normal() == fs::path(d.nativeRoot).lexically_normal()) return true;
    return false;
}

}  // namespace

std::string pausedInfo(const Download& d) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "Paused \u2014 %.1f of %.1f MB", d.Done / 1048576.0, d.Total / 1048576.0);
    return buf;
}

std::string lastPathElement(const std::string& path) {
    auto sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string downloadsJSON(Downloads& dl) {
    std::string out;
    util::JsonWriter w(out);
    w.beginArray();
    {
        std::lock_guard lk(dl.dlMu);
        for (const auto& [id, p] : dl.downloads) {
            const Download& d = *p;
            writeRow(w, d.ID, d.Name, d.Status, d.Progress, d.Info, d.Path, d.Total, d.Done, d.Speed, d.ETA,
                     d.Segments, d.Resumable, d.URL);
        }
        for (const auto& h : dl.history)
            writeRow(w, h.ID, h.Name, "completed", 0, "", h.Path, 0, 0, 0.0, "", 0, false, "");
    }
    w.endArray();
    return out;
}

void emitDownloads(Downloads& dl, const util::Emitter& e) {
    util::emit(e, "downloads_list_updated", downloadsJSON(dl));
}

void startNextQueued(Downloads& dl, const util::Emitter& e) {
    std::shared_ptr<Download> picked;
    {
        std::lock_guard lk(dl.dlMu);
        if (dl.closing) return;
        int running = 0;
        for (const auto& [id, d] : dl.downloads)
            if (isRunning(*d)) ++running;
        if (running >= 3) return;
        for (const auto& [id, d] : dl.downloads)
            if (d->Status == "queued") {
                picked = d;
                break;
            }
        if (!picked) return;
        picked->Status = "starting";
        ++dl.runs;
    }
    std::string id = picked->ID, url = picked->URL, path = picked->Path;
    try {
        std::thread([&dl, &e, id, url, path] { fastDownload(dl, e, id, url, path); }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lk(dl.dlMu);
        picked->Status = "failed";
        --dl.runs;
        dl.runEnded.notify_all();
    }
}

void startExternalDownloadFast(Downloads& dl, const util::Emitter& e, const std::string& url,
                               const std::string& name, const std::string& folderIn) {
    std::string folder = folderIn;
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    if ((folder.size() == 2 || folder.size() == 3) && folder.compare(folder.size() - 2, 2, ":\\") == 0) {
        folder = platform::joinPath(homeDir(), "Downloads");
        util::emit(e, "error_toast", "Cannot save to drive root, using Downloads folder.");
    }
    // The name may come from a link on the command line: it must not lead out of the folder.
    std::string base = platform::cleanPath(folder);
    std::string target = platform::joinPath(folder, name);
    std::string inside = base.empty() || base.back() == '\\' ? base : base + '\\';
    if (target.size() <= inside.size() || target.compare(0, inside.size(), inside) != 0) {
        std::string leaf = lastPathElement(name);
        if (leaf.empty() || leaf == "." || leaf == "..") {
            util::emit(e, "error_toast", "Cannot create download folder: invalid file name");
            return;
        }
        target = platform::joinPath(folder, leaf);
    }

    std::string parent = target.substr(0, target.find_last_of('\\'));
    std::string nativeParent = platform::toNative(parent.size() == 2 ? parent + '\\' : parent);
    std::error_code ec;
    if (nativeParent.empty()) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    else fs::create_directories(nativeParent, ec);
    if (ec) {
        util::emit(e, "error_toast", "Cannot create download folder: " + ec.message());
        return;
    }

    auto d = std::make_shared<Download>();
    d->ID = randID();
    d->URL = url;
    d->Path = target;
    d->Name = lastPathElement(target);
    d->Status = "queued";
    d->Info = kQueued;
    {
        std::lock_guard lk(dl.dlMu);
        while (dl.downloads.count(d->ID)) d->ID = randID();
        dl.downloads[d->ID] = d;
    }
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void cancelDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    bool found = withJob(dl, id, [](Download& d) {
        d.canceled = true;
        if (d.Status == "queued" || d.Status == "starting" || d.Status == "paused") {
            d.Status = "cancelled";
            d.Speed = 0;
            d.ETA.clear();
        }
    });
    if (!found) return;
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void pauseDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    bool found = withJob(dl, id, [](Download& d) {
        if (!isRunning(d) || !d.Resumable) return;
        d.paused.exchange(1);
        d.Status = "paused";
        d.Speed = 0;
        d.ETA.clear();
        d.Info = pausedInfo(d);
    });
    if (!found) return;
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void retryDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    bool changed = false;
    bool found = withJob(dl, id, [&](Download& d) {
        if (isRunning(d)) return;
        d.Status = "queued";
        d.canceled = false;
        d.paused.exchange(0);
        d.Info = kQueued;
        ++d.runGen;  // a run still winding down from a pause or cancel leaves the job alone
        changed = true;
    });
    if (!found || !changed) return;
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void clearCompletedDownloads(Downloads& dl, const util::Emitter& e) {
    {
        std::lock_guard lk(dl.dlMu);
        for (auto it = dl.downloads.begin(); it != dl.downloads.end();) {
            const Download& d = *it->second;
            if (d.Status == "cancelled" || d.Status == "completed" || d.Status == "failed") {
                platform::removeFile(partPath(platform::toNative(d.Path)));
                it = dl.downloads.erase(it);
            } else {
                ++it;
            }
        }
        dl.history.clear();
    }
    saveHistory(dl);
    emitDownloads(dl, e);
}

std::string deleteFile(Downloads& dl, const util::Emitter& e, const std::string& path) {
    {
        std::lock_guard lk(dl.dlMu);
        std::erase_if(dl.history, [&](const HistItem& h) { return h.Path == path; });
    }
    saveHistory(dl);
    {
        std::lock_guard lk(dl.dlMu);
        for (auto it = dl.downloads.begin(); it != dl.downloads.end();) {
            Download& d = *it->second;
            if (d.Path == path) {
                // Its run, if one is still going, stops within a second and then removes
                // whatever it wrote after this point (see fastDownload).
                d.canceled = true;
                d.deleted = true;
                it = dl.downloads.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::string native = platform::toNative(path);
    if (!native.empty()) {
        platform::removeFile(partPath(native));
        std::error_code ec;
        if (fs::exists(fs::symlink_status(native, ec))) {
            if (isDriveRootPath(native)) ec = std::make_error_code(std::errc::permission_denied);
            else fs::remove_all(native, ec);
            if (ec) util::emit(e, "error_toast", "Delete failed: " + ec.message());
        }
    }
    emitDownloads(dl, e);
    return downloadsJSON(dl);
}
