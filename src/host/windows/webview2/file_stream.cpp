#include "host/windows/webview2/file_stream.h"

#include <atomic>
#include <mutex>

namespace {

class FileStream final : public IStream {
public:
    explicit FileStream(platform::OpenedFile file) : file_(std::move(file)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // Agile: reads may come from any thread (each read takes the lock), so the web view's
        // threads read it directly rather than through the UI thread.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStream) ||
            IsEqualIID(riid, IID_ISequentialStream) || IsEqualIID(riid, IID_IAgileObject)) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG n, ULONG* done) override {
        std::lock_guard lk(mu_);
        ULONG total = 0;
        while (total < n && at_ < file_.size) {
            auto got = platform::readAt(file_.handle, static_cast<char*>(data) + total, n - total, at_);
            if (!got) {
                if (done) *done = total;
                return total ? S_OK : STG_E_READFAULT;
            }
            if (*got == 0) break;
            total += static_cast<ULONG>(*got);
            at_ += *got;
        }
        if (done) *done = total;
        return total < n ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
        std::lock_guard lk(mu_);
        int64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? at_ : file_.size;
        int64_t to = base + move.QuadPart;
        if (to < 0) return STG_E_INVALIDFUNCTION;
        at_ = to;
        if (now) now->QuadPart = static_cast<ULONGLONG>(at_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* st, DWORD) override {
        if (!st) return STG_E_INVALIDPOINTER;
        ZeroMemory(st, sizeof *st);
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = static_cast<ULONGLONG>(file_.size);
        st->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    ~FileStream() = default;

    platform::OpenedFile file_;
    std::atomic<ULONG> refs_{1};
    std::mutex mu_;
    int64_t at_ = 0;
};

}  // namespace

IStream* makeFileStream(platform::OpenedFile file) { return new FileStream(std::move(file)); }
