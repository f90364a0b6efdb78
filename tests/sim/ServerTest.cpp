// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix-sim as a person or a program meets it: a pseudo-terminal or a TCP port, real time.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedUserInterface.h"
#include "SimProcess.h"
#include "brellix/Controller.h"
#include "brellix/Port.h"

namespace {

using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
using brellix::testing::SimProcess;

// Reads until `end` arrives (then returns all of it) or one second passes.
std::string ReadUntil(int fd, const std::string& end) {
  std::string got;
  auto deadline = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Waiting at most 50 ms at a time brings the loop back to check the deadline even when the
    // line stays silent.
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    // A closed connection reads as zero bytes, so the caller gets what came before it without
    // sitting out the second.
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    // The search covers everything read so far, so an end split over two reads is still found.
    // Bytes that came in the same read after the end are returned too.
    if (got.size() >= end.size() && got.find(end) != std::string::npos) break;
  }
  return got;
}

// Returns void because ASSERT_EQ needs that; a failure leaves this helper but not the test that
// called it. A short write counts as a failure, as nothing sends the rest.
void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Raw mode keeps the terminal layer from echoing, translating CR and LF, or acting on control
// bytes such as Ctrl-W, all of which would alter the exchange. O_NOCTTY keeps the device from
// becoming the test's controlling terminal. A failed open returns the negative value for the
// caller to check.
int OpenRaw(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return fd;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

TEST(SimServerTest, PtySessionEchoesPromptsAndGivesRecords) {
  // The process id keeps test runs at the same time from sharing a link.
  std::string link = "/tmp/brellix-sim-test-" + std::to_string(getpid());
  SimProcess sim(BRELLIX_SIM_PATH, {"--pty", "--link", link, "--firmware", "5.20"});
  std::string device = sim.FirstLine();
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  // readlink writes no terminator; the zeroed array and the size less one leave room for it.
  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), device);

  int fd = OpenRaw(link);
  ASSERT_GE(fd, 0);
  WriteAll(fd, "SC\r");
  EXPECT_EQ(ReadUntil(fd, ">"), "SC\r\n\x06\r\n>");
  WriteAll(fd, "\x14");
  EXPECT_EQ(ReadUntil(fd, ">"), "0,    60,   -90,   400,   125,   -50,    20\r\n>");
  WriteAll(fd, "\x17");
  std::string banner = ReadUntil(fd, ">");
  EXPECT_NE(banner.find("Version 5.20\r\n"), std::string::npos);
  close(fd);

  // The controller outlives its client.
  fd = OpenRaw(device);
  ASSERT_GE(fd, 0);
  WriteAll(fd, "SF\r");
  // The reply holds two ACKs, but the first is followed by 100. Searching for ACK, CR, LF and
  // prompt together therefore matches at the very end and reads the whole reply.
  EXPECT_EQ(ReadUntil(fd, "\x06\r\n>"),
            "SF\r\n\x06"
            "100\r\n\x06\r\n>");
  close(fd);

  // End of input on stdin is what tells the server to finish when --ignore-stdin is not given.
  sim.CloseStdin();
  EXPECT_EQ(sim.WaitForExit(), 0);
  EXPECT_NE(access(link.c_str(), F_OK), 0);  // the link goes with the server
}

TEST(SimServerTest, ControllerDrivesThePtyInRealTime) {
  SimProcess sim(BRELLIX_SIM_PATH, {"--pty", "--firmware", "5.20", "--load", "0:0:-5:0:0:0.1"});
  std::string device = sim.FirstLine();
  ASSERT_FALSE(device.empty());
  auto clock = brellix::RealClock();
  brellix::Controller controller(std::make_unique<brellix::Port>(clock), clock,
                                 std::make_shared<brellix::testing::ScriptedUserInterface>());
  controller.OpenPort(device);  // resets the controller and reads its calibration information
  EXPECT_DOUBLE_EQ(controller.FirmwareVersion(), 5.2);
  EXPECT_EQ(controller.SerialNumber(), "FT12345");
  // The load's third value, -5, reads back as -200 and its sixth, 0.1, as 100: 40 counts per unit
  // of force and 1000 per unit of torque.
  EXPECT_EQ(controller.Fz(true), -200);
  EXPECT_EQ(controller.Tz(), 100);
  controller.ClosePort();
  sim.CloseStdin();
  EXPECT_EQ(sim.WaitForExit(), 0);
}

TEST(SimServerTest, StopsOnSigterm) {
  // With --ignore-stdin the closed input is not meant to end the server, which leaves that to the
  // signal.
  SimProcess sim(BRELLIX_SIM_PATH, {"--pty", "--ignore-stdin"});
  ASSERT_FALSE(sim.FirstLine().empty());
  sim.CloseStdin();
  usleep(100000);
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitForExit(), 0);
}

