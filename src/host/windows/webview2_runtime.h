#pragma once
// Where the installed WebView2 runtime is. Its installer records the runtime's folder under the
// EdgeUpdate "ClientState" key of the runtime's client id and its version under the "Clients" key,
// machine-wide (HKLM, the 32-bit view) and per user (HKCU). The runtime's environment is created by
// EmbeddedBrowserWebView.dll in that folder.
#include <optional>
#include <string>
#include <vector>

struct RuntimeRecord {
    std::string where;    // "HKLM" or "HKCU"
    std::string folder;   // the runtime's folder ("EBWebView" value), UTF-8
    std::string version;  // "pv" value; empty when missing
};

// The records as the registry holds them: the machine's first, then the user's; a scope without
// a folder value gives none.
std::vector<RuntimeRecord> installedRuntimeRecords();

// The folder of the runtime to use: the first record with a folder and a version other than
// empty or "0.0.0.0" (what an uninstalled runtime leaves behind).
std::optional<std::string> pickRuntimeFolder(const std::vector<RuntimeRecord>& records);

// The library in a runtime folder that creates environments, for this executable's architecture.
std::string runtimeClientDll(const std::string& folder);
