#include "platform/secret_store.h"

#include <libsecret/secret.h>

namespace platform {
namespace {

const SecretSchema* schema() {
    // libsecret's reserved fields stay zero.
    static const SecretSchema s = [] {
        SecretSchema made{};
        made.name = "app.oskeli.FileExplorer";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &s;
}

std::error_code failed(GError* err) {
    if (err) g_error_free(err);
    return std::make_error_code(std::errc::operation_not_supported);
}

}  // namespace

Status storeSecret(const std::string& name, const std::string& secret) {
    GError* err = nullptr;
    std::string label = "Oskeli File Explorer: " + name;
    bool ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                         &err, "name", name.c_str(), nullptr);
    if (!ok) return failed(err);
    return {};
}

Result<std::string> readSecret(const std::string& name) {
    GError* err = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &err, "name", name.c_str(), nullptr);
    if (err) return failed(err);
    if (!found) return std::errc::no_such_file_or_directory;
    std::string out(found);
    secret_password_free(found);
    return out;
}

Status removeSecret(const std::string& name) {
    GError* err = nullptr;
    secret_password_clear_sync(schema(), nullptr, &err, "name", name.c_str(), nullptr);
    if (err) return failed(err);
    return {};
}

}  // namespace platform
