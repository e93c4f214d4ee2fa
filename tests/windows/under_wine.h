#pragma once
// Whether the tests run under wine, for the cases that meet a wine gap and name it when they skip.
#include <windows.h>

inline bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
