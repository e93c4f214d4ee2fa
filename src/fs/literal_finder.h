#pragma once
// A literal found in a buffer, ignoring ASCII case: the search inside files and the name index's
// candidates both use it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Finds the text in a buffer, ignoring ASCII case. The search runs memchr (the library's
// vectorised scan) for the pattern's rarest-looking byte, in both cases when it is a letter, and
// compares the whole pattern only where that byte stands.
class LiteralFinder {
public:
    // `foldCase` false: the buffers searched are lower-cased already, and only the lower case of
    // a letter is looked for.
    explicit LiteralFinder(std::string_view text, bool foldCase = true) : pattern_(text.size(), '\0') {
        std::transform(text.begin(), text.end(), pattern_.begin(), asciiLower);
        // A byte without case first (digits and punctuation are rare in text), else the letter
        // that is least common in English words.
        static constexpr std::string_view kByFrequency = "zqxjkvbpygfwmucldrhsnioate";
        size_t best = std::string::npos, bestRank = SIZE_MAX;
        for (size_t i = 0; i < pattern_.size(); ++i) {
            char c = pattern_[i];
            size_t rank = (c >= 'a' && c <= 'z') ? 100 + kByFrequency.find(c) : (c == ' ' ? 200 : 0);
            if (rank < bestRank) {
                bestRank = rank;
                best = i;
            }
        }
        anchorAt_ = best == std::string::npos ? 0 : best;
        if (!pattern_.empty()) {
            lower_ = pattern_[anchorAt_];
            upper_ = (foldCase && lower_ >= 'a' && lower_ <= 'z') ? static_cast<char>(lower_ - 32) : lower_;
        }
    }
    size_t find(std::string_view s) const {
        const size_t m = pattern_.size();
        if (m == 0 || s.size() < m) return std::string_view::npos;
        const char* begin = s.data();
        const char* end = begin + (s.size() - m) + anchorAt_ + 1;  // where the anchor byte may stand
        const char* at = begin + anchorAt_;
        // The next place of each case at or after `at`; `end` once there is none.
        auto next = [&](char c) {
            const void* p = std::memchr(at, c, static_cast<size_t>(end - at));
            return p ? static_cast<const char*>(p) : end;
        };
        const char* lo = next(lower_);
        const char* up = upper_ != lower_ ? next(upper_) : end;
        while (at < end) {
            if (lo < at) lo = next(lower_);
            if (upper_ != lower_ && up < at) up = next(upper_);
            const char* hit = std::min(lo, up);
            if (hit >= end) return std::string_view::npos;
            const char* start = hit - anchorAt_;
            size_t k = 0;
            while (k < m && asciiLower(start[k]) == pattern_[k]) ++k;
            if (k == m) return static_cast<size_t>(start - begin);
            at = hit + 1;
        }
        return std::string_view::npos;
    }

private:
    std::string pattern_;
    size_t anchorAt_ = 0;
    char lower_ = 0, upper_ = 0;
};
