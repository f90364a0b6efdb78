#include "SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brellix::sim {

namespace {

constexpr std::size_t kMaxPending = 65536;  // output nobody reads is lost past this
constexpr double kGoneGrace = 0.2;          // seconds between the fault "gone" and the hang-up

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool InstallSignals() {
  if (pipe(signalPipe) != 0) return false;
  SetNonBlocking(signalPipe[0]);
  SetNonBlocking(signalPipe[1]);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return true;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "brellix-sim: %s: %s\n", what.c_str(), std::strerror(errno));
}

const auto kStart = std::chrono::steady_clock::now();

// Standard input is watched only as a pipe (or a socket): a program that started the server
// closes it to end it. A terminal is not read, so "brellix-sim --pty &" in an interactive shell
// is not stopped for reading it; nor /dev/null, which a script gives a background job.
bool StandardInputIsPipe() {
  struct stat status {};
  return ::fstat(STDIN_FILENO, &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

}  // namespace

SimServer::SimServer(ControllerModel& model, bool watchStdin)
    : model_(model), watchStdin_(watchStdin && StandardInputIsPipe()) {}

void SimServer::Control(const std::string& line) {
  // "fault=KIND,fault-after=LINE,..." sets a fault of the line, "clear" makes it sound again;
  // each is answered on standard output once it holds, so a program can wait for it. "state"
  // is answered with what a test checks of the controller, on one line of JSON after "state ".
  if (line == "state") {
    const ControllerState& s = model_.State();
    std::printf(
        "state {\"streaming\":%s,\"records_streamed\":%llu,\"sample_frequency\":%d,"
        "\"averaging\":%d,\"filter_clock\":%d,\"active_frame\":%d,\"collect_peaks\":%s,"
        "\"biases\":%zu}\n",
        s.streaming ? "true" : "false", static_cast<unsigned long long>(s.recordsStreamed),
        s.run.sampleFrequency, s.run.averaging, s.run.filterClock, s.run.activeFrame,
        s.run.collectPeaks ? "true" : "false", s.biases.size());
  } else if (line == "clear") {
    model_.ClearFault();
    std::printf("fault cleared\n");
  } else {
    try {
      SimOptions options = ParseSimOptions(line);
      if (!options.fault) throw std::invalid_argument("a line of standard input sets fault=KIND");
      model_.SetFault(*options.fault);
      std::printf("fault set\n");
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "brellix-sim: %s\n", e.what());
      std::printf("fault refused\n");
    }
  }
  std::fflush(stdout);
}

double SimServer::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

bool SimServer::ServesPty() {
  return true;
}

int SimServer::ServePty(const std::string& linkPath) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    Fail("cannot open a pseudo-terminal");
    return 1;
  }
  const char* name = ptsname(master);
  if (!name) {
    Fail("cannot name the pseudo-terminal");
    return 1;
  }
  std::string device = name;
  // Holding the device side open keeps the pair alive across clients, and its raw mode lets
  // every byte through unchanged for a client that does not set the line up itself.
  int device_fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  if (device_fd < 0) {
    Fail("cannot open " + device);
    return 1;
  }
  termios raw{};
  if (tcgetattr(device_fd, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(device_fd, TCSANOW, &raw);
  }
  bool linked = false;
  if (!linkPath.empty()) {
    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(linkPath.c_str());
    if (symlink(device.c_str(), linkPath.c_str()) != 0) {
      Fail("cannot link " + linkPath);
      return 1;
    }
    linked = true;
  }
  std::printf("%s\n", device.c_str());
  std::fflush(stdout);
  SetNonBlocking(master);
  int code = Serve(master, -1);
  if (linked) unlink(linkPath.c_str());
  close(device_fd);
  close(master);
  return code;
}

int SimServer::ServeTcp(const std::string& hostAndPort) {
  auto colon = hostAndPort.rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  char* end = nullptr;
  long port =
      colon == std::string::npos ? -1 : std::strtol(hostAndPort.c_str() + colon + 1, &end, 10);
  if (colon == std::string::npos || port < 0 || port > 65535 || *end != '\0' ||
      inet_pton(AF_INET, hostAndPort.substr(0, colon).c_str(), &address.sin_addr) != 1) {
    std::fprintf(stderr, "brellix-sim: --tcp expects HOST:PORT, e.g. 127.0.0.1:5000\n");
    return 2;
  }
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    Fail("cannot listen on " + hostAndPort);
    return 1;
  }
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("%s:%u\n", hostAndPort.substr(0, colon).c_str(), ntohs(address.sin_port));
  std::fflush(stdout);
  SetNonBlocking(listener);
  int code = Serve(-1, listener);
  close(listener);
  return code;
}

