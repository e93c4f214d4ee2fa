#include "platform/windows/recycle_sink.h"

namespace platform::win {

RecycleSink::RecycleSink(std::vector<IShellItem*> items)
    : items_(std::move(items)), outcomes_(items_.size(), Recycled::NotReached) {
    for (auto* i : items_)
        if (i) i->AddRef();
}

RecycleSink::~RecycleSink() {
    for (auto* i : items_)
        if (i) i->Release();
}

HRESULT RecycleSink::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IFileOperationProgressSink) {
        *out = static_cast<IFileOperationProgressSink*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG RecycleSink::AddRef() { return ++refs_; }

ULONG RecycleSink::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

int RecycleSink::indexOf(IShellItem* item) const {
    if (!item) return -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        int order = 1;
        if (items_[i] && SUCCEEDED(items_[i]->Compare(item, SICHINT_CANONICAL, &order)) && order == 0)
            return static_cast<int>(i);
    }
    return -1;
}

HRESULT RecycleSink::PreDeleteItem(DWORD flags, IShellItem* item) {
    if (int at = indexOf(item); at >= 0) current_ = at;
    const HRESULT answer = answerBeforeDelete(flags);
    // Refused inside a folder as well as for the item itself: the whole item stays.
    if (FAILED(answer) && current_ >= 0) outcomes_[current_] = Recycled::Refused;
    return answer;
}

HRESULT RecycleSink::PostDeleteItem(DWORD, IShellItem* item, HRESULT result, IShellItem* recycled) {
    const int at = indexOf(item);
    if (at >= 0 && outcomes_[at] == Recycled::NotReached) outcomes_[at] = outcomeAfterDelete(result, recycled != nullptr);
    return S_OK;
}

}  // namespace platform::win
