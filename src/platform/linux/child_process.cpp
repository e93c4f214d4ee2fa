#include "platform/child_process.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/file_handle.h"

extern char** environ;

namespace platform {

Result<NativePath> findProgram(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return std::errc::invalid_argument;
    char* found = g_find_program_in_path(name.c_str());
    if (!found) return std::errc::no_such_file_or_directory;
    std::string path = found;
    g_free(found);
    return NativePath::fromSystem(std::move(path));
}

namespace {

// How often a run that may be stopped looks at its stop flag.
constexpr int64_t kStopPollMs = 20;

// Waits for the child until the deadline or until `stop` turns true; true when it was reaped,
// with its wait status.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop, int& status) {
    const FileHandle pidfd(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return r == pid;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (stop && *stop)) break;
        if (pidfd) {
            pollfd p{pidfd.fd(), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), stop ? kStopPollMs : 1000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left.count(), 10)));
        }
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

}  // namespace

namespace {

int runUntil(const std::vector<std::string>& argv, std::chrono::milliseconds limit, const std::atomic<bool>* stop) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    for (const auto& a : argv) {
        if (a.find('\0') != std::string::npos) return -1;
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The UI process blocks the termination signals for its signal thread, and servers may
    // ignore SIGPIPE: the child gets neither.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&reset, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &reset);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return -1;

    int status = 0;
    if (!waitUntil(pid, std::chrono::steady_clock::now() + limit, stop, status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    return runUntil(argv, limit, nullptr);
}

int runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit, const std::atomic<bool>& stop) {
    return runUntil(argv, limit, &stop);
}

}  // namespace platform
