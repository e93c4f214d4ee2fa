#include "downloads/range_table.h"

#include <algorithm>
#include <limits>

namespace {

// Bytes per second of the range's current connection since it took the range; -1 while too
// young to tell.
double rateOf(const RangeSlot& r, SteadyTime now) {
    double secs = std::chrono::duration<double>(now - r.rateSince).count();
    if (secs < 1.0) return -1;
    return static_cast<double>(r.rateBytes) / secs;
}

// Seconds the range still needs at its own rate, or else at the asking connection's; unknown
// (a range nobody can judge yet) counts as long.
double secondsLeft(int64_t left, double rate, double askerRate) {
    if (rate < 0) rate = askerRate;
    if (rate <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(left) / rate;
}

// First byte nobody has claimed yet: past what is written and past a write in progress.
int64_t unclaimed(const RangeSlot& r) { return std::max(r.s.Start + r.s.Done, r.writingEnd); }

void take(RangeSlot& r, SteadyTime now) {
    ++r.owners;
    r.lastMove = now;
    r.rateSince = now;
    r.rateBytes = 0;
}

}  // namespace

int64_t splitLength(int64_t left, double runningRate, double newRate, int64_t minSplit) {
    int64_t half = left - left / 2;
    int64_t len = half;
    if (runningRate > 0 && newRate > runningRate) {
        // Both connections end together when each has a share of `left` in the ratio of its rate.
        double share = newRate / (newRate + runningRate);
        len = std::max(len, static_cast<int64_t>(static_cast<double>(left) * share));
    }
    len = std::min(len, left - std::max<int64_t>(minSplit / 4, 1));
    // Half of a range shorter than twice the minimum is not worth a connection; a larger share of
    // a slow one is, as long as it is the minimum.
    if (len < minSplit || (len == half && left < 2 * minSplit)) return 0;
    return len;
}

void RangeTable::reset(const std::vector<segState>& segs) {
    std::lock_guard lk(mu);
    slots.clear();
    doneSum = 0;
    for (const auto& s : segs) {
        slots.emplace_back().s = s;
        doneSum += s.Done;
    }
}

RangeWork RangeTable::nextLocked(double askerRate, SteadyTime now, const TransferTuning& t) {
    // A range nobody fetches.
    for (auto& r : slots) {
        if (r.owners == 0 && !r.gaveUp && !r.s.complete()) {
            take(r, now);
            return {RangeWork::Fetch, &r};
        }
    }
    // The range in flight that will take longest, if it is long enough to share: a range about to
    // end is left alone, since the new connection would cost more than it saves and the running
    // one would fetch bytes past its new end for nothing.
    RangeSlot* longest = nullptr;
    double longestTime = -1;
    bool inFlight = false;
    double worthIt = std::chrono::duration<double>(t.splitMinTime).count();
    for (auto& r : slots) {
        if (r.owners == 0 || r.s.complete()) continue;
        inFlight = true;
        int64_t left = r.s.End - unclaimed(r) + 1;
        if (splitLength(left, rateOf(r, now), askerRate, t.minSplit) == 0) continue;
        double secs = secondsLeft(left, rateOf(r, now), askerRate);
        if (secs >= worthIt && secs > longestTime) {
            longestTime = secs;
            longest = &r;
        }
    }
    if (longest) {
        RangeSlot& old = *longest;
        int64_t left = old.s.End - unclaimed(old) + 1;
        int64_t len = splitLength(left, rateOf(old, now), askerRate, t.minSplit);
        RangeSlot& end = slots.emplace_back();
        end.s = {old.s.End - len + 1, old.s.End, 0};
        // The running connection stops at its new end: what it receives past it is not written.
        old.s.End = end.s.Start - 1;
        take(end, now);
        return {RangeWork::Fetch, &end};
    }
    if (!inFlight) return {RangeWork::Finished, nullptr};
    // End-game: a second connection for the range that has stood still longest.
    RangeSlot* still = nullptr;
    for (auto& r : slots) {
        if (r.owners != 1 || r.duplicated || r.s.complete() || now - r.lastMove < t.endgameStall) continue;
        if (!still || r.lastMove < still->lastMove) still = &r;
    }
    if (still) {
        still->duplicated = true;
        ++still->owners;
        return {RangeWork::Duplicate, still};
    }
    return {RangeWork::Wait, nullptr};
}

bool RangeTable::straggling(RangeSlot& slot, SteadyTime now, const TransferTuning& t) {
    std::lock_guard lk(mu);
    if (slot.owners != 1 || slot.restarts >= t.stragglerRestarts || slot.s.complete()) return false;
    if (now - slot.rateSince < t.stragglerAfter) return false;
    std::vector<double> others;
    for (const auto& r : slots) {
        if (&r == &slot || r.owners == 0 || r.s.complete()) continue;
        if (double rate = rateOf(r, now); rate >= 0) others.push_back(rate);
    }
    // Too few to tell a slow connection from a slow server.
    if (others.size() < 3) return false;
    auto mid = others.begin() + static_cast<std::ptrdiff_t>(others.size() / 2);
    std::nth_element(others.begin(), mid, others.end());
    return rateOf(slot, now) * t.stragglerRatio < *mid;
}

void RangeTable::restarted(RangeSlot& slot, SteadyTime now) {
    std::lock_guard lk(mu);
    ++slot.restarts;
    slot.rateSince = now;
    slot.rateBytes = 0;
}

void RangeTable::release(RangeSlot& slot, bool failed) {
    std::lock_guard lk(mu);
    --slot.owners;
    if (failed && slot.owners == 0 && !slot.s.complete()) slot.gaveUp = true;
}

PieceClaim RangeTable::claim(RangeSlot& slot, int64_t pos, int64_t n) {
    std::lock_guard lk(mu);
    PieceClaim c;
    int64_t next = slot.s.Start + slot.s.Done;
    if (next > slot.s.End) {
        c.finished = true;
        return c;
    }
    if (pos > next) {
        c.gap = true;
        return c;
    }
    int64_t last = std::min(pos + n - 1, slot.s.End);
    if (last < next) return c;  // already written by the other connection on this range
    c.at = next;
    c.count = last - next + 1;
    slot.writingEnd = last + 1;
    return c;
}

bool RangeTable::wrote(RangeSlot& slot, const PieceClaim& c, bool ok, SteadyTime now, int64_t& doneNow) {
    std::lock_guard lk(mu);
    slot.writingEnd = 0;
    if (ok && c.count > 0) {
        slot.s.Done += c.count;
        slot.rateBytes += c.count;
        slot.lastMove = now;
        doneSum += c.count;
    }
    doneNow = doneSum;
    return slot.s.complete();
}

segState RangeTable::read(RangeSlot& slot) {
    std::lock_guard lk(mu);
    return slot.s;
}

bool RangeTable::complete(RangeSlot& slot) {
    std::lock_guard lk(mu);
    return slot.s.complete();
}

bool RangeTable::allComplete() {
    std::lock_guard lk(mu);
    return std::all_of(slots.begin(), slots.end(), [](const RangeSlot& r) { return r.s.complete(); });
}

int64_t RangeTable::done() {
    std::lock_guard lk(mu);
    return doneSum;
}

std::vector<segState> RangeTable::snapshot() {
    std::vector<segState> segs;
    {
        std::lock_guard lk(mu);
        segs.reserve(slots.size());
        for (const auto& r : slots) segs.push_back(r.s);
    }
    std::sort(segs.begin(), segs.end(), [](const segState& a, const segState& b) { return a.Start < b.Start; });
    std::vector<segState> out;
    for (const auto& s : segs) {
        if (!out.empty() && out.back().complete()) {
            segState& prev = out.back();
            prev.Done = prev.End - prev.Start + 1 + s.Done;
            prev.End = s.End;
        } else {
            out.push_back(s);
        }
    }
    return out;
}
