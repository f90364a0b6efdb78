// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "PortCalls.h"
#include "PtyPair.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"

namespace brellix {
namespace {

using Steady = std::chrono::steady_clock;
using testing::AllByteValues;
using testing::ErrorOf;
using testing::PortCall;
using testing::PortCalls;
using testing::SecondsSince;

// A listening socket on the loopback interface: the device server's end of the line.
class Listener {
 public:
  // Binds to port 0 of the loopback address, so the kernel picks a free port and parallel runs
  // don't collide. A failure leaves fd_ at -1; the caller must check Ok() before using the port
  // number.
  explicit Listener(int family = AF_INET) {
    fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *v4;
    } else {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
      v6->sin6_family = AF_INET6;
      v6->sin6_addr = in6addr_loopback;
      size = sizeof *v6;
    }
    // The address was zeroed, so its port is 0 here; getsockname then overwrites it with the one
    // the kernel chose.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      Close();
      return;
    }
    port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                    : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  ~Listener() { Close(); }

  bool Ok() const { return fd_ >= 0; }
  int PortNumber() const { return port_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The next connection, or -1 when none comes within `seconds`.
  int Accept(double seconds = 2.0) const {
    // The poll bounds the wait, since accept4 on this blocking socket could hang the test for
    // good.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// One send must take all the bytes. MSG_NOSIGNAL turns a vanished peer into a failed check instead
// of a SIGPIPE that ends the test run. The ASSERT leaves only this helper, so the calling test
// goes on.
void SendAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

// Collects at least `count` bytes, or what came within about 2 seconds or before the connection
// ended. A single recv may take more than was asked for, so surplus bytes show up in the caller's
// comparison.
std::string ReceiveAll(int fd, std::size_t count) {
  std::string got;
  auto start = Steady::now();
  while (got.size() < count && SecondsSince(start) < 2.0) {
    pollfd p{fd, POLLIN, 0};
    // Short waits let the loop look at its 2 second limit again even when nothing arrives.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Gives each test an open port and, in `peer`, the accepted socket at the server's end.
class PortOnTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(listener.Ok());
    // Open can succeed before Accept is called because the kernel completes the connection in the
    // listen queue; no second thread is needed.
    ASSERT_EQ(port.Open(Name(), "9600,n,8,1"), 1);
    peer = listener.Accept();
    ASSERT_GE(peer, 0);
  }
  void TearDown() override {
    // A test that closes the peer itself sets it to -1, so that a descriptor number already reused
    // is not closed here.
    if (peer >= 0) ::close(peer);
  }
  std::string Name() const { return "tcp://127.0.0.1:" + std::to_string(listener.PortNumber()); }

  Listener listener;
  Port port;
  int peer = -1;
};

TEST_F(PortOnTcp, EveryByteValuePassesUnchangedBothWays) {
  std::string all = AllByteValues();
  port.WriteString(all);
  EXPECT_EQ(ReceiveAll(peer, 256), all);
  for (int i = 0; i < 256; ++i) port.WriteByte(i);
  EXPECT_EQ(ReceiveAll(peer, 256), all);

  port.SetTimeout(2000);
  SendAll(peer, all);
  EXPECT_EQ(port.Read(256), all);
  SendAll(peer, all);
  // Byte 255 must come back as 255: read through a signed char it would be -1, which is what
  // ReadByte returns when nothing came.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(port.ReadByte(), i);
}

TEST_F(PortOnTcp, ReadEndsAtTheTimeOutWithWhatCame) {
  port.SetTimeout(60);
  SendAll(peer, "ab");
  auto start = Steady::now();
  EXPECT_EQ(port.Read(5), "ab");
  // Two of five bytes arrive, so the read has to last the full 60 ms; the bound of 0.059 leaves 1
  // ms for rounding.
  EXPECT_GE(SecondsSince(start), 0.059);
  EXPECT_LT(SecondsSince(start), 0.5);
}

TEST_F(PortOnTcp, PurgeBuffersDropsWhatHasArrived) {
  SendAll(peer, "abc");
  auto start = Steady::now();
  // Bytes sent over loopback may take a moment to be counted, so this waits for all three before
  // checking.
  while (port.InputCount() < 3 && SecondsSince(start) < 1.0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(port.InputCount(), 3);
  // These bytes come after the last count, so the purge has to drop data that no call on the port
  // has yet seen.
  SendAll(peer, "def");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  port.PurgeBuffers(12);
  port.SetTimeout(50);
  EXPECT_EQ(port.ReadByte(), -1);
}

// A device server that closes the connection, or resets it: what it sent before is still read,
// then every read, count and write fails at once with the error that says the device has gone
// (and no SIGPIPE).
TEST_F(PortOnTcp, AClosedOrResetConnectionFailsEveryCallAtOnceSayingTheDeviceHasGone) {
  struct Case {
    const char* name;
    bool reset;
    const char* detail;  // a part of what the system said
  };
  for (const Case c :
       {Case{"closed", false, "closed the connection"}, Case{"reset", true, "ECONNRESET"}}) {
    SCOPED_TRACE(c.name);
    // Each pass opens the port again while it is still open, which replaces the connection. The
    // old peer is closed only after that, and the new one is accepted.
    ASSERT_EQ(port.Open(Name(), ""), 1);
    if (peer >= 0) ::close(peer);
    peer = listener.Accept();
    ASSERT_GE(peer, 0);
    SendAll(peer, "abc");
    ASSERT_EQ(ReceiveAll(peer, 0), "");
    port.SetTimeout(2000);
    EXPECT_EQ(port.Read(3), "abc");
    if (c.reset) {
      // Lingering for zero seconds makes close send a reset instead of the orderly end of the
      // stream; without it both cases would test the same thing.
      linger abort{1, 0};
      ASSERT_EQ(::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    }
    ::close(peer);
    peer = -1;
    // One clock covers all the calls. The time-out is still 2000 ms, so a single read that waited
    // it out would break the 1 second bound below.
    const auto start = Steady::now();
    for (const PortCall& call : PortCalls()) {
      SCOPED_TRACE(call.name);
      const automation::Error e = ErrorOf([&] { call.call(port); });
      EXPECT_EQ(e.Number(), errc::kDeviceGone) << e.Description();
      EXPECT_EQ(e.Description().rfind("The device on " + Name() + " has gone: ", 0), 0u);
      EXPECT_NE(e.Detail().find(c.detail), std::string::npos) << e.Detail();
    }
    EXPECT_LT(SecondsSince(start), 1.0);
  }
}

// A caller that only counts must find out too: a closed connection still counts nothing
// waiting, so the count may not answer "nothing yet" for ever.
TEST_F(PortOnTcp, ACallerThatOnlyCountsFindsTheConnectionClosed) {
  const PortCall calls[] = {
      {"InputCount", [](Port& p) { p.InputCount(); }},
  };
  for (const PortCall& call : calls) {
    SCOPED_TRACE(call.name);
    ASSERT_EQ(port.Open(Name(), ""), 1);
    if (peer >= 0) ::close(peer);
    peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ::close(peer);
    peer = -1;
    // The close reaches this side a moment later; until then "nothing yet" is the truth.
    const auto start = Steady::now();
    std::int32_t number = 0;
    // Zero stands for no error yet. If the count never fails within 2 seconds, the number stays 0
    // and the check after the loop reports it.
    while (number == 0 && SecondsSince(start) < 2.0) {
      try {
        call.call(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } catch (const automation::Error& e) {
        number = e.Number();
      }
    }
    EXPECT_EQ(number, errc::kDeviceGone);
    port.Close();
  }
}

TEST(TcpPort, UnusableOptionsFailWithoutConnecting) {
  Listener listener;
  ASSERT_TRUE(listener.Ok());
  Port port;
  EXPECT_EQ(port.Open("tcp://127.0.0.1:" + std::to_string(listener.PortNumber()), "9600,n,9,1"), 0);
  EXPECT_FALSE(port.IsOpen());
  // A connection attempt would wait in the listen queue even if the port had dropped it again, so
  // a short wait is enough to show there was none.
  EXPECT_LT(listener.Accept(0.05), 0);
}

TEST(TcpPort, ARefusedConnectionFailsAtOnce) {
  int number = 0;
  {
    // This listener lives just long enough to learn a port number; once the block ends nothing
    // listens there, and the system refuses the connection.
    Listener closed;
    ASSERT_TRUE(closed.Ok());
    number = closed.PortNumber();
  }
  Port port;
  auto start = Steady::now();
  EXPECT_EQ(port.Open("tcp://127.0.0.1:" + std::to_string(number), ""), 0);
  EXPECT_LT(SecondsSince(start), 1.0);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.Open("tcp://127.0.0.1", ""), 0) << "no port number";
}

TEST(TcpPort, ConnectsToAnIpv6Loopback) {
  Listener listener(AF_INET6);
  if (!listener.Ok()) GTEST_SKIP() << "no IPv6 loopback here";
  Port port;
  // The brackets keep the colons of the IPv6 address apart from the one before the port number.
  ASSERT_EQ(port.Open("tcp://[::1]:" + std::to_string(listener.PortNumber()), ""), 1);
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  port.WriteString("ping");
  EXPECT_EQ(ReceiveAll(peer, 4), "ping");
  ::close(peer);
}

}  // namespace
}  // namespace brellix
