#pragma once
// The progress sink of a Recycle Bin operation: it lets an item go only into the Recycle Bin and
// notes for each item of the operation what became of it.
#include <windows.h>
#include <shobjidl.h>

#include <atomic>
#include <vector>

#include "platform/windows/recycle_plan.h"

namespace platform::win {

class RecycleSink final : public IFileOperationProgressSink {
public:
    // `items` are the operation's items, in order; the sink holds a reference to each.
    explicit RecycleSink(std::vector<IShellItem*> items);
    RecycleSink(const RecycleSink&) = delete;
    RecycleSink& operator=(const RecycleSink&) = delete;

    // One per item: NotReached until the shell reported on it.
    const std::vector<Recycled>& outcomes() const { return outcomes_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem* item) override;
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD flags, IShellItem* item, HRESULT result, IShellItem* recycled) override;

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    ~RecycleSink();
    // The index of the operation's item `item` is, or -1 (an item inside a folder being deleted).
    int indexOf(IShellItem* item) const;

    std::atomic<ULONG> refs_{1};
    std::vector<IShellItem*> items_;
    std::vector<Recycled> outcomes_;
    int current_ = -1;  // the operation's item being deleted now
};

}  // namespace platform::win
