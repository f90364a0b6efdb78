// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The Winsock backend against a device server of the test's own on the loopback interface: a
// connection the server closes or resets is a device that has gone.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>
#include <vector>

#include "PortCalls.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "link/OpenFailure.h"
#include "link/windows/SocketBackend.h"

namespace brellix {
namespace {

using Steady = std::chrono::steady_clock;
using testing::ErrorOf;
using testing::PortCall;
using testing::PortCalls;

double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// A listening socket on 127.0.0.1: the device server's end of the line.
class Listener {
 public:
  Listener() {
    if (!StartWinsock()) return;
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(socket_, 4) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ::closesocket(socket_);
      socket_ = INVALID_SOCKET;
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool Ok() const { return socket_ != INVALID_SOCKET; }
  std::string Name() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  // The next connection, or INVALID_SOCKET when none comes within two seconds.
  SOCKET Accept() const {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket_, &ready);
    timeval wait{2, 0};
    if (::select(0, &ready, nullptr, nullptr, &wait) <= 0) return INVALID_SOCKET;
    return ::accept(socket_, nullptr, nullptr);
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

// What the server sent before is still read; then every read, count and write fails at once
// with the error that says the device has gone.
TEST(SocketPort, AClosedOrResetConnectionFailsEveryCallAtOnceSayingTheDeviceHasGone) {
  struct Case {
    const char* name;
    bool reset;
    // A part of what the system said; wine reads a reset connection as closed, as it does.
    std::vector<std::string> details;
  };
  Listener listener;
  ASSERT_TRUE(listener.Ok());
  for (const Case& c :
       {Case{"closed", false, {"closed the connection"}},
        Case{"reset", true, {"WSAECONNRESET", "WSAECONNABORTED", "closed the connection"}}}) {
    SCOPED_TRACE(c.name);
    Port port;
    ASSERT_EQ(port.Open(listener.Name(), ""), 1) << link::TakeOpenFailure();
    SOCKET peer = listener.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    port.SetTimeout(2000);
    EXPECT_EQ(port.Read(3), "abc");
    if (c.reset) {
      linger abort{1, 0};
      ASSERT_EQ(::setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                             sizeof abort),
                0);
    }
    ::closesocket(peer);
    const auto start = Steady::now();
    for (const PortCall& call : PortCalls()) {
      SCOPED_TRACE(call.name);
      const automation::Error e = ErrorOf([&] { call.call(port); });
      EXPECT_EQ(e.Number(), errc::kDeviceGone) << e.Description();
      EXPECT_EQ(e.Description().rfind("The device on " + listener.Name() + " has gone: ", 0), 0u);
      bool told = false;
      for (const std::string& detail : c.details)
        told |= e.Detail().find(detail) != std::string::npos;
      EXPECT_TRUE(told) << e.Detail();
    }
    EXPECT_LT(SecondsSince(start), 1.0);
  }
}

}  // namespace
}  // namespace brellix
