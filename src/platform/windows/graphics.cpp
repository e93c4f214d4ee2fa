#include "platform/graphics.h"

#include <windows.h>

#include <cwchar>

namespace platform {

// A display adapter on the desktop other than the software one Windows falls back to without a
// GPU driver ("Microsoft Basic Render Driver" / "Microsoft Basic Display Adapter").
bool hasRenderDevice() {
    DISPLAY_DEVICEW dev{};
    dev.cb = sizeof dev;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &dev, 0); ++i) {
        bool attached = dev.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
        if (attached && std::wcsncmp(dev.DeviceString, L"Microsoft Basic", 15) != 0) return true;
        dev.cb = sizeof dev;
    }
    return false;
}

}  // namespace platform
