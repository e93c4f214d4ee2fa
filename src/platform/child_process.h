#pragma once
// Running an outside program to completion.
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// The executable `name` found on the program search path.
Result<NativePath> findProgram(const std::string& name);

// Runs argv[0] (a native path) with exactly these arguments, never through a shell. The child
// reads the null device, its output is discarded, it starts with default signal handling and
// inherits no descriptor of this process. Waits for it at most `limit` and kills it then.
// Returns its exit status; -1 when it could not be started, was killed or ran out of time.
int runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);
// The same, and the child is killed as soon as `stop` turns true (looked at every few
// milliseconds): -1 then.
int runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit, const std::atomic<bool>& stop);

}  // namespace platform
