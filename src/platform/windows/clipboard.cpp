// The Windows clipboard: files as CF_HDROP (a DROPFILES list of wide paths) with the registered
// "Preferred DropEffect", which tells the program that pastes them to move (cut) or copy them,
// text as CF_UNICODETEXT.
//
// The clipboard is opened for a message-only window whose own thread pumps its messages. The
// owner of the clipboard is sent WM_DESTROYCLIPBOARD when another program empties it, and a window
// whose thread never reads its messages would keep that program waiting.
#include "platform/clipboard.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <functional>

#include "platform/paths.h"
#include "platform/windows/drop_files.h"
#include "platform/windows/message_window.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

class ClipboardWindow {
public:
    // Made on first use and kept for the life of the process, with its thread.
    static ClipboardWindow& instance() {
        static auto* window = new ClipboardWindow;
        return *window;
    }

    bool exists() const { return window_.hwnd() != nullptr; }

    // Runs `work` on the window's thread and answers its outcome.
    Status run(const std::function<Status(HWND)>& work) {
        Status outcome = std::errc::not_supported;
        window_.run([&](HWND hwnd) { outcome = work(hwnd); });
        return outcome;
    }

private:
    win::MessageWindow window_{L"OskeliClipboardOwner", DefWindowProcW};
};

// Opens the clipboard for `owner`. Another program holds it open only for moments: a few tries.
Status openFor(HWND owner) {
    for (int attempt = 0;; ++attempt) {
        if (OpenClipboard(owner)) return {};
        if (attempt == 20) return std::errc::device_or_resource_busy;
        Sleep(10);
    }
}

// Runs `work` with the clipboard open for this program's window, and closes it afterwards.
Status withClipboard(const std::function<Status(HWND)>& work) {
    return ClipboardWindow::instance().run([&work](HWND owner) {
        if (auto opened = openFor(owner); !opened) return opened;
        Status outcome = work(owner);
        CloseClipboard();
        return outcome;
    });
}

UINT dropEffectFormat() {
    static const UINT format = RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT);
    return format;
}

// Hands a block of bytes to the clipboard as `format`; the clipboard owns it once that succeeded.
Status setData(UINT format, const void* bytes, size_t size) {
    HGLOBAL block = win::globalCopy(std::string(static_cast<const char*>(bytes), size));
    if (!block) return std::errc::not_enough_memory;
    if (SetClipboardData(format, block)) return {};
    std::error_code failed = win::lastWinError();
    GlobalFree(block);
    return failed ? Status(failed) : Status(std::errc::io_error);
}

// A clipboard block, locked while this lives: its bytes and their count.
class LockedData {
public:
    explicit LockedData(UINT format) : block_(GetClipboardData(format)) {
        if (block_) bytes_ = static_cast<const char*>(GlobalLock(block_));
        if (bytes_) size_ = GlobalSize(block_);
    }
    ~LockedData() {
        if (bytes_) GlobalUnlock(block_);
    }
    LockedData(const LockedData&) = delete;
    LockedData& operator=(const LockedData&) = delete;

    const char* bytes() const { return bytes_; }
    size_t size() const { return size_; }

private:
    HANDLE block_;
    const char* bytes_ = nullptr;
    size_t size_ = 0;
};

// The UTF-16 text of `count` units at `at`, up to its first NUL.
std::wstring_view wideUpToNul(const char* at, size_t units) {
    const auto* text = reinterpret_cast<const wchar_t*>(at);
    return {text, wcsnlen(text, units)};
}

// The paths of a DROPFILES block, read within its size whatever another program wrote into it.
std::vector<NativePath> pathsOfDropFiles(const LockedData& data) {
    std::vector<NativePath> paths;
    if (!data.bytes() || data.size() < sizeof(DROPFILES)) return paths;
    DROPFILES head;
    memcpy(&head, data.bytes(), sizeof head);
    if (head.pFiles >= data.size()) return paths;
    const char* at = data.bytes() + head.pFiles;
    const char* end = data.bytes() + data.size();
    while (at < end) {
        std::wstring name;
        size_t taken = 0;
        if (head.fWide) {
            std::wstring_view w = wideUpToNul(at, static_cast<size_t>(end - at) / sizeof(wchar_t));
            name = w;
            taken = (w.size() + 1) * sizeof(wchar_t);
        } else {
            std::string_view a(at, strnlen(at, static_cast<size_t>(end - at)));
            int n = MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), nullptr, 0);
            name.resize(static_cast<size_t>(n));
            MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), name.data(), n);
            taken = a.size() + 1;
        }
        if (name.empty()) break;  // the empty name that ends the list
        // Long paths come with the "\\?\" prefix; the native form of the rest of the program has none.
        paths.push_back(NativePath::fromSystem(toWindows(win::narrow(name))));
        if (static_cast<size_t>(end - at) < taken) break;
        at += taken;
    }
    return paths;
}

}  // namespace

bool hasSystemClipboard() { return ClipboardWindow::instance().exists(); }

Status putClipboardFiles(const std::vector<NativePath>& files, bool cut) {
    const std::string drop = win::dropFilesBlock(files);
    if (drop.empty()) {
        return ClipboardWindow::instance().run([](HWND owner) {
            if (GetClipboardOwner() != owner) return Status();
            if (auto opened = openFor(owner); !opened) return opened;
            Status emptied = win::winStatus(EmptyClipboard());
            CloseClipboard();
            return emptied;
        });
    }
    return withClipboard([&](HWND) {
        if (!EmptyClipboard()) return Status(win::lastWinError());
        if (auto put = setData(CF_HDROP, drop.data(), drop.size()); !put) return put;
        const DWORD effect = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        return setData(dropEffectFormat(), &effect, sizeof effect);
    });
}

Result<ClipboardFiles> readClipboardFiles() {
    ClipboardFiles out;
    Status read = withClipboard([&out](HWND) {
        if (!IsClipboardFormatAvailable(CF_HDROP)) return Status();
        out.files = pathsOfDropFiles(LockedData(CF_HDROP));
        LockedData effect(dropEffectFormat());
        if (effect.bytes() && effect.size() >= sizeof(DWORD)) {
            DWORD e;
            memcpy(&e, effect.bytes(), sizeof e);
            // Explorer offers a copy as copy-or-link and a cut as move alone.
            out.cut = (e & DROPEFFECT_MOVE) && !(e & DROPEFFECT_COPY);
        }
        return Status();
    });
    if (!read) return read.error();
    return out;
}

Status putClipboardText(const std::string& text) {
    const std::wstring wide = win::widen(text);
    return withClipboard([&wide](HWND) {
        if (!EmptyClipboard()) return Status(win::lastWinError());
        return setData(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    });
}

Result<std::string> readClipboardText() {
    std::string out;
    Status read = withClipboard([&out](HWND) {
        if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return Status();
        LockedData data(CF_UNICODETEXT);
        if (data.bytes()) out = win::narrow(wideUpToNul(data.bytes(), data.size() / sizeof(wchar_t)));
        return Status();
    });
    if (!read) return read.error();
    return out;
}

}  // namespace platform
