#include "platform/windows/registry.h"

#include <windows.h>

#include <vector>

namespace platform::win {
namespace {

struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

}  // namespace

long setKeyDefault(const std::wstring& path, const std::wstring& value) { return setKeyValue(path, L"", value); }

long setKeyValue(const std::wstring& path, const std::wstring& name, const std::wstring& value) {
    Key k;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &k.h, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    return RegSetValueExW(k.h, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void deleteDefaultValue(const std::wstring& path) {
    Key k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &k.h) != ERROR_SUCCESS) return;
    RegDeleteValueW(k.h, nullptr);
}

void deleteKeyRecursive(const std::wstring& path) {
    std::vector<std::wstring> subkeys;
    {
        Key k;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WRITE, &k.h) != ERROR_SUCCESS) return;
        wchar_t name[256];  // a key name has at most 255 characters
        for (DWORD i = 0;; ++i) {
            DWORD len = 256;
            if (RegEnumKeyExW(k.h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            subkeys.emplace_back(name, len);
        }
    }
    for (const auto& s : subkeys) deleteKeyRecursive(path + L"\\" + s);
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

std::optional<std::wstring> keyValue(const std::wstring& path, const std::wstring& name) {
    DWORD type = 0, bytes = 0;
    const wchar_t* n = name.empty() ? nullptr : name.c_str();
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), n, RRF_RT_REG_SZ, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), n, RRF_RT_REG_SZ, &type, value.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

}  // namespace platform::win
