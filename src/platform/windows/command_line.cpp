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

namespace platform::win {
namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The start of an absolute path: a drive ("C:\") or a UNC name ("\\server").
bool isAbsolutePathStart(const std::wstring& text) {
    const bool drive = text.size() >= 3 && ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z')) &&
                       text[1] == L':' && text[2] == L'\\';
    return drive || text.starts_with(L"\\\\");
}

}  // namespace

std::vector<std::wstring> splitCommandLine(std::wstring_view line) {
    std::vector<std::wstring> args;
    size_t i = 0;
    // The program name ends at the first blank outside quotes; backslashes in it are literal.
    std::wstring program;
    for (bool quoted = false; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
        if (line[i] == L'"') quoted = !quoted;
        else program += line[i];
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::wstring arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == L'\\') ++backslashes, ++i;
            if (i >= line.size() || line[i] != L'"') {
                arg.append(backslashes, L'\\');
                if (backslashes == 0) arg += line[i++];  // any other character, a quoted blank too
                continue;
            }
            // A quote after the backslashes: each pair of them stands for one backslash, and an odd
            // one left over makes the quote literal; an even run leaves the quote as a delimiter.
            const bool endsArgument = i + 1 >= line.size() || isBlank(line[i + 1]);
            if (quoted && backslashes % 2 == 1 && endsArgument && isAbsolutePathStart(arg + std::wstring(backslashes, L'\\'))) {
                arg.append(backslashes, L'\\');  // "C:\": a path's own backslash, then the closing quote
                quoted = false;
                ++i;
                continue;
            }
            arg.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1) {
                arg += L'"';
            } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                arg += L'"';  // "" inside quotes: one literal quote, still quoted
                ++i;
            } else {
                quoted = !quoted;
            }
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace platform::win
