#!/usr/bin/env bash
# Checks the built Windows executables as a clean Windows 10/11 machine would meet them, which wine
# cannot show: every DLL they import is part of Windows itself; the program is a GUI program and
# carries its manifest, version block and icon groups; the other executables stay console programs.
# Usage: check_executables.sh PROGRAM_EXE ICON_FILE CONSOLE_EXE...
set -euo pipefail
program="$1" icon="$2"
shift 2
for tool in x86_64-w64-mingw32-objdump x86_64-w64-mingw32-strings wrestool icotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/windows-deps installs it)"; exit 1; }
done
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# DLLs every Windows 10/11 installation has. A library of anyone else (zlib1.dll, libstdc++-6.dll,
# libwinpthread-1.dll, a WebView2 loader) must be linked in.
system_dll='^(kernel32|user32|gdi32|shell32|shlwapi|shcore|advapi32|ole32|oleaut32|comctl32|uxtheme|dwmapi|ws2_32|mswsock|bcrypt|crypt32|winhttp|version|ntdll|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | awk '$1 == "Subsystem" { print $2 }'; }
for exe in "$program" "$@"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [[ -n "$imports" ]] || fail "$(basename "$exe"): no import table read"
  while read -r dll; do
    [[ -z "$dll" ]] || grep -Eqi "$system_dll" <<<"$dll" || fail "$(basename "$exe") imports $dll, which Windows does not have"
  done <<<"$imports"
done
[[ "$(subsystem "$program")" == 00000002 ]] || fail "$(basename "$program") is not built for the Windows GUI subsystem"
for exe in "$@"; do
  [[ "$(subsystem "$exe")" == 00000003 ]] || fail "$(basename "$exe") is not a console program"
done

# The manifest (resource type 24, id 1: the one the loader reads), element by element.
wrestool -x --type=24 --name=1 --raw "$program" >"$work/manifest" 2>/dev/null || true
manifest_parts=(
  '<assemblyIdentity type="win32" name="OskeliFileExplorer" version="2.0.0.0"'
  '<description>Oskeli File Explorer</description>'
  '<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">'
  '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'
  '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>'
  '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>'
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'
  '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'
)
for part in "${manifest_parts[@]}"; do
  grep -qF "$part" "$work/manifest" || fail "the manifest lacks $part"
done
[[ "$(grep -c '<supportedOS ' "$work/manifest")" == 1 ]] || fail "the manifest does not name exactly one supported OS"

# The version block: the fixed part's file and product versions 2.0.0.0 after its signature, and
# the string entries as name/value pairs.
if wrestool -x --type=16 --name=1 --raw "$program" >"$work/version" 2>/dev/null && [[ -s "$work/version" ]]; then
  od -An -v -tx1 "$work/version" | tr -d ' \n' | grep -q 'bd04effe0000010000000200000000000000020000000000' ||
    fail "the version block's fixed part is not file and product version 2.0.0.0"
  x86_64-w64-mingw32-strings -el "$work/version" | sed -n '/^040904B0$/,/^VarFileInfo$/p' | sed '1d;$d' |
    paste -d= - - >"$work/strings"
  expected=(
    "CompanyName=Oskeli" "FileDescription=Oskeli File Explorer" "FileVersion=2.0.0.0"
    "InternalName=OskeliFileExplorer" "OriginalFilename=OskeliFileExplorer.exe" "ProductName=Oskeli File Explorer"
    "ProductVersion=2.0.0" "Comments=A better file explorer for Windows."
  )
  for entry in "${expected[@]}"; do
    grep -qxF "$entry" "$work/strings" || fail "the version block lacks $entry"
  done
else
  fail "no version block"
fi

# The icon file holds the four sizes, and both icon groups hold exactly its images.
sizes=$(icotool -l "$icon" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32 .*/\1x\2/p' | tr '\n' ' ')
[[ "$sizes" == "16x16 32x32 48x48 256x256 " ]] || fail "$(basename "$icon") holds $sizes, not 16, 32, 48 and 256 pixels at 32 bits"
mkdir "$work/source" && icotool -x -o "$work/source" "$icon"
for group in 2 32512; do
  mkdir "$work/$group"
  if wrestool -x --type=14 --name=$group "$program" -o "$work/$group.ico" 2>/dev/null && [[ -s "$work/$group.ico" ]]; then
    icotool -x -o "$work/$group" "$work/$group.ico"
    diff -q <(cd "$work/source" && sha256sum -- * | sed 's/ .*_\([0-9]*x[0-9]*x[0-9]*\)\.png$/ \1/') \
            <(cd "$work/$group" && sha256sum -- * | sed 's/ .*_\([0-9]*x[0-9]*x[0-9]*\)\.png$/ \1/') >/dev/null ||
      fail "icon group $group does not hold the images of $(basename "$icon")"
  else
    fail "no icon group $group"
  fi
done

[[ "$failures" == 0 ]] || { echo "$failures problem(s) with the executables"; exit 1; }
echo "the executables import only system DLLs; $(basename "$program") is a GUI program with its resources"
