#pragma once
// Runs a program (found on the search path) with exactly these arguments, in this process's
// environment, and returns what it wrote to standard output once it has ended.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_handle.h"

extern char** environ;

inline std::string runProgram(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "";
    platform::FileHandle reader(fds[0]), writer(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writer.fd(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writer.reset();  // the child's copy is the only writer left: its end is the pipe's end
    std::string out;
    char buf[4096];
    for (ssize_t n; rc == 0 && (n = ::read(reader.fd(), buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    if (rc == 0) ::waitpid(pid, nullptr, 0);
    return out;
}
