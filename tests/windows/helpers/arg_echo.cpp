// Test helper: writes the arguments it was given to the file named by its first one, each as
// "<byte count>:<UTF-8 bytes>\n", then exits with the status its second one names ("hang":
// waits until it is killed).
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <thread>

#include "platform/windows/text_wide.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 100;
    {
        std::ofstream out(argv[1], std::ios::binary);
        for (int i = 3; i < argc; ++i) {
            std::string a = platform::win::narrow(argv[i]);
            out << a.size() << ':' << a << '\n';
        }
    }
    if (std::wcscmp(argv[2], L"hang") == 0)
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
}
