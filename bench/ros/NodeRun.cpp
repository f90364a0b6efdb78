// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The ROS side of the node's benchmark, in a file of its own: the message headers of ROS 1 need
// C++17.
#include "NodeRun.h"

#include <fcntl.h>
#include <geometry_msgs/WrenchStamped.h>
#include <netinet/in.h>
#include <ros/ros.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace brellix::bench {
namespace {

using Steady = std::chrono::steady_clock;

// A child process in a session of its own, its standard output on a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;
  // Write end of the child's standard input. It stays open until Stop, so the child does not read
  // an end of file while it runs.
  int in = -1;

  // Forks and runs args[0], looked up on PATH. If a pipe cannot be made, the returned Child keeps
  // pid -1, which Stop ignores.
  static Child Start(const std::vector<std::string>& args) {
    Child child;
    int outPipe[2], inPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(inPipe, O_CLOEXEC) != 0) return child;
    child.pid = fork();
    if (child.pid == 0) {
      // A session of its own keeps a Ctrl-C at the terminal from reaching the child, which Stop
      // signals by itself.
      setsid();
      dup2(inPipe[0], STDIN_FILENO);
      dup2(outPipe[1], STDOUT_FILENO);
      int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDERR_FILENO);
      // Nothing else of the benchmark's: a simulator's standard input held open here would
      // keep it from ever ending.
      close_range(3, ~0U, 0);
      // execvp takes pointers to writable characters, so argv points into this copy, which must
      // outlive the call.
      std::vector<std::string> copy = args;
      std::vector<char*> argv;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      // Reached only when execvp fails. _exit skips the exit handlers and stream buffers inherited
      // from the benchmark; 127 is the shell's status for a command not found.
      _exit(127);
    }
    close(outPipe[1]);
    close(inPipe[0]);
    child.out = outPipe[0];
    child.in = inPipe[1];
    return child;
  }

  // User plus system time the process has used so far, from /proc; 0 when its stat file cannot be
  // read. Callers take the difference of two readings.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.rfind(')') == std::string::npos) return 0;
    // The command name in parentheses may itself hold spaces or parentheses, so fields are counted
    // from after the last one. The first is then the state, field 3 of the file, and the 12th and
    // 13th are utime and stime, fields 14 and 15. At 100 ticks a second, 150 and 50 give 2 s.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
      if (i >= 12) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // SIGINT, then SIGKILL when it has not ended within 10 s.
  void Stop() {
    // kill with pid -1 would signal every process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGINT);
    const auto deadline = Steady::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Steady::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (out >= 0) close(out);
    if (in >= 0) close(in);
    pid = -1;
  }
};

// Binds to port 0 on the loopback so that the kernel picks an unused port, then reads back which
// one it was. Returns 0 when that fails.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(s);
  return port;
}

// One roscore and one roscpp subscriber for the whole benchmark program.
struct Master {
  Child core;
  bool ready = false;
  std::string error;

  Master() {
    const int port = FreePort();
    const std::string uri = "http://127.0.0.1:" + std::to_string(port);
    // Set before roscore is forked and before ros::init, because both this process and its
    // children take the master's address from the environment.
    setenv("ROS_MASTER_URI", uri.c_str(), 1);
    setenv("ROS_IP", "127.0.0.1", 1);
    const std::string home = "/tmp/brellix-bench-ros-" + std::to_string(getpid());
    setenv("ROS_HOME", home.c_str(), 1);
    core = Child::Start({"roscore", "-p", std::to_string(port)});
    int argc = 1;
    char name[] = "brellix_bench";
    char* argv[] = {name, nullptr};
    ros::init(argc, argv, "brellix_bench",
              ros::init_options::NoSigintHandler | ros::init_options::AnonymousName);
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    while (Steady::now() < deadline && !ros::master::check()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ready = ros::master::check();
    if (!ready) error = "roscore did not answer";
  }
  ~Master() {
    // The subscriber side shuts down first, while the master is still there to unregister from.
    ros::shutdown();
    core.Stop();
  }
};

Master& TheMaster() {
  static Master master;
  return master;
}

// Reorders values and picks by truncated index, without interpolating: for 200 values and p 0.99,
// 0.99 * 199 = 197.01 selects index 197. Empty input gives 0.
double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

}  // namespace

NodeFigures RunNode(const std::string& nodePath, const std::string& device, int rate,
                    double seconds) {
  NodeFigures figures;
  Master& master = TheMaster();
  if (!master.ready) {
    figures.error = master.error;
    return figures;
  }
  // A new name for each run gives each node its own topic, such as /bench1/wrench, so messages of
  // an earlier run are not counted.
  static int runs = 0;
  const std::string name = "bench" + std::to_string(++runs);

  Child node = Child::Start(
      {nodePath, "__name:=" + name, "_port:=" + device, "_rate:=" + std::to_string(rate)});

  std::mutex mutex;
  std::vector<double> latencies;
  std::uint64_t received = 0;
  bool measuring = false;
  ros::NodeHandle handle;
  ros::Subscriber subscriber = handle.subscribe<geometry_msgs::WrenchStamped>(
      "/" + name + "/wrench", 100000,
      [&](const geometry_msgs::WrenchStamped::ConstPtr& message) {
        // From the header's stamp to this callback, in microseconds; both times come from the same
        // machine.
        const double latency = (ros::Time::now() - message->header.stamp).toSec() * 1e6;
        std::lock_guard<std::mutex> lock(mutex);
        ++received;
        if (measuring) latencies.push_back(latency);
      },
      ros::VoidConstPtr(), ros::TransportHints().tcpNoDelay());
  ros::AsyncSpinner spinner(1);
  spinner.start();

  const auto started = Steady::now();
  auto count = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
  };
  // Waiting for 100 messages keeps the node's start-up and connection out of the figures.
  while (count() < 100 && Steady::now() - started < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (count() < 100) {
    figures.error = "the node published nothing";
  } else {
    const double cpuBefore = node.CpuSeconds();
    std::uint64_t before;
    {
      // The flag and the starting count change under one lock, so the latencies and the message
      // count cover the same messages.
      std::lock_guard<std::mutex> lock(mutex);
      measuring = true;
      before = received;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpuAfter = node.CpuSeconds();
    // Held to the end of the block, so no callback touches latencies while Percentile reorders
    // them.
    std::lock_guard<std::mutex> lock(mutex);
    measuring = false;
    figures.messages = received - before;
    if (figures.messages > 0) {
      figures.cpuMicrosecondsPerMessage =
          (cpuAfter - cpuBefore) * 1e6 / static_cast<double>(figures.messages);
    }
    figures.medianLatencyMicroseconds = Percentile(latencies, 0.5);
    figures.p99LatencyMicroseconds = Percentile(latencies, 0.99);
  }
  // The callback refers to locals of this function, so the spinner's thread must end before they
  // go.
  spinner.stop();
  subscriber.shutdown();
  node.Stop();
  return figures;
}

}  // namespace brellix::bench
