#include "platform/windows/device_notices.h"

#include <map>

#include "platform/windows/message_window.h"

namespace platform::win {
namespace {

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

// Made on first use and kept for the life of the process, with its thread.
const MessageWindow& noticeWindow() {
    static auto* window = new MessageWindow(L"OskeliDeviceNotices", noticeWindowProc);
    return *window;
}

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
    noticeWindow().run([&](HWND hwnd) {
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
    noticeWindow().run([&](HWND) {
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
    it->second.system = registerHandle(noticeWindow().hwnd(), handle);
    return it->second.system != nullptr;
}

HDEVNOTIFY deviceRegistrationOf(DeviceWatch watch) {
    HDEVNOTIFY system = nullptr;
    noticeWindow().run([&](HWND) {
        auto& all = registrations();
        auto it = all.byWatch.find(watch);
        if (it != all.byWatch.end()) system = it->second.system;
    });
    return system;
}

HWND deviceNoticeWindow() { return noticeWindow().hwnd(); }

}  // namespace platform::win
