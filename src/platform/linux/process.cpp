#include "platform/process.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

unsigned usableProcessors() {
    static const unsigned count = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return count;
}

bool runThisThreadInBackground() {
    sched_param none{};
    if (::sched_setscheduler(0, SCHED_IDLE, &none) == 0) return true;
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19) == 0;
}

void quickExit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

int64_t processId() { return static_cast<int64_t>(::getpid()); }

bool processRunning(int64_t pid) {
    if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void removeFile(const NativePath& path) {
    if (!path.empty()) ::unlink(path.text().c_str());
}

std::string fileUrl(const NativePath& path) { return "file://" + path.text(); }

NativePath pathOfFileUrl(const std::string& url) {
    return url.rfind("file:///", 0) == 0 ? NativePath::fromSystem(url.substr(7)) : NativePath();
}

}  // namespace platform
