#pragma once
// Reading JSON text. The host reads what the page sends (host/bind.h, host/wire_values.h); a
// service reads only files of its own and answers of servers it asks (tests/checks/
// service_boundary.sh names them).
#include <cstdint>
#include <string_view>

#include "util/json.h"

namespace util {

// Members of a decoded object read leniently: the value when it has the kind asked for, else "",
// 0 or false.
std::string textMember(const Json& o, const char* key);
int64_t intMember(const Json& o, const char* key);
bool trueMember(const Json& o, const char* key);

// Arrays and objects nested deeper than this are refused by parseJson: every later walk over a
// value (dumping, comparing, destroying) recurses once per level and would run out of stack.
constexpr int kMaxJsonDepth = 512;

// Parses text; returns a discarded value when it is not valid JSON or is nested deeper than
// kMaxJsonDepth.
Json parseJson(std::string_view text);

// True when no array or object in the text opens deeper than maxDepth (strings are skipped; the
// text need not be valid JSON).
bool jsonDepthWithin(std::string_view text, int maxDepth);

}  // namespace util
