#pragma once
// The download code keeps its files' native paths as text (the run's target, the resume file
// beside it); this is the one place that makes such a text from a page path.
#include <string>
#include <string_view>

#include "platform/paths.h"

// The native text of a page path; "" when it has none (unmappable, or holding a NUL character).
inline std::string nativeText(std::string_view pagePath) {
    auto native = platform::toNativePath(pagePath);
    return native ? native->text() : std::string();
}
