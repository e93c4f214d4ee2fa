#include "update/update_source.h"

#include "platform/env.h"

std::string updatePageUrl() {
    std::string override = platform::env("OSKELI_UPDATE_URL");
    return override.empty() ? "https://oskeli.com/app/oskeli-file-explorer" : override;
}
