#pragma once
// One folder entry as the page receives it; listings and search hits are JSON arrays of it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attributes.h"
#include "util/json.h"
#include "util/signals.h"

struct fileEntry {
    std::string Name;    // as the folder enumeration reports it
    std::string Path;    // Windows form: the folder and Name joined
    bool IsDir = false;
    int64_t Size = 0;    // always 0 for a folder
    double MTime = 0;    // whole seconds since 1970-01-01 UTC, negative before
    bool Hidden = false; // the hidden attribute bit, nothing else
    bool Partial = false; // an unfinished download: its resume file lies beside it (written only when true)
    bool Link = false;    // a symbolic link or junction (a reparse point), written only when true
};

fileEntry newFileEntry(std::string path, std::string name, const platform::FileInfo& info);

// The entry as a JSON object, members in record order.
void writeFileEntry(util::JsonWriter& w, const fileEntry& e);

// JSON text of the entries picked by `order` (indices into `entries`), "[]" when none.
std::string encodeEntries(const std::vector<fileEntry>& entries, std::span<const uint32_t> order);

