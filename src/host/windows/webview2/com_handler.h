#pragma once
// WebView2's completion and event handlers as small COM objects around a function (mingw-w64 has
// no WRL). Each is made with one reference, which the caller hands over or releases.
#include <windows.h>

#include <functional>

template <class Interface, class... Args>
class ComHandler final : public Interface {
public:
    using Fn = std::function<HRESULT(Args...)>;
    ComHandler(const IID& iid, Fn fn) : iid_(iid), fn_(std::move(fn)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_ ? fn_(args...) : S_OK; }

private:
    ~ComHandler() = default;
    const IID& iid_;
    Fn fn_;
    LONG refs_ = 1;
};

// A COM pointer released when it goes.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }
    void reset(T* p = nullptr) {
        if (p_) p_->Release();
        p_ = p;
    }
    // Takes another reference to p.
    void share(T* p) {
        if (p) p->AddRef();
        reset(p);
    }
    T** put() {
        reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

template <class Interface, class Other>
HRESULT queryInto(Other* from, const IID& iid, ComRef<Interface>& to) {
    if (!from) return E_POINTER;
    return from->QueryInterface(iid, reinterpret_cast<void**>(to.put()));
}
