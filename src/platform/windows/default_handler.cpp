// The folder handler is a set of keys under HKEY_CURRENT_USER\Software\Classes: the user's
// classes lie over the machine's, so removing them brings back the system's own handler.
#include "platform/default_handler.h"

#include "platform/windows/folder_handler.h"
#include "platform/windows/registry.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

const wchar_t* const kBases[] = {L"Software\\Classes\\Directory", L"Software\\Classes\\Drive"};
// The class whose "opennewwindow" verb opens a new File Explorer window, and This PC.
const std::wstring kNewWindowClass = L"Software\\Classes\\CLSID\\{52205FD8-5DFB-447D-801A-D0B52F2E83E1}";
const std::wstring kThisPcShell = L"Software\\Classes\\CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\shell";

std::wstring quotedExe(const NativePath& exePath) { return L"\"" + win::widen(exePath.text()) + L"\""; }

}  // namespace

std::wstring win::folderOpenCommand(const NativePath& exePath) { return quotedExe(exePath) + L" \"%1\""; }

std::string setFolderHandler(const NativePath& exePath) {
    const std::wstring exe = quotedExe(exePath);
    const std::wstring openCommand = win::folderOpenCommand(exePath), icon = exe + L",0";
    for (const wchar_t* b : kBases) {
        const std::wstring base = b;
        // The only write whose failure counts: nothing else is written after it fails.
        if (long rc = win::setKeyDefault(base + L"\\shell\\open\\command", openCommand)) return win::winMessage(rc);
        win::setKeyValue(base + L"\\shell\\open", L"DelegateExecute", L"");
        win::setKeyDefault(base + L"\\shell", L"open");
        win::setKeyDefault(base + L"\\shell\\oskeli\\command", openCommand);
        win::setKeyDefault(base + L"\\shell\\oskeli", L"Open in Oskeli");
        win::setKeyValue(base + L"\\shell\\oskeli", L"Icon", icon);
    }
    const std::wstring newWindow = kNewWindowClass + L"\\shell\\opennewwindow";
    win::setKeyDefault(newWindow + L"\\command", exe);
    win::setKeyValue(newWindow, L"DelegateExecute", L"");
    win::setKeyValue(newWindow + L"\\command", L"DelegateExecute", L"");
    win::setKeyDefault(kThisPcShell + L"\\openoskeli\\command", exe);
    win::setKeyDefault(kThisPcShell + L"\\openoskeli", L"Open in Oskeli");
    win::setKeyDefault(kThisPcShell, L"openoskeli");
    return "";
}

void resetFolderHandler() {
    for (const wchar_t* b : kBases) {
        const std::wstring base = b;
        win::deleteKeyRecursive(base + L"\\shell\\open");
        win::deleteKeyRecursive(base + L"\\shell\\oskeli");
        win::deleteDefaultValue(base + L"\\shell");
    }
    win::deleteKeyRecursive(kNewWindowClass);
    win::deleteKeyRecursive(kThisPcShell + L"\\openoskeli");
    win::deleteDefaultValue(kThisPcShell);
}

}  // namespace platform
