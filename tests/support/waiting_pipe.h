#pragma once
// A named pipe with a writer always waiting on it. A reader that opens it the blocking way goes on
// and gets `bytes` once per open (so a test sees the effect instead of hanging); one that never
// opens it leaves the writer waiting until the pipe is released at the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_handle.h"

struct WaitingPipe {
    std::filesystem::path path;
    std::atomic<bool> released{false};
    std::thread writer;

    explicit WaitingPipe(std::filesystem::path p, std::string bytes = "from the pipe") : path(std::move(p)) {
        if (::mkfifo(path.c_str(), 0644) != 0) return;
        writer = std::thread([this, bytes] {
            // A reader that closes without reading must not end the test with SIGPIPE.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            while (!released) {
                platform::FileHandle w(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
                if (!w) return;
                if (!released) [[maybe_unused]] ssize_t n = ::write(w.fd(), bytes.data(), bytes.size());
                w.reset();
                // The next open is for the next reader: wait until this one has closed the pipe
                // (opening for writing without waiting fails once no reader is left).
                while (!released) {
                    if (!platform::FileHandle(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC))) break;
                    std::this_thread::yield();
                }
            }
        });
    }
    ~WaitingPipe() {
        if (!writer.joinable()) return;
        released = true;
        // A reader held open until the writer has ended: the writer's open completes whether it is
        // waiting already or only about to, and it sees the release.
        const platform::FileHandle reader(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        writer.join();
    }
};
