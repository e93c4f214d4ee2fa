#include "fs/index_query.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "fs/literal_finder.h"
#include "platform/local_time.h"
#include "util/unicode.h"

namespace name_index {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The moment local midnight begins the given date.
int64_t localMidnight(int64_t y, int64_t m, int64_t d) {
    const int64_t utc = daysFromCivil(y, m, d) * 86400;
    auto tm = platform::localCalendar(utc);
    if (!tm) return utc;
    const int64_t shown = daysFromCivil(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday) * 86400 + tm->tm_hour * 3600 +
                          tm->tm_min * 60 + tm->tm_sec;
    return utc - (shown - utc);
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "100MB", "1.5gb", "20" (bytes): the number of bytes, or nothing.
std::optional<int64_t> readSize(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
    if (i == 0) return std::nullopt;
    double number = 0;
    try {
        number = std::stod(std::string(s.substr(0, i)));
    } catch (...) {
        return std::nullopt;
    }
    std::string unit = util::toLowerSimple(s.substr(i));
    double scale = 1;
    if (unit == "" || unit == "b") scale = 1;
    else if (unit == "kb" || unit == "k")
        scale = 1024.0;
    else if (unit == "mb" || unit == "m")
        scale = 1024.0 * 1024;
    else if (unit == "gb" || unit == "g")
        scale = 1024.0 * 1024 * 1024;
    else if (unit == "tb" || unit == "t")
        scale = 1024.0 * 1024 * 1024 * 1024;
    else
        return std::nullopt;
    double bytes = number * scale;
    if (bytes > 9.0e18) return std::nullopt;
    return static_cast<int64_t>(bytes);
}

bool readSizeFilter(std::string_view v, IndexQuery& q) {
    auto range = v.find("..");
    if (range != std::string_view::npos) {
        auto lo = readSize(v.substr(0, range)), hi = readSize(v.substr(range + 2));
        if (!lo || !hi) return false;
        q.sizeMin = std::max(q.sizeMin, *lo);
        q.sizeMax = std::min(q.sizeMax, *hi);
        return true;
    }
    std::string_view op;
    for (std::string_view o : {">=", "<=", ">", "<", "="})
        if (v.substr(0, o.size()) == o) {
            op = o;
            break;
        }
    auto n = readSize(v.substr(op.size()));
    if (!n) return false;
    if (op == ">") q.sizeMin = std::max(q.sizeMin, *n + 1);
    else if (op == ">=")
        q.sizeMin = std::max(q.sizeMin, *n);
    else if (op == "<")
        q.sizeMax = std::min(q.sizeMax, *n - 1);
    else if (op == "<=")
        q.sizeMax = std::min(q.sizeMax, *n);
    else {
        q.sizeMin = std::max(q.sizeMin, *n);
        q.sizeMax = std::min(q.sizeMax, *n);
    }
    return true;
}

bool readModifiedFilter(std::string_view v, int64_t now, IndexQuery& q) {
    auto today = platform::localCalendar(now);
    if (!today) return false;
    const int64_t y = today->tm_year + 1900, m = today->tm_mon + 1, d = today->tm_mday;
    std::string value = util::toLowerSimple(v);
    int64_t from = 0, to = 0;
    if (value == "today") {
        from = localMidnight(y, m, d);
        to = localMidnight(y, m, d + 1);
    } else if (value == "week") {
        from = localMidnight(y, m, d - 6);
        to = localMidnight(y, m, d + 1);
    } else if (allDigits(value) && value.size() == 4) {
        int64_t year = std::stoll(value);
        from = localMidnight(year, 1, 1);
        to = localMidnight(year + 1, 1, 1);
    } else {
        return false;
    }
    q.mtimeMin = std::max(q.mtimeMin, from);
    q.mtimeMax = std::min(q.mtimeMax, to);
    return true;
}

void addWord(IndexQuery& q, std::string_view word) {
    if (word.empty()) return;
    std::string low = util::toLowerSimple(word);
    if (low.find_first_of("*?") != std::string::npos) q.patterns.push_back(std::move(low));
    else
        q.words.push_back(std::move(low));
}

// One term as typed (quotes already taken off when `quoted`).
void addTerm(IndexQuery& q, std::string_view term, bool quoted, int64_t now) {
    if (quoted) {
        if (!term.empty()) q.words.push_back(util::toLowerSimple(term));
        return;
    }
    auto colon = term.find(':');
    if (colon != std::string_view::npos) {
        std::string key = util::toLowerSimple(term.substr(0, colon));
        std::string_view value = term.substr(colon + 1);
        if (key == "ext" && !value.empty()) {
            size_t at = 0;
            while (at <= value.size()) {
                size_t cut = value.find_first_of(";,", at);
                std::string_view one =
                    value.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at);
                while (!one.empty() && one.front() == '.') one.remove_prefix(1);
                if (!one.empty()) q.endings.push_back(util::toLowerSimple(one));
                if (cut == std::string_view::npos) break;
                at = cut + 1;
            }
            return;
        }
        if (key == "size" && readSizeFilter(value, q)) return;
        if (key == "modified" && readModifiedFilter(value, now, q)) return;
        if (key == "folder") {
            q.foldersOnly = true;
            addWord(q, value);
            return;
        }
        if (key == "file") {
            q.filesOnly = true;
            addWord(q, value);
            return;
        }
    }
    addWord(q, term);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The longest run of the query that every hit must hold literally, to find candidates by.
std::string anchorOf(const IndexQuery& q) {
    std::string best;
    for (const auto& w : q.words)
        if (w.size() > best.size()) best = w;
    for (const auto& p : q.patterns) {
        size_t at = 0;
        while (at < p.size()) {
            size_t cut = p.find_first_of("*?", at);
            std::string run = p.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
            if (run.size() > best.size()) best = run;
            if (cut == std::string::npos) break;
            at = cut + 1;
        }
    }
    if (best.empty() && q.endings.size() == 1) best = "." + q.endings[0];
    return best;
}

}  // namespace

bool IndexQuery::empty() const {
    return words.empty() && patterns.empty() && endings.empty() && sizeMin == INT64_MIN && sizeMax == INT64_MAX &&
           mtimeMin == INT64_MIN && mtimeMax == INT64_MAX && !filesOnly && !foldersOnly;
}

IndexQuery parseIndexQuery(std::string_view text, int64_t now) {
    IndexQuery q;
    size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            size_t end = text.find('"', i + 1);
            std::string_view inside =
                text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            addTerm(q, inside, true, now);
            i = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        size_t end = i;
        // A term runs to the next blank; a quote inside it (folder:"My Files") runs to its mate.
        while (end < text.size() && !isBlank(text[end])) {
            if (text[end] == '"') {
                size_t mate = text.find('"', end + 1);
                end = mate == std::string_view::npos ? text.size() : mate + 1;
            } else {
                ++end;
            }
        }
        std::string term(text.substr(i, end - i));
        term.erase(std::remove(term.begin(), term.end(), '"'), term.end());
        addTerm(q, term, false, now);
        i = end;
    }
    return q;
}

