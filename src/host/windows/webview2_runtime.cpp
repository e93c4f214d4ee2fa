#include "host/windows/webview2_runtime.h"

#include <windows.h>

#include "platform/windows/text_wide.h"

namespace {

constexpr const wchar_t* kClientId = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::string readValue(HKEY root, const std::wstring& key, const wchar_t* name) {
    DWORD bytes = 0;
    constexpr DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
    if (RegGetValueW(root, key.c_str(), name, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes < 2)
        return "";
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key.c_str(), name, flags, nullptr, value.data(), &bytes) != ERROR_SUCCESS) return "";
    value.resize(wcsnlen(value.c_str(), value.size()));
    return platform::win::narrow(value);
}

}  // namespace

std::vector<RuntimeRecord> installedRuntimeRecords() {
    const std::wstring state = std::wstring(L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\") + kClientId;
    const std::wstring clients = std::wstring(L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\") + kClientId;
    std::vector<RuntimeRecord> records;
    for (auto [root, where] : {std::pair{HKEY_LOCAL_MACHINE, "HKLM"}, std::pair{HKEY_CURRENT_USER, "HKCU"}}) {
        RuntimeRecord r{where, readValue(root, state, L"EBWebView"), readValue(root, clients, L"pv")};
        if (!r.folder.empty()) records.push_back(std::move(r));
    }
    return records;
}

std::optional<std::string> pickRuntimeFolder(const std::vector<RuntimeRecord>& records) {
    for (const auto& r : records)
        if (!r.folder.empty() && !r.version.empty() && r.version != "0.0.0.0") return r.folder;
    return std::nullopt;
}

std::string runtimeClientDll(const std::string& folder) {
    std::string dll = folder;
    if (!dll.empty() && dll.back() != '\\') dll += '\\';
    return dll + "EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}