// Reads `bytes` from the line, or what came within two seconds.
std::string ReadBytes(int fd, std::size_t bytes) {
  std::string got;
  auto deadline = Clock::now() + std::chrono::seconds(2);
  char buffer[4096];
  while (got.size() < bytes && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    // The cap keeps the read from taking bytes beyond those asked for, so the next call starts
    // exactly where this one stopped.
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, bytes - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(SimServerTest, WithoutDelaysAStreamGoesAsFastAsItIsReadAndWaitsForAReader) {
  SimProcess sim(BRELLIX_SIM_PATH, {"--pty", "--no-delays"});
  std::string device = sim.FirstLine();
  ASSERT_FALSE(device.empty());
  int fd = OpenRaw(device);
  ASSERT_GE(fd, 0);
  // One sample a second, which the controller's timing would send as one record a second.
  WriteAll(fd, "SF1\r");
  EXPECT_EQ(ReadUntil(fd, ">"), "SF1\r\n\x06\r\n>"s);
  WriteAll(fd, "QS\r");
  // These seven bytes are the echo and the acknowledgement. No prompt follows while streaming, so
  // the next byte read is the first of a record and the 45-byte steps below line up.
  EXPECT_EQ(ReadBytes(fd, 7), "QS\r\n\x06\r\n"s);
  const auto start = Clock::now();
  // A record is 45 bytes: one digit, six fields of seven characters and CR LF. At one sample a
  // second 2000 of them would take over half an hour, so arriving within two seconds shows that
  // the sample rate no longer paces them.
  const std::string first = ReadBytes(fd, 45 * 2000);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

  // Nobody reads: the simulator waits for the line without spinning and loses nothing.
  const double cpuBefore = sim.CpuSeconds();
  usleep(300000);
  const double idleCpu = sim.CpuSeconds() - cpuBefore;
  const std::string later = ReadBytes(fd, 45 * 2000);
  const std::string all = first + later;
  ASSERT_EQ(all.size(), 45u * 4000);
  // Each record must have CR LF as its last two bytes and no earlier LF. The second record, for
  // example, starts at byte 45 and its first LF must be byte 89. Lost or repeated bytes, also at
  // the join of the two reads, would shift this pattern.
  for (std::size_t at = 0; at < all.size(); at += 45) {
    ASSERT_EQ(all.substr(at + 43, 2), "\r\n") << "a record cut at byte " << at;
    ASSERT_EQ(all.find('\n', at), at + 44) << "a record cut at byte " << at;
  }
  EXPECT_LT(idleCpu, 0.1) << "the simulator spun while nobody read";
  close(fd);
  sim.CloseStdin();
  EXPECT_EQ(sim.WaitForExit(), 0);
}

TEST(SimServerTest, TcpServesOneClientAtATime) {
  // Port 0 lets the system pick a free port; the server's first line tells which, after its last
  // colon.
  SimProcess sim(BRELLIX_SIM_PATH, {"--tcp", "127.0.0.1:0", "--options", "lf=0"});
  std::string where = sim.FirstLine();
  auto colon = where.rfind(':');
  ASSERT_NE(colon, std::string::npos) << where;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(where.c_str() + colon + 1)));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);

  int first = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(first, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  WriteAll(first, "CDB\rCV1\r\x14");
  // CV1 leaves one value in the record and CDB makes it binary: a zero byte, then 0x003C, which is
  // 60. The s suffix is needed because a plain literal would end at the first zero byte.
  EXPECT_EQ(ReadUntil(first, "\x00\x00\x3c"s), "CDB\r\x06\r>CV1\r\x06\r>\x00\x00\x3c"s);

  int second = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(second, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(ReadUntil(second, "never"), "");  // closed at once: someone else is connected
  close(second);
  close(first);

  // The next client finds the controller as the last one left it.
  int third = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(third, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  usleep(50000);
  WriteAll(third, "\x14");
  // No format command was sent on this connection, so the three-byte record shows that CDB and CV1
  // from the first client still hold.
  EXPECT_EQ(ReadUntil(third, "\x3c"), "\x00\x00\x3c"s);
  close(third);
  sim.CloseStdin();
  EXPECT_EQ(sim.WaitForExit(), 0);
}

TEST(SimServerTest, HelpListsEveryOptionAndBadOptionsFail) {
  SimProcess help(BRELLIX_SIM_PATH, {"--help"});
  std::string text = help.Output();
  for (const char* option : {"--pty",
                             "--link",
                             "--tcp",
                             "--firmware",
                             "--loaded",
                             "--nvram-corrupt",
                             "--microcode-corrupt",
                             "--startup",
                             "--monitor",
                             "--monitoring",
                             "--load",
                             "--vary",
                             "--noise",
                             "--seed",
                             "--silence",
                             "--off",
                             "--no-delays",
                             "--drop-byte",
                             "--change-byte",
                             "--bad-checksum",
                             "--fault",
                             "--fault-after",
                             "--fault-at"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  // Bad usage gives exit status 2, both for a monitor condition that cannot be parsed and for a
  // command line that names neither --pty nor --tcp.
  SimProcess bad(BRELLIX_SIM_PATH, {"--pty", "--monitor", "fq>2"});
  EXPECT_EQ(bad.WaitForExit(), 2);
  SimProcess neither(BRELLIX_SIM_PATH, {});
  EXPECT_EQ(neither.WaitForExit(), 2);
}

}  // namespace
