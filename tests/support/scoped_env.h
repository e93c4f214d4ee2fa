#pragma once
#include <string>

#include "platform/env.h"

// Sets (or, with nullptr, unsets) an environment variable for a test's lifetime.
struct ScopedEnv {
    std::string name, saved;
    bool had;
    ScopedEnv(const char* n, const char* value) : name(n) {
        had = platform::envSet(n);
        saved = platform::env(n);
        platform::setEnv(n, value);
    }
    ~ScopedEnv() { platform::setEnv(name.c_str(), had ? saved.c_str() : nullptr); }
};
