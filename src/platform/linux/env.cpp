#include "platform/env.h"

#include <cstdlib>

namespace platform {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool envSet(const char* name) { return std::getenv(name) != nullptr; }

void setEnv(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
}

bool hasDisplay() { return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty(); }

NativePath tempDir() {
    std::string t = env("TMPDIR");
    if (t.empty()) t = "/tmp";
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    return NativePath::fromSystem(std::move(t));
}

}  // namespace platform
