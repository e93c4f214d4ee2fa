#!/usr/bin/env bash
# Every operating-system call goes through src/platform/: no POSIX, Linux or desktop-toolkit
# header, nor one of the libraries that stand in for Windows services (libcurl for WinHTTP,
# OpenSSL for the system's hashing), is included, and no POSIX-only function of a standard header
# is called, outside the Linux implementation of the platform layer and the GTK host; no Windows
# header outside the Windows implementation; no code chosen by "#ifdef _WIN32" outside
# src/platform/ (CMake picks the files of each system instead). Page paths become native ones only
# through platform::toNativePath: the raw mapping (platform/path_mapping.h) stays inside platform/.
set -euo pipefail
src="${OSKELI_SRC:-$(cd "$(dirname "$0")/../.." && pwd)}/src"

headers='(unistd|fcntl|dirent|pwd|grp|poll|spawn|dlfcn|pthread|sched|semaphore|termios|netdb|ifaddrs|fnmatch|glob|libgen|wordexp|ftw|mntent|utime|syslog|mqueue|aio|langinfo|iconv|strings|signal|malloc|execinfo|err|features|endian|alloca|glib|gio|gtk|gdk|webkit2|libsoup)(\.h|/)|(sys|linux|asm|netinet|arpa|net|X11|gio|glib|gtk|gdk|webkit2|webkit|libsoup|JavaScriptCore|curl|openssl)/'
calls='\b(localtime_r|gmtime_r|strerror_r|realpath|mkstemp|fileno|popen|readlink|symlink|getpid|geteuid|getuid)[[:space:]]*\('
windows_headers='(windows|winsock2?|ws2tcpip|mswsock|winhttp|wininet|bcrypt|shellapi|shlobj|shlwapi|shobjidl|knownfolders|objbase|combaseapi|sddl|winioctl|winreg|winbase|winuser|wincrypt|iphlpapi|dbghelp|psapi|tlhelp32|userenv|aclapi|wrl|webview2)\.h'

outside() { grep -v -E "^$src/(platform/linux|host/gtk)/"; }
outside_windows() { grep -v -E "^$src/(platform/windows|host/windows)/"; }
outside_platform() { grep -v -E "^$src/platform/"; }

found=$( { grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)" "$src" --include='*.h' --include='*.cpp' || true; } | outside || true)
called=$( { grep -rnE "$calls" "$src" --include='*.h' --include='*.cpp' || true; } | outside | grep -vE ':[0-9]+:[[:space:]]*//' || true)
win_found=$( { grep -rniE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($windows_headers)>" "$src" --include='*.h' --include='*.cpp' || true; } | outside_windows || true)
win_ifdef=$( { grep -rnE "^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif).*\b(_WIN32|_WIN64|__MINGW32__|_MSC_VER)\b" "$src" --include='*.h' --include='*.cpp' || true; } | outside_platform || true)

mapping=$( { grep -rnE '#[[:space:]]*include[[:space:]]*"platform/path_mapping\.h"' "$src" --include='*.h' --include='*.cpp' || true; } | grep -v -E "^$src/platform/" || true)

status=0
if [[ -n "$found" ]]; then
    echo "System headers outside src/platform/linux and src/host/gtk:"
    echo "$found"
    status=1
fi
if [[ -n "$called" ]]; then
    echo "POSIX-only calls outside src/platform/linux and src/host/gtk:"
    echo "$called"
    status=1
fi
if [[ -n "$mapping" ]]; then
    echo "The raw path mapping used outside src/platform (use platform::toNativePath):"
    echo "$mapping"
    status=1
fi
if [[ -n "$win_found" ]]; then
    echo "Windows headers outside src/platform/windows:"
    echo "$win_found"
    status=1
fi
if [[ -n "$win_ifdef" ]]; then
    echo "Code chosen by the Windows macros outside src/platform/:"
    echo "$win_ifdef"
    status=1
fi
[[ $status -eq 0 ]] && echo "platform boundary kept"
exit $status
