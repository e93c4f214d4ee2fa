#include "downloads/range_fetch.h"

#include <algorithm>

#include "downloads/probe.h"
#include "downloads/validator.h"
#include "platform/file_io.h"
#include "platform/http_client.h"

bool contentRangeMatches(const std::string& value, int64_t from, int64_t total) {
    // "bytes a-b/t"
    const std::string unit = "bytes ";
    if (value.rfind(unit, 0) != 0) return false;
    auto dash = value.find('-', unit.size());
    auto slash = value.find('/', unit.size());
    if (dash == std::string::npos || slash == std::string::npos || dash > slash) return false;
    // No blanks inside the numbers: the bounds must read exactly.
    std::string first = value.substr(unit.size(), dash - unit.size());
    std::string last = value.substr(dash + 1, slash - dash - 1);
    if (first.find(' ') != std::string::npos || last.find(' ') != std::string::npos) return false;
    int64_t a = parseDecimal(first), b = parseDecimal(last);
    // An unreadable bound parses as -1 and fails here too. For from = 100, "bytes 100-199/500"
    // passes and "bytes 0-199/500" does not.
    if (a < 0 || a != from || b < a) return false;
    return value.substr(slash + 1) == "*" || contentRangeTotal(value) == total;
}

bool downloadRange(const RangeRequest& r, const TransferTuning& t, const PieceSink& sink,
                   const std::function<bool()>& stop) {
    platform::FileHandle fd;
    int64_t pos = r.from;
    bool failed = false, stopped = false, done = false, changed = false;
    PolledStop polled{stop, t.stopPoll};

    http::Hooks hooks;
    hooks.onHeaders = [&](const http::Response& resp) {
        if (!r.validator.empty()) {
            std::string now = validatorOf(resp.headers);
            // A server that honours If-Range answers another version with the whole file (200); one
            // that ignores it may still name the other version.
            if ((resp.status == 200 && now != r.validator) || (!now.empty() && now != r.validator)) {
                changed = true;
                return false;
            }
        }
        bool ok = (resp.status == 206 && contentRangeMatches(resp.header("content-range"), r.from, r.total)) ||
                  (resp.status == 200 && r.from == 0);
        if (!ok) {
            if (r.refusal) {
                r.refusal->status = resp.status;
                r.refusal->reason = resp.reason;
                r.refusal->kind = resp.status == 200   ? RangeRefusal::wholeFile
                                  : resp.status == 206 ? RangeRefusal::otherRange
                                                       : RangeRefusal::httpStatus;
            }
            return false;
        }
        auto opened = platform::openForWrite(platform::NativePath::fromSystem(r.nativePath));
        if (!opened) return false;
        fd = *std::move(opened);
        return true;
    };
    auto write = [&fd](const char* data, size_t n, int64_t at) { return platform::writeAt(fd, data, n, at).ok(); };
    // Each piece is what one read from the connection gave (at most the receive buffer).
    hooks.onBody = [&](const char* data, size_t n) {
        if (stopped || polled()) return !(stopped = true);
        // Bytes beyond the range's end (a server sending more than asked) are not offered.
        size_t wanted = static_cast<size_t>(std::min<int64_t>(r.to - pos + 1, static_cast<int64_t>(n)));
        PieceEnd end = wanted > 0 ? sink(pos, data, wanted, write) : PieceEnd::RangeDone;
        pos += static_cast<int64_t>(wanted);
        if (end == PieceEnd::Failed) return !(failed = true);
        if (r.paced) r.paced(n);
        if (end == PieceEnd::RangeDone || pos > r.to) return !(done = true);
        return true;
    };
    hooks.stop = [&] { return stopped = stopped || polled(); };

    http::Request req{r.url, "Mozilla/5.0",
                      {"Range: bytes=" + std::to_string(r.from) + "-" + std::to_string(r.to)},
                      false, 0, t.stallSeconds, t.bufferBytes};
    if (!r.validator.empty()) req.headers.push_back("If-Range: " + r.validator);
    req.receiveWindowBytes = r.receiveWindowBytes;
    if (r.sent) r.sent->applyTo(req);
    http::Response resp;
    http::perform(req, hooks, resp);
    fd.reset();
    if (changed) {
        if (r.changed) r.changed->store(true);
        return true;
    }
    if (failed) return false;
    return stopped || done;
}