int SimServer::Serve(int dataFd, int listenFd) {
  if (!InstallSignals()) {
    Fail("cannot set up signals");
    return 1;
  }
  bool tcp = listenFd >= 0;
  int client = dataFd;
  std::string pending;
  std::string command;  // a line of standard input so far
  double goneAt = -1;   // when the fault "gone" struck
  char buffer[4096];
  // Paced by its own timing, the controller sends whether or not anyone reads, and what
  // nobody reads is lost; without delays it makes output only as fast as the line takes it.
  const bool paced = !model_.Options().noDelays;
  for (;;) {
    double now = Now();
    const bool lineFree = client >= 0 && pending.empty();
    std::string out = paced || lineFree ? model_.TakeOutput(now) : std::string();
    if (client >= 0) {
      pending += out;
      if (pending.size() > kMaxPending) pending.erase(0, pending.size() - kMaxPending);
      while (!pending.empty()) {
        ssize_t n = tcp ? send(client, pending.data(), pending.size(), MSG_NOSIGNAL)
                        : write(client, pending.data(), pending.size());
        if (n <= 0) break;
        pending.erase(0, static_cast<std::size_t>(n));
      }
    }
    if (model_.Gone() && goneAt < 0) {
      // The fault "gone": the device is pulled, once what it sent before has had a moment to
      // arrive (a hang-up drops what the other side has not read yet).
      std::fprintf(stderr, "brellix-sim: the device has gone (fault gone)\n");
      goneAt = Now();
    }
    if (goneAt >= 0 && Now() - goneAt >= kGoneGrace) {
      // A pseudo-terminal goes with the process; a TCP client is dropped and the next one
      // finds the device back.
      if (!tcp) return 0;
      if (client >= 0) close(client);
      client = -1;
      pending.clear();
      model_.ClearFault();
      goneAt = -1;
    }

    // Sleep until input comes or the model has output due; no polling loop. The wait is timed
    // to the microsecond: a UART's bytes come 87 microseconds apart.
    double timeout = -1;
    if (!paced && (client < 0 || !pending.empty())) {
      // Nothing new is made until the line has taken what waits (POLLOUT wakes the loop), or
      // until a client comes to take it.
    } else if (auto next = model_.NextOutputTime()) {
      timeout = std::clamp(*next - Now(), 0.0, 60.0);
    }
    if (goneAt >= 0) timeout = std::clamp(goneAt + kGoneGrace - Now(), 0.0, 1.0);
    pollfd fds[4];
    nfds_t count = 0;
    fds[count++] = {signalPipe[0], POLLIN, 0};
    int stdinSlot = -1, clientSlot = -1, listenSlot = -1;
    if (watchStdin_) {
      stdinSlot = static_cast<int>(count);
      fds[count++] = {STDIN_FILENO, POLLIN, 0};
    }
    if (client >= 0) {
      clientSlot = static_cast<int>(count);
      short events = POLLIN;
      if (!pending.empty()) events |= POLLOUT;
      fds[count++] = {client, events, 0};
    }
    if (tcp) {
      listenSlot = static_cast<int>(count);
      fds[count++] = {listenFd, POLLIN, 0};
    }
    if (paced && !pending.empty() && timeout < 0) timeout = 0.05;
    timespec wait{};
    if (timeout >= 0) {
      wait.tv_sec = static_cast<time_t>(timeout);
      wait.tv_nsec = static_cast<long>((timeout - static_cast<double>(wait.tv_sec)) * 1e9);
    }
    int ready = ppoll(fds, count, timeout >= 0 ? &wait : nullptr, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
      return 1;
    }
    if (fds[0].revents) return 0;  // SIGINT or SIGTERM
    if (stdinSlot >= 0 && fds[stdinSlot].revents) {
      ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) return 0;  // standard input closed
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') {
          if (command.size() < 4096) command.push_back(buffer[i]);
          continue;
        }
        Control(command);
        command.clear();
      }
    }
    if (clientSlot >= 0 && (fds[clientSlot].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n > 0) {
        model_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)), Now());
      } else if (tcp && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
        close(client);  // the client left; the controller keeps its state for the next one
        client = -1;
        pending.clear();
      }
    }
    if (listenSlot >= 0 && (fds[listenSlot].revents & POLLIN)) {
      int incoming = accept(listenFd, nullptr, nullptr);
      if (incoming >= 0) {
        if (client >= 0) {
          close(incoming);  // one client at a time
        } else {
          client = incoming;
          SetNonBlocking(client);
          int one = 1;
          setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
      }
    }
  }
}

}  // namespace brellix::sim
