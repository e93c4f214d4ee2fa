#include "platform/windows/recycle_plan.h"

namespace platform::win {

HRESULT answerBeforeDelete(DWORD transferFlags) {
    return (transferFlags & TSF_DELETE_RECYCLE_IF_POSSIBLE) ? S_OK : E_ABORT;
}

Recycled outcomeAfterDelete(HRESULT deleteResult, bool leftInRecycleBin) {
    return SUCCEEDED(deleteResult) && leftInRecycleBin ? Recycled::Yes : Recycled::Failed;
}

std::optional<std::wstring> shellPathForm(const std::wstring& full,
                                          const std::function<std::wstring(const std::wstring& folder)>& shortForm) {
    if (full.size() < MAX_PATH) return full;
    const size_t cut = full.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut == 0) return std::nullopt;
    const std::wstring folder = shortForm(full.substr(0, cut));
    if (folder.empty()) return std::nullopt;
    std::wstring shorter = folder + full.substr(cut);
    if (shorter.size() >= MAX_PATH) return std::nullopt;
    return shorter;
}

std::vector<Recycled> recycleInRuns(const std::vector<std::wstring>& items, const RecycleRun& run) {
    std::vector<Recycled> out(items.size(), Recycled::NotReached);
    std::vector<size_t> pending;
    for (size_t i = 0; i < items.size(); ++i) pending.push_back(i);
    while (!pending.empty()) {
        std::vector<std::wstring> batch;
        for (size_t i : pending) batch.push_back(items[i]);
        std::vector<Recycled> got = run(batch);
        got.resize(batch.size(), Recycled::NotReached);
        std::vector<size_t> rest;
        for (size_t k = 0; k < pending.size(); ++k) {
            if (got[k] == Recycled::NotReached) rest.push_back(pending[k]);
            else out[pending[k]] = got[k];
        }
        if (rest.size() == pending.size()) {
            for (size_t i : rest) out[i] = Recycled::Failed;
            break;
        }
        pending = std::move(rest);
    }
    return out;
}

std::wstring shellSourceList(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const auto& p : paths) {
        list += p;
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

}  // namespace platform::win
