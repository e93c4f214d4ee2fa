#pragma once
// Removal notices for the volume under an open handle. "Safely remove" of a USB drive asks every
// program holding a handle on it to let go (DBT_DEVICEQUERYREMOVE); a handle still open then
// makes the removal fail. The notices arrive at a message-only window whose own thread pumps
// them, for handles registered with RegisterDeviceNotificationW (DBT_DEVTYP_HANDLE).
#include <windows.h>
#include <dbt.h>

#include <functional>

namespace platform::win {

enum class DeviceNotice {
    none,     // not about the registered handle, or nothing to do
    release,  // the volume is about to go: close the handle now
    reopen,   // the removal was called off: open the item again
    gone,     // the volume went away
};

// What a WM_DEVICECHANGE with `event` and `header` (its lParam) asks of the holder of the handle
// registered as `registered`.
DeviceNotice deviceNoticeFor(WPARAM event, const DEV_BROADCAST_HDR* header, HDEVNOTIFY registered);

// One registration, the same across rewatchDevice; 0 for none.
using DeviceWatch = unsigned long long;

// Called on the notices' thread with each notice for the handle and the registration it came
// through, until the registration ends.
using DeviceNoticeHandler = std::function<void(DeviceNotice, DeviceWatch)>;

// Registers `handle` for removal notices; 0 when the system gives none (then nothing is
// announced). Runs on the notices' thread, so it waits for a notice being handled to end.
DeviceWatch watchDeviceOf(HANDLE handle, DeviceNoticeHandler handler);

// Ends a registration; no handler call is running or follows once it returns.
void unwatchDevice(DeviceWatch watch);

// Moves the registration onto `handle` (a handler that opened its item again); false when the
// system refused, and the registration then gets no more notices. Only from within a handler.
bool rewatchDevice(DeviceWatch watch, HANDLE handle);

// The system's notification handle of a registration (null when there is none), which the
// notices carry in dbch_hdevnotify: for tests that send the window a notice as the system would.
HDEVNOTIFY deviceRegistrationOf(DeviceWatch watch);

// The message-only window that receives the notices (null when it could not be made): tests send
// it WM_DEVICECHANGE as the system would.
HWND deviceNoticeWindow();

}  // namespace platform::win
