// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "PortCalls.h"
#include "PtyPair.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "link/DeviceBackend.h"

namespace brellix {
namespace {

using Steady = std::chrono::steady_clock;
using testing::AllByteValues;
using testing::ErrorOf;
using testing::PortCall;
using testing::PortCalls;
using testing::PtyPair;
using testing::SecondsSince;

// A Port on the device end of a fresh pseudo-terminal.
class PortOnPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(port.Open(pty.DeviceName(), "9600,n,8,1"), 1); }

  // InputCount until it reaches `count`, for at most a second: pty input is handed over by the
  // kernel a moment after the write.
  bool WaitForCount(int count) {
    auto start = Steady::now();
    while (port.InputCount() < count) {
      if (SecondsSince(start) > 1.0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return port.InputCount() == count;
  }

  PtyPair pty;
  Port port;
};

// The master stays in the kernel's cooked mode: CR, LF, XON/XOFF, interrupt and erase
// characters and 0xFF would all be changed or swallowed by a line that is not raw.
TEST_F(PortOnPty, EveryByteValuePassesUnchangedBothWays) {
  std::string all = AllByteValues();
  port.WriteString(all);
  EXPECT_EQ(pty.Receive(256), all);
  EXPECT_NE(port.WriteChars(all, 256), 0);
  EXPECT_EQ(pty.Receive(256), all);
  for (int i = 0; i < 256; ++i) port.WriteByte(i);
  EXPECT_EQ(pty.Receive(256), all);

  port.SetTimeout(2000);
  pty.Send(all);
  EXPECT_EQ(port.Read(256), all);
  pty.Send(all);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(port.ReadByte(), i);
}

TEST_F(PortOnPty, ALongWriteCompletesThroughAFullQueue) {
  std::string data(256 * 1024, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  std::string received;
  std::thread reader([&] { received = pty.Receive(data.size(), 20.0); });
  EXPECT_NE(port.WriteChars(data, static_cast<std::int32_t>(data.size())), 0);
  reader.join();
  EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size();
}

TEST_F(PortOnPty, ReadReturnsWhatCameWhenTheTimeOutPasses) {
  port.SetTimeout(60);
  pty.Send("abc");
  auto start = Steady::now();
  EXPECT_EQ(port.Read(10), "abc");
  double elapsed = SecondsSince(start);
  EXPECT_GE(elapsed, 0.059);
  EXPECT_LT(elapsed, 0.5);

  start = Steady::now();
  EXPECT_EQ(port.ReadByte(), -1);
  elapsed = SecondsSince(start);
  EXPECT_GE(elapsed, 0.059);
  EXPECT_LT(elapsed, 0.5);
}

TEST_F(PortOnPty, ATimeOutOfZeroWaitsTheDefault350Milliseconds) {
  port.SetTimeout(0);
  auto start = Steady::now();
  EXPECT_EQ(port.ReadByte(), -1);
  double elapsed = SecondsSince(start);
  EXPECT_GE(elapsed, 0.349);
  EXPECT_LT(elapsed, 1.0);
}

// One byte every 25 ms keeps coming, but the read ends 100 ms after it began.
TEST_F(PortOnPty, TheTimeOutBoundsTheWholeReadNotEachByte) {
  port.SetTimeout(100);
  std::thread dribble([&] {
    for (int i = 0; i < 12; ++i) {
      pty.Send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
  auto start = Steady::now();
  std::string got = port.Read(12);
  double elapsed = SecondsSince(start);
  dribble.join();
  EXPECT_GE(got.size(), 1u);
  EXPECT_LE(got.size(), 6u);
  EXPECT_GE(elapsed, 0.099);
  EXPECT_LT(elapsed, 0.25);
}

TEST_F(PortOnPty, InputCountCountsWithoutWaiting) {
  port.SetTimeout(2000);
  auto start = Steady::now();
  EXPECT_EQ(port.InputCount(), 0);
  EXPECT_LT(SecondsSince(start), 0.1);

  pty.Send("hello");
  ASSERT_TRUE(WaitForCount(5));
  EXPECT_EQ(port.Read(2), "he");
  EXPECT_EQ(port.InputCount(), 3);
  EXPECT_EQ(port.Read(3), "llo");
}

// The wait blocks in poll: it ends when the bytes have come, however long it may last.
TEST_F(PortOnPty, WaitForInputEndsWhenTheBytesHaveComeOrTheTimeIsUp) {
  auto clock = RealClock();
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.Send("hello");
  });
  auto start = Steady::now();
  EXPECT_EQ(port.WaitForInput(5, 30.0, *clock), 5);
  EXPECT_LT(SecondsSince(start), 10.0);
  sender.join();
  EXPECT_EQ(port.Read(5), "hello");

  start = Steady::now();
  EXPECT_EQ(port.WaitForInput(1, 0.1, *clock), 0);
  EXPECT_GE(SecondsSince(start), 0.1);
}

// The count the driver holds, without taking it: what the pending-input check asks before each
// request, an ioctl where a read would find nothing.
TEST(DeviceBackend, TellsWhatWaitsWithoutReadingIt) {
  PtyPair pty;
  BackendOpenResult opened = DeviceBackend::Open(pty.DeviceName(), "9600,n,8,1");
  ASSERT_EQ(opened.result, 1);
  auto& backend = static_cast<FdBackend&>(*opened.backend);
  EXPECT_EQ(backend.Waiting(), std::optional<std::size_t>(0));
  pty.Send("abc");
  ASSERT_TRUE(backend.WaitForInput(2.0));
  auto start = Steady::now();
  while (backend.Waiting() != std::optional<std::size_t>(3) && SecondsSince(start) < 2.0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(backend.Waiting(), std::optional<std::size_t>(3));
  EXPECT_EQ(backend.Calls().reads, 0u) << "nothing was taken";
  std::string got;
  EXPECT_EQ(backend.ReadAvailable(got), 3u);
  EXPECT_EQ(got, "abc");
}

// A pseudo-terminal has no low-latency setting: it refuses, and the line works as it is.
TEST_F(PortOnPty, ALineWithoutTheLowLatencySettingOpensAsItIs) {
  int fd = ::open(pty.DeviceName().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(AskForLowLatency(fd));
  ::close(fd);
  pty.Send("x");
  port.SetTimeout(2000);
  EXPECT_EQ(port.Read(1), "x");
}

TEST_F(PortOnPty, PurgeBuffersDropsInput) {
  pty.Send("abc");
  ASSERT_TRUE(WaitForCount(3));  // now in the port's own buffer
  pty.Send("def");               // and this in the driver's
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  port.PurgeBuffers(15);
  port.SetTimeout(50);
  EXPECT_EQ(port.ReadByte(), -1);
  pty.Send("x");
  port.SetTimeout(1000);
  EXPECT_EQ(port.ReadByte(), 'x');
}

// A pseudo-terminal whose other end has closed, as an adapter pulled out: every read, count and
// write fails at once with the error that names the device and says it has gone, so a caller's
// loop of reads ends instead of reading silence for ever; opened on the device that is back, the
// port works again.
TEST_F(PortOnPty, AHungUpLineFailsEveryCallAtOnceSayingTheDeviceHasGone) {
  port.SetTimeout(2000);
  pty.CloseMaster();
  const auto start = Steady::now();
  for (const PortCall& call : PortCalls()) {
    SCOPED_TRACE(call.name);
    const automation::Error e = ErrorOf([&] { call.call(port); });
    EXPECT_EQ(e.Number(), errc::kDeviceGone) << e.Description();
    EXPECT_EQ(e.Description(), "The device on " + pty.DeviceName() +
                                   " has gone: it was unplugged, switched off or closed at its "
                                   "other end. Close the port and open it again once it is back.");
    EXPECT_NE(e.Detail().find("hung up"), std::string::npos) << e.Detail();
  }
  // Each call on a silent line would have waited its 2 s.
  EXPECT_LT(SecondsSince(start), 1.0);

  port.Close();
  PtyPair back;
  ASSERT_EQ(port.Open(back.DeviceName(), "9600,n,8,1"), 1);
  back.Send("z");
  EXPECT_EQ(port.ReadByte(), 'z');
}

TEST_F(PortOnPty, OpenAgainReopensTheSameDevice) {
  EXPECT_EQ(port.Open(pty.DeviceName(), "9600,n,8,1"), 1) << "its own lock is let go first";
  pty.Send("z");
  port.SetTimeout(1000);
  EXPECT_EQ(port.ReadByte(), 'z');
}

TEST_F(PortOnPty, TheLineTakesTheOptionsSettings) {
  struct Case {
    const char* options;
    speed_t speed;
    bool parodd;
    bool twoStopBits;
  };
  // A pseudo-terminal keeps 8 data bits and no parity whatever it is asked; the speed, the
  // stop bits and the odd/mark flag show that the settings reached the driver.
  for (Case c : {Case{"19200,o,7,2", B19200, true, true}, Case{"4800,n,8,1.5", B4800, false, true},
                 Case{"115200,m,8,1", B115200, true, false}}) {
    ASSERT_EQ(port.Open(pty.DeviceName(), c.options), 1) << c.options;
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.Master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.options;
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.parodd) << c.options;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.options;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.options;
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << c.options;
  }
}

// Nobody reads the other end, so the driver's queue fills and stays full.
TEST(DevicePort, AWriteThatCannotProgressGivesUpAfterTheStallLimit) {
  PtyPair pty;
  BackendOpenResult opened = DeviceBackend::Open(pty.DeviceName(), "");
  ASSERT_EQ(opened.result, 1);
  auto& backend = static_cast<DeviceBackend&>(*opened.backend);
  backend.SetWriteStallLimit(0.1);
  auto start = Steady::now();
  EXPECT_FALSE(backend.Write(std::string(4 * 1024 * 1024, 'x')));
  double elapsed = SecondsSince(start);
  EXPECT_GE(elapsed, 0.099);
  EXPECT_LT(elapsed, 1.0);
}

TEST(DevicePort, UnusableOptionsFailAndLeaveTheDeviceFree) {
  PtyPair pty;
  Port port;
  EXPECT_EQ(port.Open(pty.DeviceName(), "9600,q,8,1"), 0);
  EXPECT_FALSE(port.IsOpen());
  Port other;
  EXPECT_EQ(other.Open(pty.DeviceName(), ""), 1);
}

TEST(DevicePort, NamesThatAreNoTerminalFail) {
  auto folder =
      std::filesystem::temp_directory_path() / ("device-port-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "plain-file") << "not a terminal";
  Port port;
  for (auto name : {(folder / "no-such-device").string(), (folder / "plain-file").string(),
                    folder.string(), std::string()}) {
    EXPECT_EQ(port.Open(name, ""), 0) << name;
    EXPECT_FALSE(port.IsOpen()) << name;
  }
  std::filesystem::remove_all(folder);
}

// Another process holds the device the way a Port holds it; the lock must reach across.
TEST(DevicePort, ADeviceHeldByAnotherProcessGivesTwo) {
  PtyPair pty;
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);  // never outlives a parent that failed
    ::close(ready[0]);
    ::close(release[1]);
    int fd = ::open(pty.DeviceName().c_str(), O_RDWR | O_NOCTTY);
    char answer = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
    char c;
    while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');

  Port port;
  EXPECT_EQ(port.Open(pty.DeviceName(), ""), 2);
  EXPECT_FALSE(port.IsOpen());

  ::close(release[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  EXPECT_EQ(port.Open(pty.DeviceName(), ""), 1) << "free again once the holder is gone";
}

TEST(DevicePort, TwoPortsCannotHoldOneDevice) {
  PtyPair pty;
  Port first;
  Port second;
  ASSERT_EQ(first.Open(pty.DeviceName(), ""), 1);
  EXPECT_EQ(second.Open(pty.DeviceName(), ""), 2);
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  EXPECT_EQ(second.Open(pty.DeviceName(), ""), 1);
}

}  // namespace
}  // namespace brellix
