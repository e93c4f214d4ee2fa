#include "platform/secret_store.h"

#include <windows.h>
#include <wincred.h>

#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

std::wstring target(const std::string& name) { return win::widen("Oskeli File Explorer/" + name); }

}  // namespace

Status storeSecret(const std::string& name, const std::string& secret) {
    std::wstring t = target(name);
    CREDENTIALW c{};
    c.Type = CRED_TYPE_GENERIC;
    c.TargetName = t.data();
    c.CredentialBlobSize = static_cast<DWORD>(secret.size());
    c.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
    c.Persist = CRED_PERSIST_LOCAL_MACHINE;  // this user on this machine, not carried to others
    return win::winStatus(CredWriteW(&c, 0));
}

Result<std::string> readSecret(const std::string& name) {
    PCREDENTIALW c = nullptr;
    if (!CredReadW(target(name).c_str(), CRED_TYPE_GENERIC, 0, &c)) {
        DWORD err = GetLastError();
        if (err == ERROR_NOT_FOUND) return std::errc::no_such_file_or_directory;
        return win::errorOf(err);
    }
    std::string out(reinterpret_cast<const char*>(c->CredentialBlob), c->CredentialBlobSize);
    CredFree(c);
    return out;
}

Status removeSecret(const std::string& name) {
    if (CredDeleteW(target(name).c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND) return {};
    return win::lastWinError();
}

}  // namespace platform
