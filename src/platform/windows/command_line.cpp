#include "platform/windows/command_line.h"

namespace platform::win {

std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them: then each stands doubled.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');  // before the closing quote
    out += L'"';
    return out;
}

std::optional<std::wstring> commandLine(const std::vector<std::wstring>& argv) {
    if (argv.empty() || argv[0].empty() || argv[0].find(L'"') != std::wstring::npos) return std::nullopt;
    // The program name ends at the first blank outside quotes; backslashes in it are literal.
    std::wstring line = L"\"" + argv[0] + L"\"";
    for (size_t i = 0; i < argv.size(); ++i) {
        if (argv[i].find(L'\0') != std::wstring::npos) return std::nullopt;
        if (i) line += L" " + quoteArgument(argv[i]);
    }
    return line;
}

}  // namespace platform::win
