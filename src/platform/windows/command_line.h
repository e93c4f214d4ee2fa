#pragma once
// Windows command lines: one text that the started program splits into its arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

// The command line that gives the program exactly these arguments when it splits them by the C
// runtime's rules (CommandLineToArgvW): argv[0] quoted whole (it cannot hold a quote), each
// further argument quoted where it holds a blank or a quote or is empty, with backslashes doubled
// only before a quote. Nothing for an argument holding a NUL, or a program name holding a quote.
std::optional<std::wstring> commandLine(const std::vector<std::wstring>& argv);

// One argument in the form commandLine gives it.
std::wstring quoteArgument(const std::wstring& arg);

// The arguments of a command line, program name first, split as the C runtime splits it, with one
// difference: a quoted path whose last backslash stands right before the closing quote keeps that
// backslash. The shell quotes the path it substitutes for "%1" as it is, so a drive arrives as
// "C:\" and a folder typed with a trailing separator as "C:\dir\"; the runtime would read the
// backslash as escaping the quote and give C:" (and join every later argument to it). A path
// never holds a quote, so nothing that was meant is lost by reading it back as C:\.
std::vector<std::wstring> splitCommandLine(std::wstring_view line);

}  // namespace platform::win
