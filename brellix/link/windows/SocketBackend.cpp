// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/windows/SocketBackend.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>

#include "automation/WindowsText.h"
#include "link/Backends.h"
#include "link/LineSettings.h"
#include "link/TcpConnect.h"
#include "link/TcpName.h"

namespace brellix {
namespace {

// A call to ReadAvailable reads in steps of 16 KiB and goes on only after a full step, so it stops
// at exactly 1 MiB, after 64 full chunks, even when a fast sender keeps the socket's queue filled.
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kReadAvailableLimit = 1024 * 1024;

using Steady = std::chrono::steady_clock;

// Zero, negative and NaN waits all become a zero timeval, which makes select() a plain poll.
// Rounding up keeps a tiny remainder from turning into such a poll, and the cap of one day keeps
// the value within the 32-bit long that Windows has. For example, 1.5 s is 1500000 microseconds:
// tv_sec 1 and tv_usec 500000.
timeval TimeLeft(double seconds) {
  timeval t{};
  if (!(seconds > 0)) return t;
  const double micro = std::ceil(seconds * 1e6);
  const double capped = micro > 1e6 * 86400 ? 1e6 * 86400 : micro;
  t.tv_sec = static_cast<long>(capped / 1e6);
  t.tv_usec = static_cast<long>(capped - t.tv_sec * 1e6);
  return t;
}

// Negative once `end` has passed; TimeLeft and Write both take that as no time left.
double SecondsUntil(Steady::time_point end) {
  return std::chrono::duration<double>(end - Steady::now()).count();
}

// The Winsock errors of a connection that the device server closed, reset or dropped, by name;
// null for the others.
const char* GoneErrorName(int error) {
  switch (error) {
    case WSAECONNRESET:
      return "WSAECONNRESET";
    case WSAECONNABORTED:
      return "WSAECONNABORTED";
    case WSAENETRESET:
      return "WSAENETRESET";
    case WSAESHUTDOWN:
      return "WSAESHUTDOWN";
    case WSAENOTCONN:
      return "WSAENOTCONN";
    case WSAETIMEDOUT:
      return "WSAETIMEDOUT";
    case WSAEHOSTUNREACH:
      return "WSAEHOSTUNREACH";
    default:
      return nullptr;
  }
}

// The error a socket holds after select() marked it failed.
int PendingError(SOCKET socket) {
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
    return WSAGetLastError();
  }
  return error;
}

// Waits until the socket can be read (or written); 1 ready, 0 not yet, -1 failed.
int Ready(SOCKET socket, bool forWriting, double seconds) {
  // select() overwrites the sets, so they are built anew for each call. The `failed` set is needed
  // because Winsock reports a failed non-blocking connect there and not as writable.
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket, &ready);
  FD_SET(socket, &failed);
  timeval left = TimeLeft(seconds);
  const int r =
      ::select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &left);
  if (r == SOCKET_ERROR) return -1;
  if (r == 0) return 0;
  // Looked at before readiness is reported, so a socket marked both ready and failed counts as
  // failed.
  if (FD_ISSET(socket, &failed)) return -1;
  return 1;
}

// A connected, non-blocking socket to one of the host's addresses, or INVALID_SOCKET with
// `why` set.
SOCKET Connect(const TcpAddress& address, double seconds, std::string& why) {
  using Outcome = ConnectAttempt::Outcome;
  // The callback makes one attempt at one address. It leaves `s` open only with kConnected; on the
  // other outcomes `s` is INVALID_SOCKET, so no handle is left behind.
  return ConnectToHost(
      address, seconds, INVALID_SOCKET, why, [](const addrinfo& a, auto giveUpAt, SOCKET& s) {
        s = ::socket(a.ai_family, a.ai_socktype, a.ai_protocol);
        if (s == INVALID_SOCKET) {
          return ConnectAttempt{Outcome::kNoSocket, automation::SystemErrorText(WSAGetLastError())};
        }
        // Set before connect(), which then returns WSAEWOULDBLOCK at once and leaves the waiting
        // to Ready() with its deadline. The socket stays non-blocking afterwards, and Write and
        // ReadAvailable count on that.
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        bool connected = ::connect(s, a.ai_addr, static_cast<int>(a.ai_addrlen)) == 0;
        int failure = connected ? 0 : WSAGetLastError();
        if (!connected && failure == WSAEWOULDBLOCK) {
          // Zero stands for "no error so far": if Ready() runs out of time, `failure` is still 0
          // and the attempt ends as kNoAnswer.
          failure = 0;
          const int ready = Ready(s, true, SecondsUntil(giveUpAt));
          if (ready != 0) {
            int error = 0;
            int size = sizeof error;
            // Writable alone does not prove a connection; the socket's own error must also read as
            // 0.
            connected = ready > 0 &&
                        ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                                     &size) == 0 &&
                        error == 0;
            if (!connected) {
              ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
              failure = error != 0 ? error : WSAECONNREFUSED;
            }
          }
        }
        if (connected) return ConnectAttempt{Outcome::kConnected, {}};
        ::closesocket(s);
        s = INVALID_SOCKET;
        if (failure == WSAECONNREFUSED) return ConnectAttempt{Outcome::kRefused, {}};
        if (failure != 0) {
          return ConnectAttempt{Outcome::kFailed,
                                automation::SystemErrorText(static_cast<DWORD>(failure))};
        }
        return ConnectAttempt{Outcome::kNoAnswer, {}};
      });
}

}  // namespace

