#pragma once
// Second windows started by "open_in_new_window", counted while they wait for their page. Each
// launch makes a mark file "oskeli-window-*.wait" in the temporary folder and hands its path to
// the new process ("--window-mark=PATH"), which removes it when its page first calls
// "initialize". A launch counts as waiting while its mark is there and it is younger than the wait
// limit (a process that ended before its page came never removes its mark); at most
// kMaxWaitingWindows wait at once, so that a page cannot start servers without bound.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/native_path.h"

inline constexpr size_t kMaxWaitingWindows = 3;
inline constexpr const char* kWindowMarkOption = "--window-mark=";

struct WindowLaunches {
    struct Launch {
        platform::NativePath mark;
        std::chrono::steady_clock::time_point started;
    };
    std::vector<Launch> waiting;
    std::chrono::milliseconds waitLimit{60000};
    // Starts the program with these arguments; true when it started. Tests put a recorder here.
    std::function<bool(const std::vector<std::string>& argv)> spawn;
};

enum class WindowLaunch { Started, TooMany, Failed };

// Starts a second window on the folder (`hostOptions` before it), unless kMaxWaitingWindows
// still wait for their page. A launch that started has its mark in `tempFiles`, removed at exit.
WindowLaunch launchWindow(WindowLaunches& launches, const std::string& path, std::vector<std::string> hostOptions,
                  std::vector<platform::NativePath>& tempFiles);

// The new process's side: removes the mark its page has come, when the path names a mark file
// in the temporary folder (and nothing else).
void releaseWindowMark(const platform::NativePath& mark);
