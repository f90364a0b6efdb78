// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/TcpBackend.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "link/LineSettings.h"
#include "link/TcpConnect.h"
#include "link/TcpName.h"

namespace brellix {
namespace {

// A connected, non-blocking socket to one of the host's addresses, or -1 with `why` set.
int Connect(const TcpAddress& address, double seconds, std::string& why) {
  using Outcome = ConnectAttempt::Outcome;
  return ConnectToHost(address, seconds, -1, why, [](const addrinfo& a, auto giveUpAt, int& fd) {
    fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return ConnectAttempt{Outcome::kNoSocket, std::strerror(errno)};
    bool connected = ::connect(fd, a.ai_addr, a.ai_addrlen) == 0;
    int failure = connected ? 0 : errno;
    if (!connected && (errno == EINPROGRESS || errno == EINTR)) {
      failure = 0;
      for (;;) {
        const double left =
            std::chrono::duration<double>(giveUpAt - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, PollMilliseconds(left));
        if (r < 0 && errno == EINTR) continue;
        if (r > 0) {
          int error = 0;
          socklen_t size = sizeof error;
          connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
          failure = error;
        }
        break;
      }
    }
    if (connected) return ConnectAttempt{Outcome::kConnected, {}};
    ::close(fd);
    fd = -1;
    if (failure == ECONNREFUSED) return ConnectAttempt{Outcome::kRefused, {}};
    if (failure != 0) return ConnectAttempt{Outcome::kFailed, std::strerror(failure)};
    return ConnectAttempt{Outcome::kNoAnswer, {}};
  });
}

}  // namespace

BackendOpenResult TcpBackend::Open(const std::string& name, const std::string& options) {
  BackendOpenResult failed;
  auto address = ParseTcpName(name);
  if (!address) {
    failed.reason = kTcpNameForm;
    return failed;
  }
  if (!ParseLineSettings(options, &failed.reason)) return failed;
  int fd = Connect(*address, kConnectSeconds, failed.reason);
  if (fd < 0) return failed;
  // Command lines and single bytes go out at once instead of waiting to fill a segment.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {std::unique_ptr<PortBackend>(new TcpBackend(fd)), 1, {}};
}

long TcpBackend::WriteSome(const char* data, std::size_t size) {
  // A peer that has gone away makes this fail with EPIPE instead of raising SIGPIPE.
  return ::send(Fd(), data, size, MSG_NOSIGNAL);
}

std::string TcpBackend::EndOfLine() const {
  return ServerClosedReason(ReceivedAny());
}

void TcpBackend::Discard() {
  std::string dropped;
  ReadAvailable(dropped);
}

}  // namespace brellix
