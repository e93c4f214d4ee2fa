#include "downloads/part_file.h"

#include "platform/file_io.h"
#include "platform/atomic_file.h"
#include "platform/process.h"
#include "util/json_read.h"

int segmentCount(int64_t total) {
    int64_t mb = total / 1048576;
    if (mb < 8) return 1;
    if (mb < 32) return 4;
    if (mb < 256) return 8;
    return 12;
}

std::vector<segState> planSegments(int64_t total) {
    int n = segmentCount(total);
    int64_t q = total / n;
    std::vector<segState> segs(n);
    for (int i = 0; i < n; ++i) {
        segs[i].Start = i * q;
        segs[i].End = i == n - 1 ? total - 1 : (i + 1) * q - 1;
    }
    return segs;
}

std::string encodePart(const partInfo& p) {
    std::string out;
    util::JsonWriter w(out);
    w.beginObject().member("url", p.URL).member("total", p.Total).key("segs").beginArray();
    for (const auto& s : p.Segs)
        w.beginObject().member("start", s.Start).member("end", s.End).member("done", s.Done).endObject();
    w.endArray();
    if (!p.Validator.empty()) w.member("validator", p.Validator);
    w.endObject();
    return out;
}

std::optional<partInfo> decodePart(const std::string& text) {
    util::Json j = util::parseJson(text);
    if (!j.is_object()) return std::nullopt;
    auto url = j.find("url");
    auto total = j.find("total");
    auto segs = j.find("segs");
    if (url == j.end() || !url->is_string() || total == j.end() || !total->is_number_integer()) return std::nullopt;
    partInfo p{url->get<std::string>(), total->get<int64_t>(), {}};
    if (segs != j.end() && !segs->is_null()) {
        if (!segs->is_array()) return std::nullopt;
        for (const auto& s : *segs) {
            if (!s.is_object()) return std::nullopt;
            segState st;
            for (auto [key, field] : {std::pair{"start", &st.Start}, {"end", &st.End}, {"done", &st.Done}}) {
                auto it = s.find(key);
                if (it == s.end() || !it->is_number_integer()) return std::nullopt;
                *field = it->get<int64_t>();
            }
            // A range outside the file, or one claiming more than its length, cannot be trusted.
            if (st.Start < 0 || st.End < st.Start || st.End >= p.Total || st.Done < 0 ||
                st.Done > st.End - st.Start + 1)
                return std::nullopt;
            // The ranges follow each other without gap or overlap: otherwise "every range complete"
            // would not mean "every byte of the file written".
            int64_t expectedStart = p.Segs.empty() ? 0 : p.Segs.back().End + 1;
            if (st.Start != expectedStart) return std::nullopt;
            p.Segs.push_back(st);
        }
        if (!p.Segs.empty() && p.Segs.back().End != p.Total - 1) return std::nullopt;
    }
    auto validator = j.find("validator");
    if (validator != j.end() && validator->is_string()) p.Validator = validator->get<std::string>();
    return p;
}

std::string partPath(const std::string& nativeTarget) { return nativeTarget + ".oskdl"; }

std::optional<partInfo> loadPart(const std::string& nativeTarget) {
    const auto part = platform::NativePath::fromSystem(partPath(nativeTarget));
    platform::removeStaleTempFiles(part);
    // A resume file holds a few hundred bytes per segment.
    auto text = platform::readWholeFile(part, int64_t{1} << 20);
    if (!text) return std::nullopt;
    return decodePart(*text);
}

platform::Status savePart(const std::string& nativeTarget, const partInfo& p, bool durable) {
    return platform::writeFileAtomic(platform::NativePath::fromSystem(partPath(nativeTarget)), encodePart(p), durable,
                              platform::FileAccess::ownerOnly);
}

void removeUnfinishedFiles(const std::string& nativeTarget, const std::string& url, bool madeByJob) {
    if (nativeTarget.empty()) return;
    auto part = loadPart(nativeTarget);
    bool ours = madeByJob || (part && part->URL == url);
    if (!ours) return;
    platform::removeFile(platform::NativePath::fromSystem(nativeTarget));
    platform::removeFile(platform::NativePath::fromSystem(partPath(nativeTarget)));
}
