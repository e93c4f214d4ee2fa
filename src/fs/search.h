#pragma once
// Finding items by name below a folder, on a background task per search. Paths are Windows-form.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "util/emit.h"
#include "util/mutex.h"

// The searches of one process: the generation counter that lets only the newest search deliver,
// and the number of search tasks still running.
struct SearchState {
    util::Mutex searchMu;
    // Only grows; a search's generation is the value after its increment.
    int64_t searchGen GUARDED_BY(searchMu) = 0;
    int running GUARDED_BY(searchMu) = 0;
    util::CondVar idle;

    // Blocks until no search task is running. A state that is destroyed waits for its tasks first.
    void waitIdle();
    ~SearchState() { waitIdle(); }
};

// How far a walk goes, and what it takes in.
struct SearchLimits {
    std::chrono::steady_clock::duration budget = std::chrono::seconds(5);
    size_t maxHits = 3000;
    // Off: hidden items are left out, hidden folders with everything below them (the root is
    // searched whatever it is), as listings leave them out while hidden items are not shown.
    bool showHidden = true;
};

// Why a walk stopped before the end of the tree.
enum class SearchCut { NotCut, HitLimit, TimeLimit };

// The query as names are matched against it: white space trimmed, simple lower-case mapping.
std::string prepareSearchQuery(std::string_view query);

// The hits of a walk below `root` in visiting order: the root first, then depth-first in pre-order,
// each folder's entries in ascending byte order of names. Links are not entered; the skipped
// system folders (see isSkippedName) are left out with everything below them, except as the root.
// Stops at the first entry visited after the budget or once maxHits are collected, and then
// tells which limit cut it through `cut` (when given); a walk that reached the end gives NotCut.
std::vector<fileEntry> searchTree(const std::string& root, const std::string& preparedQuery,
                                  const SearchLimits& limits = {}, SearchCut* cut = nullptr);

// Takes the next generation under searchMu.
int64_t beginSearch(SearchState& st);

// The walk of search `generation`, on the calling thread: emits "search_results" with the JSON text
// of the hits and `root` as passed in, unless a newer search began meanwhile. A walk cut short by a
// limit adds a third argument naming it, "limit" (the hit limit) or "time" (the time budget), so
// that the page can say the list is not complete; a complete walk sends the two arguments only.
void runSearch(SearchState& st, const util::Emitter& e, const std::string& root, const std::string& preparedQuery,
               int64_t generation, const SearchLimits& limits = {});

// Prepares the query, takes a generation and starts the walk on a background task; returns at once.
// `st` and `e` must outlive the task (waitIdle, or state that lives until the process ends).
void searchDirectory(SearchState& st, const util::Emitter& e, std::string root, std::string_view query,
                     const SearchLimits& limits = {});
