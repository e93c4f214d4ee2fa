#include "platform/handoff_channel.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

std::wstring pipeName(const std::string& channel) { return L"\\\\.\\pipe\\" + win::widen(channel); }

// "D:P(A;;GA;;;<the user's SID>)": full access for the user, none for anyone else.
std::wstring userOnlyAccess() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
    win::Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buf(size, '\0');
    if (size == 0 || !GetTokenInformation(token, TokenUser, buf.data(), size, &size)) return L"";
    LPWSTR sid = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid)) return L"";
    std::wstring sddl = L"D:P(A;;GA;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    return sddl;
}

Result<HANDLE> makePipe(const std::wstring& name, bool first) {
    std::wstring sddl = userOnlyAccess();
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (sddl.empty() ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return win::lastWinError();
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    DWORD open = PIPE_ACCESS_DUPLEX | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    HANDLE h = CreateNamedPipeW(name.c_str(), open,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536,
                                65536, 0, &sa);
    DWORD err = GetLastError();
    LocalFree(sd);
    // Another program's pipe of that name: the first instance is taken (access denied), or all
    // of its one instance are (pipe busy).
    bool taken = first && (err == ERROR_ACCESS_DENIED || err == ERROR_PIPE_BUSY);
    if (h == INVALID_HANDLE_VALUE)
        return taken ? Result<HANDLE>(std::errc::file_exists) : Result<HANDLE>(win::errorOf(err));
    return h;
}

bool writeAll(HANDLE h, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        DWORD n = 0;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 65536));
        if (!WriteFile(h, bytes.data() + at, chunk, &n, nullptr) || n == 0) return false;
        at += n;
    }
    return true;
}

// A message on the pipe: its length as four bytes (little-endian), then its bytes.
bool writeFramed(HANDLE h, const std::string& bytes) {
    uint32_t n = static_cast<uint32_t>(bytes.size());
    std::string head{static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                     static_cast<char>((n >> 16) & 0xff), static_cast<char>((n >> 24) & 0xff)};
    return writeAll(h, head + bytes);
}

bool readExactly(HANDLE h, char* out, size_t size) {
    size_t at = 0;
    while (at < size) {
        DWORD n = 0;
        if (!ReadFile(h, out + at, static_cast<DWORD>(size - at), &n, nullptr) || n == 0) return false;
        at += n;
    }
    return true;
}

Result<std::string> readFramed(HANDLE h) {
    unsigned char head[4];
    if (!readExactly(h, reinterpret_cast<char*>(head), 4)) return win::lastWinError();
    uint32_t n = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t{head[3]} << 24);
    if (n > kMostHandoffBytes) return std::errc::message_size;
    std::string out(n, '\0');
    if (n && !readExactly(h, out.data(), n)) return win::lastWinError();
    return out;
}

class PipeListener final : public HandoffListener {
public:
    PipeListener(std::wstring name, HANDLE first, std::function<std::string(const std::string&)> answer)
        : name_(std::move(name)), pipe_(first), answer_(std::move(answer)) {
        thread_ = std::thread([this] { loop(); });
    }
    ~PipeListener() override {
        stop_ = true;
        // Wakes the waiting ConnectNamedPipe with a connection of our own.
        HANDLE h = CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        thread_.join();
    }

private:
    void loop() {
        for (;;) {
            bool connected = ConnectNamedPipe(pipe_.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
            if (stop_) return;
            // The pipe's access list lets only this user's processes open it.
            if (connected) {
                if (auto message = readFramed(pipe_.get())) {
                    writeFramed(pipe_.get(), answer_(*message));
                    FlushFileBuffers(pipe_.get());
                }
            }
            DisconnectNamedPipe(pipe_.get());
        }
    }

    std::wstring name_;
    win::Handle pipe_;
    std::function<std::string(const std::string&)> answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<HandoffListener>> listenForHandoffs(const std::string& channel,
                                                           std::function<std::string(const std::string&)> answer) {
    if (channel.empty() || channel.find_first_of("\\/") != std::string::npos) return std::errc::invalid_argument;
    std::wstring name = pipeName(channel);
    auto pipe = makePipe(name, true);
    if (!pipe) return pipe.error();
    return std::unique_ptr<HandoffListener>(new PipeListener(name, *pipe, std::move(answer)));
}

Result<std::string> sendHandoff(const std::string& channel, const std::string& message, int timeoutMs) {
    if (message.size() > kMostHandoffBytes) return std::errc::message_size;
    std::wstring name = pipeName(channel);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            win::Handle pipe(h);
            if (!writeFramed(h, message)) return win::lastWinError();
            return readFramed(h);
        }
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return std::errc::connection_refused;
        if (err != ERROR_PIPE_BUSY) return win::errorOf(err);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitNamedPipeW(name.c_str(), static_cast<DWORD>(left.count())))
            return std::errc::timed_out;
    }
}

}  // namespace platform
