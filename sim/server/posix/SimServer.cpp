// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix-sim's line on Linux: a pseudo-terminal, or TCP with one client at a time, waited on
// with ppoll together with the signals and standard input.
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ServeTransport.h"

namespace brellix::sim {

namespace {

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

// Standard input is watched only as a pipe (or a socket): a program that started the server
// closes it to end it. A terminal is not read, so "brellix-sim --pty &" in an interactive shell
// is not stopped for reading it; nor /dev/null, which a script gives a background job.
bool StandardInputIsPipe() {
  struct stat status {};
  return ::fstat(STDIN_FILENO, &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

// A pseudo-terminal's master side (`dataFd`), or TCP clients taken one at a time from
// `listenFd`; the signals' pipe and, when watched, standard input beside them.
class PosixTransport : public ServeTransport {
 public:
  PosixTransport(int dataFd, int listenFd, bool watchStdin)
      : client_(dataFd), listenFd_(listenFd), tcp_(listenFd >= 0), watchStdin_(watchStdin) {}

  bool HasClient() const override { return client_ >= 0; }

  std::size_t Send(std::string_view bytes) override {
    const ssize_t n = tcp_ ? send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                           : write(client_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  bool DropClient() override {
    if (!tcp_) return false;
    if (client_ >= 0) close(client_);
    client_ = -1;
    return true;
  }

  ServeEvents Wait(double timeout, bool sending) override {
    ServeEvents events;
    pollfd fds[4];
    nfds_t count = 0;
    fds[count++] = {signalPipe[0], POLLIN, 0};
    int stdinSlot = -1, clientSlot = -1, listenSlot = -1;
    if (watchStdin_) {
      stdinSlot = static_cast<int>(count);
      fds[count++] = {STDIN_FILENO, POLLIN, 0};
    }
    if (client_ >= 0) {
      clientSlot = static_cast<int>(count);
      short wanted = POLLIN;
      if (sending) wanted |= POLLOUT;
      fds[count++] = {client_, wanted, 0};
    }
    if (tcp_) {
      listenSlot = static_cast<int>(count);
      fds[count++] = {listenFd_, POLLIN, 0};
    }
    // Timed to the microsecond: a UART's bytes come 87 microseconds apart.
    timespec wait{};
    if (timeout >= 0) {
      wait.tv_sec = static_cast<time_t>(timeout);
      wait.tv_nsec = static_cast<long>((timeout - static_cast<double>(wait.tv_sec)) * 1e9);
    }
    const int ready = ppoll(fds, count, timeout >= 0 ? &wait : nullptr, nullptr);
    if (ready < 0) {
      if (errno == EINTR) return events;
      Fail("poll");
      events.failed = true;
      return events;
    }
    if (fds[0].revents) {  // SIGINT or SIGTERM
      events.stop = true;
      return events;
    }
    char buffer[4096];
    if (stdinSlot >= 0 && fds[stdinSlot].revents) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {  // standard input closed
        events.stop = true;
        return events;
      }
      events.control.assign(buffer, static_cast<std::size_t>(n));
    }
    if (clientSlot >= 0 && (fds[clientSlot].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = read(client_, buffer, sizeof buffer);
      if (n > 0) {
        events.received.assign(buffer, static_cast<std::size_t>(n));
      } else if (tcp_ && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
        close(client_);  // the client left; the controller keeps its state for the next one
        client_ = -1;
        events.clientLeft = true;
      }
    }
    if (listenSlot >= 0 && (fds[listenSlot].revents & POLLIN)) {
      const int incoming = accept(listenFd_, nullptr, nullptr);
      if (incoming >= 0) {
        if (client_ >= 0) {
          close(incoming);  // one client at a time
        } else {
          client_ = incoming;
          SetNonBlocking(client_);
          int one = 1;
          setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
      }
    }
    return events;
  }

 private:
  int client_;
  int listenFd_;
  bool tcp_;
  bool watchStdin_;
};

// Serves on the transport once the signals that end the server are caught.
int ServeWithSignals(SimServer& server, PosixTransport& transport) {
  if (!InstallSignals()) {
    Fail("cannot set up signals");
    return 1;
  }
  return server.Serve(transport);
}

}  // namespace

SimServer::SimServer(ControllerModel& model, bool watchStdin)
    : model_(model), watchStdin_(watchStdin && StandardInputIsPipe()) {}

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
  PosixTransport transport(master, -1, watchStdin_);
  int code = ServeWithSignals(*this, transport);
  if (linked) unlink(linkPath.c_str());
  close(device_fd);
  close(master);
  return code;
}

int SimServer::ServeTcp(const std::string& hostAndPort) {
  const std::optional<ListenAddress> where = ParseListenAddress(hostAndPort);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (!where || inet_pton(AF_INET, where->host.c_str(), &address.sin_addr) != 1) {
    std::fprintf(stderr, "%s", kListenAddressForm);
    return 2;
  }
  address.sin_port = htons(where->port);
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
  std::printf("%s:%u\n", where->host.c_str(), ntohs(address.sin_port));
  std::fflush(stdout);
  SetNonBlocking(listener);
  PosixTransport transport(-1, listener, watchStdin_);
  int code = ServeWithSignals(*this, transport);
  close(listener);
  return code;
}

}  // namespace brellix::sim
