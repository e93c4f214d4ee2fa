#include "platform/process.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace platform {

void onTerminate(std::function<void()> fn) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, fn = std::move(fn)] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) == 0) fn();
        }
    }).detach();
}

void quickExit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

int64_t processId() { return static_cast<int64_t>(::getpid()); }

void removeFile(const std::string& nativePath) {
    if (!nativePath.empty()) ::unlink(nativePath.c_str());
}

std::string fileUrl(const std::string& nativePath) { return "file://" + nativePath; }

std::string pathOfFileUrl(const std::string& url) {
    return url.rfind("file:///", 0) == 0 ? url.substr(7) : std::string();
}

}  // namespace platform
