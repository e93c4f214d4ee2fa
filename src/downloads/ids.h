#pragma once
#include <string>

// A new job id: 8 lower-case hex digits from the system's random source (the clock's low 32 bits
// when that fails).
std::string randID();
// Local date and time, "2025-03-07 14:05:09".
std::string nowStamp();
