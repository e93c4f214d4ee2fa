#include "platform/windows/recycle_operation.h"

#include <objbase.h>

#include <thread>

#include "platform/windows/recycle_sink.h"

namespace platform::win {
namespace {

// The shell's file operation wants a single-threaded apartment. A thread already in the
// multithreaded one runs it on a thread of its own.
template <class Fn>
void inSingleThreadedApartment(Fn&& fn) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (com == RPC_E_CHANGED_MODE) {
        std::thread([&fn] { inSingleThreadedApartment(fn); }).join();
        return;
    }
    fn();
    if (SUCCEEDED(com)) CoUninitialize();
}

template <class T>
struct ComRef {
    T* p = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (p) p->Release();
    }
};

std::optional<std::vector<Recycled>> runFileOperation(const std::vector<std::wstring>& items) {
    ComRef<IFileOperation> op;
    if (FAILED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&op.p)))) return std::nullopt;
    if (FAILED(op.p->SetOperationFlags(kRecycleOperationFlags))) return std::nullopt;

    std::vector<Recycled> out(items.size(), Recycled::NotReached);
    std::vector<IShellItem*> shellItems(items.size(), nullptr);
    struct Releaser {
        std::vector<IShellItem*>& items;
        ~Releaser() {
            for (auto* i : items)
                if (i) i->Release();
        }
    } releaser{shellItems};
    for (size_t i = 0; i < items.size(); ++i)
        if (FAILED(SHCreateItemFromParsingName(items[i].c_str(), nullptr, IID_PPV_ARGS(&shellItems[i])))) {
            shellItems[i] = nullptr;
            out[i] = Recycled::Failed;
        }

    ComRef<RecycleSink> sink;
    sink.p = new RecycleSink(shellItems);
    DWORD cookie = 0;
    if (FAILED(op.p->Advise(sink.p, &cookie))) return std::nullopt;
    bool queued = false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!shellItems[i]) continue;
        const HRESULT hr = op.p->DeleteItem(shellItems[i], nullptr);
        if (hr == E_NOTIMPL) return std::nullopt;  // nothing has been done yet
        if (FAILED(hr)) out[i] = Recycled::Failed;
        else queued = true;
    }
    if (queued && op.p->PerformOperations() == E_NOTIMPL) return std::nullopt;
    op.p->Unadvise(cookie);
    for (size_t i = 0; i < items.size(); ++i)
        if (out[i] == Recycled::NotReached) out[i] = sink.p->outcomes()[i];
    return out;
}

bool exists(const std::wstring& path) {
    const std::wstring literal = path.size() >= MAX_PATH - 12 ? L"\\\\?\\" + path : path;
    return GetFileAttributesW(literal.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether the drive of `path` ("X:\...") keeps a Recycle Bin: fixed and removable drives do.
bool driveHasRecycleBin(const std::wstring& path) {
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return false;
    const UINT type = GetDriveTypeW(path.substr(0, 3).c_str());
    return type == DRIVE_FIXED || type == DRIVE_REMOVABLE;
}

bool shellDelete(const std::vector<std::wstring>& paths) {
    const std::wstring list = shellSourceList(paths);
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = kShellDeleteFlags;
    // SHFileOperationW answers codes of its own, not Win32 errors: only that it failed is known.
    return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

}  // namespace

std::optional<std::vector<Recycled>> recycleWithFileOperation(const std::vector<std::wstring>& items) {
    std::optional<std::vector<Recycled>> out;
    inSingleThreadedApartment([&] { out = runFileOperation(items); });
    return out;
}

std::vector<Recycled> recycleWithShellCall(const std::vector<std::wstring>& items) {
    std::vector<Recycled> out(items.size(), Recycled::Failed);
    std::vector<size_t> handed;
    std::vector<std::wstring> list;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!driveHasRecycleBin(items[i])) out[i] = Recycled::Refused;
        else {
            handed.push_back(i);
            list.push_back(items[i]);
        }
    }
    if (list.empty()) return out;
    const bool whole = list.size() > 1 && shellDelete(list);
    for (size_t i : handed) {
        if (!whole && exists(items[i])) shellDelete({items[i]});
        out[i] = exists(items[i]) ? Recycled::Failed : Recycled::Yes;
    }
    return out;
}

std::vector<Recycled> recycleWithShell(const std::vector<std::wstring>& items) {
    if (auto done = recycleWithFileOperation(items)) return *done;
    return recycleWithShellCall(items);
}

}  // namespace platform::win
