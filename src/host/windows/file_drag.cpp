#include "host/windows/file_drag.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <utility>

#include "platform/paths.h"
#include "platform/windows/drop_files.h"
#include "platform/windows/shell_picture.h"
#include "platform/windows/text_wide.h"
#include "util/json.h"

namespace {

UINT preferredEffectFormat() {
    static const UINT format = RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT);
    return format;
}

// Formats are offered in global memory only (every reader of CF_HDROP takes that).
bool isGlobal(const FORMATETC* f) {
    return f && (f->tymed & TYMED_HGLOBAL) && f->dwAspect == DVASPECT_CONTENT && f->lindex == -1;
}

class FileDataObject final : public IDataObject {
public:
    FileDataObject(std::string hdrop, DWORD preferredEffect) {
        data_.push_back({CF_HDROP, std::move(hdrop)});
        data_.push_back({static_cast<CLIPFORMAT>(preferredEffectFormat()),
                         std::string(reinterpret_cast<const char*>(&preferredEffect), sizeof preferredEffect)});
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        const std::string* bytes = find(format);
        if (!bytes) return DV_E_FORMATETC;
        HGLOBAL block = platform::win::globalCopy(*bytes);
        if (!block) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override { return find(format) ? S_OK : DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    // A drop target records what it did ("Performed DropEffect", "Paste Succeeded", drag-image
    // state); kept and given back like the offered formats. Only global memory is taken.
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
        if (!isGlobal(format) || !medium || medium->tymed != TYMED_HGLOBAL) return E_NOTIMPL;
        std::string bytes;
        if (const void* at = GlobalLock(medium->hGlobal)) {
            bytes.assign(static_cast<const char*>(at), GlobalSize(medium->hGlobal));
            GlobalUnlock(medium->hGlobal);
        }
        if (release) ReleaseStgMedium(medium);
        for (auto& [kind, kept] : data_)
            if (kind == format->cfFormat) return kept = std::move(bytes), S_OK;
        data_.push_back({format->cfFormat, std::move(bytes)});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (const auto& [kind, bytes] : data_) formats.push_back({kind, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~FileDataObject() = default;
    const std::string* find(const FORMATETC* format) const {
        if (!isGlobal(format)) return nullptr;
        for (const auto& [kind, bytes] : data_)
            if (kind == format->cfFormat) return &bytes;
        return nullptr;
    }

    std::vector<std::pair<CLIPFORMAT, std::string>> data_;
    LONG refs_ = 1;
};

// The source of the drag: ends it by the keys, and notes where and how it was let go.
class FileDropSource final : public IDropSource {
public:
    explicit FileDropSource(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
            *out = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of runFileDrag, which outlasts the drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        POINT at{};
        GetCursorPos(&at);
        HWND under = WindowFromPoint(at);
        const bool here = under && GetAncestor(under, GA_ROOT) == window_;
        switch (dragStep(escape != FALSE, keys, here)) {
            case DragStep::goOn: return S_OK;
            case DragStep::drop: return DRAGDROP_S_DROP;
            case DragStep::letGoHere:
                letGoHere = true;
                ScreenToClient(window_, &at);
                point = at;
                ctrl = (keys & MK_CONTROL) != 0;
                shift = (keys & MK_SHIFT) != 0;
                return DRAGDROP_S_CANCEL;
            case DragStep::cancel: break;
        }
        return DRAGDROP_S_CANCEL;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

    bool letGoHere = false;
    POINT point{};
    bool ctrl = false, shift = false;

private:
    HWND window_;
};

// The button that drags (the left one, or the right one when the buttons are swapped) held now.
bool dragButtonDown() {
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(button) & 0x8000) != 0;
}

// The picture that follows the pointer, as Explorer's drags show one: the first file's icon.
// Icons come from the shell's cache at once, where a thumbnail might first have to be made.
void attachDragImage(IDataObject* data, const platform::NativePath& first) {
    IDragSourceHelper* helper = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                                reinterpret_cast<void**>(&helper))))
        return;
    HBITMAP icon = nullptr;
    if (auto factory = platform::win::shellPictureFactory(platform::win::systemPath(first.text()))) {
        (*factory)->GetImage(SIZE{96, 96}, SIIGBF_ICONONLY, &icon);
        (*factory)->Release();
    }
    BITMAP info{};
    if (icon && GetObjectW(icon, sizeof info, &info) == sizeof info && info.bmWidth > 1 && info.bmHeight > 1) {
        SHDRAGIMAGE image{};
        image.sizeDragImage = {info.bmWidth, info.bmHeight};
        image.ptOffset = {info.bmWidth / 2, info.bmHeight * 3 / 4};
        image.hbmpDragImage = icon;
        image.crColorKey = CLR_NONE;
        // The helper owns the bitmap once it took it.
        if (SUCCEEDED(helper->InitializeFromBitmap(&image, data))) icon = nullptr;
    }
    if (icon) DeleteObject(icon);
    helper->Release();
}

}  // namespace

DragStep dragStep(bool escapePressed, DWORD keys, bool overOwnWindow) {
    if (escapePressed) return DragStep::cancel;
    if (keys & MK_LBUTTON) return DragStep::goOn;
    return overOwnWindow ? DragStep::letGoHere : DragStep::drop;
}

IDataObject* makeFileDataObject(std::string hdrop, DWORD preferredEffect) {
    return new FileDataObject(std::move(hdrop), preferredEffect);
}

FileDragEnd runFileDrag(HWND window, const std::vector<platform::NativePath>& files) {
    FileDragEnd end;
    std::string hdrop = platform::win::dropFilesBlock(files);
    // A button let go before the drag could start (a quick flick) starts none: the drop would
    // land wherever the pointer happens to be.
    if (hdrop.empty() || !window || !dragButtonDown()) return end;
    // A drag out copies unless the keys say otherwise, as files dropped here from another
    // program are copied.
    IDataObject* data = makeFileDataObject(std::move(hdrop), DROPEFFECT_COPY);
    for (const auto& f : files)
        if (platform::isAbsoluteNative(f.text())) {
            attachDragImage(data, f);
            break;
        }
    FileDropSource source(window);
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT done = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    data->Release();
    if (source.letGoHere) {
        end.kind = FileDragEnd::Kind::here;
        end.client = source.point;
        end.ctrl = source.ctrl;
        end.shift = source.shift;
    } else if (done == DRAGDROP_S_DROP) {
        end.kind = FileDragEnd::Kind::elsewhere;
        end.effect = effect;
    }
    return end;
}

std::string fileDragEndJson(const FileDragEnd& end) {
    util::Json out = util::Json::object();
    switch (end.kind) {
        case FileDragEnd::Kind::elsewhere: out["ended"] = "elsewhere"; break;
        case FileDragEnd::Kind::here:
            out["ended"] = "here";
            out["x"] = end.client.x;
            out["y"] = end.client.y;
            out["ctrl"] = end.ctrl;
            out["shift"] = end.shift;
            break;
        case FileDragEnd::Kind::cancelled: out["ended"] = "cancelled"; break;
    }
    return out.dump();
}
