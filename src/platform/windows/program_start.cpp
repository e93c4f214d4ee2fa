#include "platform/program_start.h"

#include <windows.h>
#include <shobjidl.h>

#include <io.h>

#include <cstdio>

#include "platform/windows/command_line.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

bool isHandedOver(DWORD stream) {
    HANDLE h = GetStdHandle(stream);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
    std::vector<std::string> args;
    const std::vector<std::wstring> wide = win::splitCommandLine(GetCommandLineW());
    args.reserve(wide.size());
    for (const std::wstring& a : wide) args.push_back(win::narrow(a));
    return args;
}

void useParentConsole() {
    const bool out = isHandedOver(STD_OUTPUT_HANDLE), err = isHandedOver(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
}

void readTimeZoneOnce() {}

void setAppId(const std::string& id) { SetCurrentProcessExplicitAppUserModelID(win::widen(id).c_str()); }

void useBinaryStandardStreams() {
    constexpr int kBinary = 0x8000;  // _O_BINARY
    _setmode(_fileno(stdin), kBinary);
    _setmode(_fileno(stdout), kBinary);
}

}  // namespace platform
