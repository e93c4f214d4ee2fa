#pragma once
// Windows command lines: one text that the started program splits into its arguments.
#include <optional>
#include <string>
#include <vector>

namespace platform::win {

// The command line that gives the program exactly these arguments when it splits them by the C
// runtime's rules (CommandLineToArgvW): argv[0] quoted whole (it cannot hold a quote), each
// further argument quoted where it holds a blank or a quote or is empty, with backslashes doubled
// only before a quote. Nothing for an argument holding a NUL, or a program name holding a quote.
std::optional<std::wstring> commandLine(const std::vector<std::wstring>& argv);

// One argument in the form commandLine gives it.
std::wstring quoteArgument(const std::wstring& arg);

}  // namespace platform::win
