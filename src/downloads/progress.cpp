#include "downloads/progress.h"

#include <cmath>
#include <cstdio>

#include "downloads/job_text.h"

namespace {
constexpr double kMB = 1048576.0;

std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}
}  // namespace

std::string fmtEta(std::chrono::nanoseconds d) {
    using namespace std::chrono;
    if (d <= nanoseconds::zero() || d > hours(24)) return "--";
    auto s = std::llround(duration<double>(d).count());
    char buf[32];
    if (s < 60) std::snprintf(buf, sizeof buf, "%ds", static_cast<int>(s));
    else if (s < 3600) std::snprintf(buf, sizeof buf, "%dm %02ds", static_cast<int>(s / 60), static_cast<int>(s % 60));
    else std::snprintf(buf, sizeof buf, "%dh %02dm", static_cast<int>(s / 3600), static_cast<int>(s % 3600 / 60));
    return buf;
}

std::string progressInfo(int64_t done, int64_t total, double smooth, const std::string& eta) {
    std::string s = fmt("%.1f MB", done / kMB);
    if (total >= 1) s += fmt(" / %.1f MB", total / kMB);
    if (smooth > 0.05) {
        s += fmt("  \u2022  %.1f MB/s", smooth);
        if (done < total) s += "  \u2022  ETA " + eta;
    }
    return s;
}

void reportProgress(Downloads& dl, const util::Emitter& e, const std::string& id, int64_t done, int64_t total,
                    int64_t received, SteadyTime start, SteadyTime now) {
    double elapsed = std::chrono::duration<double>(now - start).count();
    double rate = elapsed > 0.2 ? received / elapsed / kMB : 0;

    std::string name, info, eta;
    int64_t percent = 0;
    double speed = 0;
    {
        util::MutexLock lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it == dl.downloads.end()) return;
        Download& d = *it->second;
        if (rate > 0) d.smooth = d.smooth > 0 ? 0.6 * d.smooth + 0.4 * rate : rate;
        if (total >= 1) {
            double p = static_cast<double>(done) / static_cast<double>(total) * 100.0;
            percent = p >= 100 ? 100 : static_cast<int64_t>(p);
        }
        d.Progress = percent;
        d.Done = done;
        d.Total = total;
        // Pieces that land after a pause or a cancel count on disk, but the row shows no rate
        // and no time left for a job that no longer moves.
        if (d.Status != JobStatus::downloading || d.canceled || d.paused.load() == 1) {
            if (d.Status == JobStatus::paused) d.Info = pausedInfo(d);
            return;
        }
        d.Speed = d.smooth;
        if (d.smooth > 0.05 && done < total) {
            double secs = static_cast<double>(total - done) / (1024 * d.smooth * 1024);
            // Beyond a day the text is "--" anyway; the clamp keeps the conversion in range.
            d.ETA = secs > 172800 ? fmtEta(std::chrono::hours(48))
                                  : fmtEta(std::chrono::nanoseconds(static_cast<int64_t>(secs * 1e9)));
        }
        d.Info = progressInfo(done, total, d.smooth, d.ETA);
        bool due = d.lastEmit == SteadyTime{} || now - d.lastEmit >= std::chrono::milliseconds(250);
        if (!due) return;
        d.lastEmit = now;
        name = d.Name;
        info = d.Info;
        speed = d.Speed;
        eta = d.ETA;
    }
    util::emit(e, util::Signal::DownloadProgress, id, name, percent, info, speed, eta, done, total);
}
