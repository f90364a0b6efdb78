// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace brellix::bench {

// What a program started by a benchmark came to.
struct ProgramRun {
  bool exited = false;  // ended by itself within its time
  int status = -1;      // its exit status
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of the program (its children not included)
};

// Starts a program (argv[0] is its path) with its standard output to `output`, its standard
// error to `errors` and its standard input from /dev/null, and waits for it to end, at most `limitSeconds`; a program that
// takes longer is killed. Measures its wall time from the start and its own CPU time.
inline ProgramRun RunProgram(std::vector<std::string> argv, const std::string& output = "/dev/null",
                             const std::string& errors = "/dev/null", double limitSeconds = 120) {
  ProgramRun run;
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  // The wait for its end is bounded: a descriptor of the process becomes readable when it ends.
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (handle >= 0) {
    pollfd p{handle, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, static_cast<int>(limitSeconds * 1000));
    } while (ready < 0 && errno == EINTR);
    ::close(handle);
    if (ready == 0) ::kill(pid, SIGKILL);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace brellix::bench
