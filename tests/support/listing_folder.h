#pragma once
// A real folder listed through the Windows form of its path, and the listing a service sends.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fs/listing.h"
#include "platform/paths.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "support/write_time.h"
#include "util/json_read.h"

// Entries of chosen size and last-write time.
struct Folder : TempDir {
    std::string win() const { return platform::toWindows(native()); }
    void file(const std::string& name, int64_t size, int64_t mtime) const {
        write(name, "");
        std::filesystem::resize_file(entry(name), static_cast<uintmax_t>(size));
        touch(name, mtime);
    }
    void dir(const std::string& name, int64_t mtime) const {
        std::filesystem::create_directory(entry(name));
        touch(name, mtime);
    }
    // Through a link to its target.
    void touch(const std::string& name, int64_t mtime) const {
        std::error_code ec = setWriteTime(entry(name), mtime);
        ASSERT_FALSE(ec) << name << ": " << ec.message();
    }
};

struct Listed {
    std::string signal;
    std::string text;  // the signal's one argument
    util::Json json;
};

inline Listed list(void (*op)(Settings&, const util::Emitter&, const std::string&), const std::string& folder,
                   bool showHidden = false, std::string field = "date", std::string direction = "desc") {
    Settings s;
    s.cfg.ShowHidden = showHidden;
    s.cfg.SortField = field;
    s.cfg.SortDirection = direction;
    SignalRecorder rec;
    op(s, rec.emitter, folder);
    EXPECT_EQ(rec.got.size(), 1u);
    if (rec.got.size() != 1 || rec.got[0].args.size() != 1) return {};
    std::string text = rec.got[0].args[0].get<std::string>();
    return {rec.got[0].name, text, util::parseJson(text)};
}

inline std::vector<std::string> names(const util::Json& listing) {
    std::vector<std::string> out;
    for (const auto& e : listing) out.push_back(e.at("name").get<std::string>());
    return out;
}
