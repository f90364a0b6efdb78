// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace brellix::bench {

// brellix-sim on a new pseudo-terminal with the options of a sim: port name ("no-delays,..."),
// for as long as this object lives.
class SimOnPty {
 public:
  explicit SimOnPty(const std::string& options) {
    // Close-on-exec, so that a second simulator or a program started later does not hold this
    // one's standard input open: it ends when its input closes.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // BRELLIX_BENCH_SIM names another simulator to measure against (one built elsewhere).
    const char* other = std::getenv("BRELLIX_BENCH_SIM");
    std::string path = other != nullptr && *other != '\0' ? other : BRELLIX_SIM_PATH;
    std::string optionsArg = options;
    char* argv[] = {path.data(), const_cast<char*>("--pty"), const_cast<char*>("--options"),
                    optionsArg.data(), nullptr};
    int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    if (spawned != 0) {
      pid_ = -1;
      close(out[0]);
      return;
    }
    // The first line names the device.
    FILE* reader = fdopen(out[0], "r");
    char line[256];
    if (reader && std::fgets(line, sizeof line, reader)) {
      device_ = line;
      while (!device_.empty() && (device_.back() == '\n' || device_.back() == '\r'))
        device_.pop_back();
    }
    if (reader) std::fclose(reader);
  }
  ~SimOnPty() {
    if (stdin_ >= 0) close(stdin_);  // the simulator ends when its standard input closes
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  SimOnPty(const SimOnPty&) = delete;
  SimOnPty& operator=(const SimOnPty&) = delete;

  const std::string& Device() const { return device_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  std::string device_;
};

}  // namespace brellix::bench