bool wildcardMatch(std::string_view p, std::string_view s) {
    size_t pi = 0, si = 0, starP = std::string_view::npos, starS = 0;
    auto charLen = [](std::string_view t, size_t at) {
        size_t n = 1;
        while (at + n < t.size() && (static_cast<unsigned char>(t[at + n]) & 0xC0) == 0x80) ++n;
        return n;
    };
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && p[pi] == '?') {
            ++pi;
            si += charLen(s, si);
        } else if (pi < p.size() && p[pi] == s[si]) {
            ++pi;
            ++si;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            starS += charLen(s, starS);
            si = starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool entryMatches(const IndexQuery& q, std::string_view name, bool isDir, int64_t size, int64_t mtime) {
    if ((q.foldersOnly && !isDir) || (q.filesOnly && isDir)) return false;
    if (q.sizeMin != INT64_MIN || q.sizeMax != INT64_MAX) {
        if (isDir || size < q.sizeMin || size > q.sizeMax) return false;
    }
    if (mtime < q.mtimeMin || mtime >= q.mtimeMax) return false;
    if (!q.endings.empty()) {
        auto dot = name.rfind('.');
        if (dot == std::string_view::npos || isDir) return false;
        std::string_view ending = name.substr(dot + 1);
        if (std::none_of(q.endings.begin(), q.endings.end(), [&](const std::string& e) { return e == ending; }))
            return false;
    }
    for (const auto& w : q.words)
        if (name.find(w) == std::string_view::npos) return false;
    for (const auto& p : q.patterns)
        if (!wildcardMatch(p, name)) return false;
    return true;
}

std::vector<uint32_t> matchIndex(const NameIndex& x, const IndexQuery& q, bool showHidden, unsigned threads,
                                 const std::function<bool(uint32_t)>& skip) {
    const uint32_t first = static_cast<uint32_t>(x.rootCount), n = static_cast<uint32_t>(x.count());
    if (first >= n) return {};
    const std::string anchor = anchorOf(q);
    const LiteralFinder finder(anchor, false);  // the names are lower-cased already
    auto accept = [&](uint32_t i) {
        if (!showHidden && (x.flags[i] & kHiddenPath)) return false;
        if (!entryMatches(q, x.lowName(i), x.isDir(i), x.size[i], x.mtime[i])) return false;
        return !skip || !skip(i);
    };
    // Entries [from, to): with an anchor the names' buffer is searched for it in one run, and
    // only the entries it lands in are looked at.
    auto scan = [&](uint32_t from, uint32_t to, std::vector<uint32_t>& out) {
        if (anchor.empty()) {
            for (uint32_t i = from; i < to; ++i)
                if (accept(i)) out.push_back(i);
            return;
        }
        const char* base = x.lowered.data();
        const char* at = base + x.nameAt[from];
        const char* end = to < n ? base + x.nameAt[to] : base + x.lowered.size();
        uint32_t i = from;  // the entry holding `at`: found going forward, as the hits come in order
        while (at < end) {
            std::string_view rest(at, static_cast<size_t>(end - at));
            size_t hit = finder.find(rest);
            if (hit == std::string_view::npos) break;
            auto offset = static_cast<uint32_t>(at + hit - base);
            while (i + 1 < to && x.nameAt[i + 1] <= offset) ++i;
            if (accept(i)) out.push_back(i);
            at = i + 1 < n ? base + x.nameAt[i + 1] : end;
        }
    };
    const uint32_t total = n - first;
    unsigned parts = std::max(1u, std::min(threads, total / 50000 + 1));
    std::vector<std::vector<uint32_t>> found(parts);
    std::vector<std::thread> helpers;
    auto bounds = [&](unsigned k) { return first + static_cast<uint32_t>(static_cast<uint64_t>(total) * k / parts); };
    for (unsigned k = 1; k < parts; ++k) {
        try {
            helpers.emplace_back([&, k] { scan(bounds(k), bounds(k + 1), found[k]); });
        } catch (const std::system_error&) {  // no thread to be had: this part runs here
            scan(bounds(k), bounds(k + 1), found[k]);
        }
    }
    scan(bounds(0), bounds(1), found[0]);
    for (auto& h : helpers) h.join();
    std::vector<uint32_t> out = std::move(found[0]);
    for (unsigned k = 1; k < parts; ++k) out.insert(out.end(), found[k].begin(), found[k].end());
    return out;
}

}  // namespace name_index