bool StartWinsock() {
  // The static runs WSAStartup once, even with several threads opening ports, and keeps its
  // result: a failed start is not tried again.
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

BackendOpenResult SocketBackend::Open(const std::string& name, const std::string& options) {
  BackendOpenResult failed;
  auto address = ParseTcpName(name);
  if (!address) {
    failed.reason = kTcpNameForm;
    return failed;
  }
  // The options are only checked here; the parsed settings are not kept, and nothing of them
  // reaches the socket. A bad name or bad options thus fail before any network call.
  if (!ParseLineSettings(options, &failed.reason)) return failed;
  if (!StartWinsock()) {
    failed.reason = "Windows sockets cannot start: " +
                    automation::SystemErrorText(static_cast<DWORD>(WSAGetLastError())) + ".";
    return failed;
  }
  SOCKET s = Connect(*address, kConnectSeconds, failed.reason);
  if (s == INVALID_SOCKET) return failed;
  // Command lines and single bytes go out at once instead of waiting to fill a segment.
  BOOL on = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  // From here the backend owns the socket, and its destructor closes it.
  return {std::unique_ptr<PortBackend>(new SocketBackend(s)), 1, {}};
}

SocketBackend::~SocketBackend() {
  ::closesocket(socket_);
}

// Every failure makes the connection dead, but only an error that GoneErrorName knows leaves a
// reason, such as "sending failed with WSAECONNRESET (...)". WaitForInput tells the two cases
// apart by whether goneReason_ is empty.
void SocketBackend::CallFailed(const char* what, int error) {
  dead_ = true;
  if (const char* name = GoneErrorName(error)) {
    goneReason_ = std::string(what) + " failed with " + name + " (" +
                  automation::SystemErrorText(static_cast<DWORD>(error)) + ")";
  }
}

// The time limit is on a stall, not on the whole write: it starts again whenever send() takes some
// bytes, so a long text on a slow link can take longer than kWriteStallSeconds. After a false,
// part of the bytes may already have been sent.
bool SocketBackend::Write(std::string_view bytes) {
  const auto stall = std::chrono::duration_cast<Steady::duration>(
      std::chrono::duration<double>(kWriteStallSeconds));
  auto giveUpAt = Steady::now() + stall;
  while (!bytes.empty()) {
    if (dead_) return false;
    // send() takes its length as an int; a longer text goes out over several rounds of the loop.
    const int asked = bytes.size() > INT_MAX ? INT_MAX : static_cast<int>(bytes.size());
    const int n = ::send(socket_, bytes.data(), asked, 0);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      giveUpAt = Steady::now() + stall;
      continue;
    }
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      // The send queue is full: wait until it takes more, but not forever.
      const double left = SecondsUntil(giveUpAt);
      // A stall fails this write but does not set dead_, so later calls still try the socket.
      if (left <= 0) return false;
      // Ready and timed out both go round again: send() is tried once more, and the check above
      // ends the loop when the time is up.
      if (Ready(socket_, true, left) < 0) {
        CallFailed("waiting to send", PendingError(socket_));
        return false;
      }
      continue;
    }
    // WSAECONNRESET, WSAECONNABORTED and the like: the device has gone.
    CallFailed("sending", n == SOCKET_ERROR ? WSAGetLastError() : 0);
    return false;
  }
  return true;
}

std::size_t SocketBackend::ReadAvailable(std::string& into) {
  std::size_t added = 0;
  char chunk[kReadChunk];
  while (!dead_ && added < kReadAvailableLimit) {
    const int n = ::recv(socket_, chunk, static_cast<int>(sizeof chunk), 0);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      added += static_cast<std::size_t>(n);
      receivedAny_ = true;
      // A chunk that is not full means the queue was emptied, which saves a recv() that would only
      // answer WSAEWOULDBLOCK.
      if (static_cast<std::size_t>(n) < sizeof chunk) break;
      continue;
    }
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) break;
    // The server closed the connection, or it broke: nothing more will come.
    if (n == 0) {
      // recv() gives 0 when the other side has closed in an orderly way. Bytes taken earlier in
      // this call are still returned; the reason waits for the next WaitForInput.
      dead_ = true;
      goneReason_ = ServerClosedReason(receivedAny_);
    } else {
      CallFailed("receiving", WSAGetLastError());
    }
  }
  return added;
}

// True does not promise input: it also comes back when the time ran out. False comes only with a
// known reason, after TellDeviceGone, including one left by an earlier Write or ReadAvailable. A
// dead connection without a reason sleeps through the wait, so that a caller polling in a loop
// does not spin.
bool SocketBackend::WaitForInput(double seconds) {
  // A closed connection reads as ready; ReadAvailable then finds it gone.
  if (!dead_ && Ready(socket_, false, seconds) >= 0) return true;
  if (!dead_) CallFailed("waiting for input", PendingError(socket_));
  if (!goneReason_.empty()) {
    TellDeviceGone(goneReason_);
    return false;
  }
  // A connection that failed in another way: the time passes as on a quiet line.
  Sleep(static_cast<DWORD>(std::ceil(std::clamp(seconds, 0.0, 86400.0) * 1000.0)));
  return true;
}

void SocketBackend::Discard() {
  // Going through ReadAvailable keeps its bookkeeping: dropped bytes still set receivedAny_, and a
  // close met here is remembered.
  std::string dropped;
  ReadAvailable(dropped);
}

namespace link {

BackendOpenResult OpenTcp(const std::string& name, const std::string& options) {
  return SocketBackend::Open(name, options);
}

}  // namespace link
}  // namespace brellix
