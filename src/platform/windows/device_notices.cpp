#include "platform/windows/device_notices.h"

#include <future>
#include <map>
#include <thread>

namespace platform::win {
namespace {

constexpr UINT kRunTask = WM_APP + 1;

struct Registration {
    HDEVNOTIFY system = nullptr;
    DeviceNoticeHandler handler;
};

// The registrations, touched on the notices' thread only.
struct Registrations {
    DeviceWatch last = 0;
    std::map<DeviceWatch, Registration> byWatch;

    std::map<DeviceWatch, Registration>::iterator find(HDEVNOTIFY system) {
        for (auto it = byWatch.begin(); it != byWatch.end(); ++it)
            if (it->second.system == system) return it;
        return byWatch.end();
    }
};

Registrations& registrations() {
    static auto* all = new Registrations;
    return *all;
}

LRESULT CALLBACK noticeWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kRunTask) {
        (*reinterpret_cast<std::function<void(HWND)>*>(lp))(hwnd);
        return 0;
    }
    if (msg == WM_DEVICECHANGE) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lp);
        if (header && header->dbch_devicetype == DBT_DEVTYP_HANDLE) {
            auto& all = registrations();
            auto it = all.find(reinterpret_cast<const DEV_BROADCAST_HANDLE*>(header)->dbch_hdevnotify);
            if (it != all.byWatch.end()) {
                DeviceNotice notice = deviceNoticeFor(wp, header, it->second.system);
                // A copy: the handler may move its registration, which changes the entry.
                DeviceNoticeHandler handler = it->second.handler;
                if (notice != DeviceNotice::none) handler(notice, it->first);
            }
        }
        return TRUE;  // never stands in the way of a removal
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class NoticeWindow {
public:
    // Made on first use and kept for the life of the process, with its thread.
    static NoticeWindow& instance() {
        static auto* window = new NoticeWindow;
        return *window;
    }

    HWND hwnd() const { return hwnd_; }

    // Runs `work` on the window's thread; false when there is no window.
    bool run(std::function<void(HWND)> work) {
        if (!hwnd_) return false;
        if (GetCurrentThreadId() == thread_) work(hwnd_);
        else SendMessageW(hwnd_, kRunTask, 0, reinterpret_cast<LPARAM>(&work));
        return true;
    }

private:
    NoticeWindow() {
        std::promise<HWND> made;
        auto ready = made.get_future();
        std::thread([this, made = std::move(made)]() mutable {
            thread_ = GetCurrentThreadId();
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = noticeWindowProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"OskeliDeviceNotices";
            RegisterClassExW(&wc);
            HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        wc.hInstance, nullptr);
            made.set_value(hwnd);
            if (!hwnd) return;
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        }).detach();
        hwnd_ = ready.get();
    }

    HWND hwnd_ = nullptr;
    DWORD thread_ = 0;
};

HDEVNOTIFY registerHandle(HWND hwnd, HANDLE handle) {
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = handle;
    return RegisterDeviceNotificationW(hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

}  // namespace

DeviceNotice deviceNoticeFor(WPARAM event, const DEV_BROADCAST_HDR* header, HDEVNOTIFY registered) {
    if (!header || !registered || header->dbch_devicetype != DBT_DEVTYP_HANDLE) return DeviceNotice::none;
    if (reinterpret_cast<const DEV_BROADCAST_HANDLE*>(header)->dbch_hdevnotify != registered) return DeviceNotice::none;
    switch (event) {
        case DBT_DEVICEQUERYREMOVE: return DeviceNotice::release;
        case DBT_DEVICEQUERYREMOVEFAILED: return DeviceNotice::reopen;
        case DBT_DEVICEREMOVEPENDING:
        case DBT_DEVICEREMOVECOMPLETE: return DeviceNotice::gone;
        default: return DeviceNotice::none;  // DBT_CUSTOMEVENT: a volume being locked, and the like
    }
}

DeviceWatch watchDeviceOf(HANDLE handle, DeviceNoticeHandler handler) {
    DeviceWatch made = 0;
    NoticeWindow::instance().run([&](HWND hwnd) {
        HDEVNOTIFY system = registerHandle(hwnd, handle);
        if (!system) return;
        auto& all = registrations();
        made = ++all.last;
        all.byWatch[made] = {system, std::move(handler)};
    });
    return made;
}

void unwatchDevice(DeviceWatch watch) {
    if (!watch) return;
    NoticeWindow::instance().run([&](HWND) {
        auto& all = registrations();
        auto it = all.byWatch.find(watch);
        if (it == all.byWatch.end()) return;
        if (it->second.system) UnregisterDeviceNotification(it->second.system);
        all.byWatch.erase(it);
    });
}

bool rewatchDevice(DeviceWatch watch, HANDLE handle) {
    auto& all = registrations();
    auto it = all.byWatch.find(watch);
    if (it == all.byWatch.end()) return false;
    if (it->second.system) UnregisterDeviceNotification(it->second.system);
    it->second.system = registerHandle(NoticeWindow::instance().hwnd(), handle);
    return it->second.system != nullptr;
}

HDEVNOTIFY deviceRegistrationOf(DeviceWatch watch) {
    HDEVNOTIFY system = nullptr;
    NoticeWindow::instance().run([&](HWND) {
        auto& all = registrations();
        auto it = all.byWatch.find(watch);
        if (it != all.byWatch.end()) system = it->second.system;
    });
    return system;
}

HWND deviceNoticeWindow() { return NoticeWindow::instance().hwnd(); }

}  // namespace platform::win
