#pragma once
// A real folder tree searched through the Windows form of its path.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/search.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

struct Tree : TempDir {
    std::string win(const std::string& rel = "") const { return platform::toWindows(native(rel)); }
    void files(std::initializer_list<const char*> rels) const {
        for (const char* r : rels) write(r, "x");
    }
    void dirs(std::initializer_list<const char*> rels) const {
        for (const char* r : rels) std::filesystem::create_directories(entry(r));
    }
    // The hit paths relative to this tree ("" for the tree itself), in the order given.
    std::vector<std::string> rel(const std::vector<fileEntry>& hits) const {
        const std::string base = win();
        std::vector<std::string> out;
        for (const auto& h : hits) {
            std::string r = h.Path == base ? "" : h.Path.substr(base.size() + 1);
            std::replace(r.begin(), r.end(), '\\', '/');
            out.push_back(r);
        }
        return out;
    }
};

inline std::vector<std::string> find(const Tree& t, const std::string& query, const std::string& rootRel = "",
                                     SearchLimits limits = {}) {
    return t.rel(searchTree(t.win(rootRel), prepareSearchQuery(query), limits));
}
