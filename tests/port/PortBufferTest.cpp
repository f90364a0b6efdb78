// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PortCalls.h"
#include "PtyPair.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"

namespace brellix {
namespace {

// A line on the virtual clock: bytes arrive at given times, writes are recorded.
struct FakeLine {
  std::shared_ptr<VirtualClock> clock;
  std::multimap<double, std::string> arrivals;  // time on the clock -> bytes arriving then
  std::string written;
  bool alive = true;
  bool writesFail = false;
  std::string goneReason;      // what the backend tells of why, once it is not alive
  bool countsWaiting = false;  // the backend can tell how much waits without reading it
  int readCalls = 0;
  int countCalls = 0;
  int waitCalls = 0;
  int discards = 0;
  bool backendDestroyed = false;

  void Arrive(double at, std::string bytes) { arrivals.emplace(at, std::move(bytes)); }
};

class FakeBackend : public PortBackend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
  ~FakeBackend() override { line_->backendDestroyed = true; }

  bool Write(std::string_view bytes) override {
    if (line_->writesFail) return false;
    line_->written.append(bytes);
    return true;
  }
  std::size_t ReadAvailable(std::string& into) override {
    ++line_->readCalls;
    std::size_t added = 0;
    double now = line_->clock->Now();
    while (!line_->arrivals.empty() && line_->arrivals.begin()->first <= now) {
      into += line_->arrivals.begin()->second;
      added += line_->arrivals.begin()->second.size();
      line_->arrivals.erase(line_->arrivals.begin());
    }
    return added;
  }
  std::optional<std::size_t> Waiting() override {
    if (!line_->countsWaiting) return std::nullopt;
    ++line_->countCalls;
    std::size_t waiting = 0;
    for (auto it = line_->arrivals.begin();
         it != line_->arrivals.end() && it->first <= line_->clock->Now(); ++it) {
      waiting += it->second.size();
    }
    return waiting;
  }
  // Moves the clock to the next arrival, or by the whole wait when none comes sooner.
  bool WaitForInput(double seconds) override {
    ++line_->waitCalls;
    if (!line_->alive) {
      if (!line_->goneReason.empty()) TellDeviceGone(line_->goneReason);
      return false;
    }
    double now = line_->clock->Now();
    double until = now + seconds;
    if (!line_->arrivals.empty() && line_->arrivals.begin()->first < until)
      until = line_->arrivals.begin()->first;
    line_->clock->Pause(until - now);
    return true;
  }
  void Discard() override {
    ++line_->discards;
    double now = line_->clock->Now();
    while (!line_->arrivals.empty() && line_->arrivals.begin()->first <= now)
      line_->arrivals.erase(line_->arrivals.begin());
  }

 private:
  std::shared_ptr<FakeLine> line_;
};

// A Port on the fake line, opened through the registered "fake" scheme at clock time 0.
class PortOnFakeLine : public ::testing::Test {
 protected:
  PortOnFakeLine() : clock(std::make_shared<VirtualClock>(0.0)), port(clock) {
    line->clock = clock;
    Port::RegisterBackend("fake", [this](const std::string& name, const std::string& options,
                                         const std::shared_ptr<Clock>& portClock) {
      openedName = name;
      openedOptions = options;
      openedClock = portClock;
      return BackendOpenResult{std::make_unique<FakeBackend>(line), 1, {}};
    });
  }

  void Open() { ASSERT_EQ(port.Open("fake:line", "9600,n,8,1"), 1); }

  // A new line and clock from time 0 on, for one case of a table; the port opened on it.
  std::unique_ptr<Port> FreshLine(const std::vector<std::pair<double, std::string>>& arrivals) {
    clock = std::make_shared<VirtualClock>(0.0);
    line = std::make_shared<FakeLine>();
    line->clock = clock;
    for (const auto& [at, bytes] : arrivals) line->Arrive(at, bytes);
    auto fresh = std::make_unique<Port>(clock);
    EXPECT_EQ(fresh->Open("fake:line", ""), 1);
    return fresh;
  }

  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  Port port;
  std::string openedName;
  std::string openedOptions;
  std::shared_ptr<Clock> openedClock;
};

TEST_F(PortOnFakeLine, OpenHandsTheRegisteredFactoryNameOptionsAndThePortsClock) {
  Open();
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(openedName, "fake:line");
  EXPECT_EQ(openedOptions, "9600,n,8,1");
  EXPECT_EQ(openedClock.get(), clock.get());
}

TEST_F(PortOnFakeLine, UnknownSchemeFailsAndLeavesThePortClosed) {
  Open();
  EXPECT_EQ(port.Open("nosuch:line", ""), 0);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(line->backendDestroyed) << "Open closes what was open first";
  EXPECT_EQ(port.Open("sim", ""), 0) << "no scheme: a device of that name, and there is none";
}

TEST_F(PortOnFakeLine, AFactoryAnswerOtherThanOpenedLeavesThePortClosed) {
  struct Case {
    std::int32_t result;
    bool withBackend;
    std::int32_t expected;
  };
  for (Case c : {Case{0, false, 0}, Case{2, false, 2}, Case{2, true, 2}, Case{1, false, 0}}) {
    auto other = std::make_shared<FakeLine>();
    other->clock = clock;
    Port::RegisterBackend(
        "other", [c, other](const std::string&, const std::string&, const std::shared_ptr<Clock>&) {
          return BackendOpenResult{
              c.withBackend ? std::make_unique<FakeBackend>(other) : nullptr, c.result, {}};
        });
    EXPECT_EQ(port.Open("other:x", ""), c.expected) << c.result;
    EXPECT_FALSE(port.IsOpen()) << c.result;
    if (c.withBackend) {
      EXPECT_TRUE(other->backendDestroyed);
    }
  }
}

TEST_F(PortOnFakeLine, ALaterRegistrationReplacesTheEarlierOne) {
  bool secondUsed = false;
  Port::RegisterBackend("fake",
                        [&](const std::string&, const std::string&, const std::shared_ptr<Clock>&) {
                          secondUsed = true;
                          return BackendOpenResult{std::make_unique<FakeBackend>(line), 1, {}};
                        });
  Open();
  EXPECT_TRUE(secondUsed);
  EXPECT_TRUE(openedName.empty());
}

TEST_F(PortOnFakeLine, ReadingAReplyOneCharacterAtATimeAsksTheLineOnce) {
  std::string reply(64, '\0');
  for (int i = 0; i < 64; ++i) reply[i] = static_cast<char>('!' + i);
  line->Arrive(0.01, reply);
  Open();
  std::string got;
  for (int i = 0; i < 64; ++i) got += port.Read(1);
  EXPECT_EQ(got, reply);
  EXPECT_EQ(line->readCalls, 1);
}

TEST_F(PortOnFakeLine, ReadGathersBurstsAndReturnsAsSoonAsItHasThemAll) {
  line->Arrive(0.01, "ab");
  line->Arrive(0.02, "cd");
  line->Arrive(0.03, "efg");
  Open();
  port.SetTimeout(100);
  EXPECT_EQ(port.Read(6), "abcdef");
  EXPECT_DOUBLE_EQ(clock->Now(), 0.03);
  EXPECT_EQ(port.Read(1), "g") << "the rest stays buffered";
  EXPECT_DOUBLE_EQ(clock->Now(), 0.03);
}

// A time-out per arriving character would let this read run on to 0.20 and bring all four.
TEST_F(PortOnFakeLine, ReadWaitsAtMostTheTimeOutInAll) {
  line->Arrive(0.05, "a");
  line->Arrive(0.10, "b");
  line->Arrive(0.15, "c");
  line->Arrive(0.20, "d");
  Open();
  port.SetTimeout(120);
  EXPECT_EQ(port.Read(4), "ab");
  EXPECT_NEAR(clock->Now(), 0.12, 1e-9);
}

TEST_F(PortOnFakeLine, ReadByteGivesMinusOneAfterTheTimeOut) {
  Open();
  struct Case {
    std::int32_t set;
    int expectedMs;
  };
  for (Case c : {Case{20, 20}, Case{1000, 1000}, Case{0, 350}, Case{-5, 350}}) {
    port.SetTimeout(c.set);
    EXPECT_EQ(port.TimeoutMilliseconds(), c.expectedMs);
    double start = clock->Now();
    EXPECT_EQ(port.ReadByte(), -1);
    EXPECT_NEAR(clock->Now() - start, c.expectedMs / 1000.0, 1e-9) << c.set;
  }
}

TEST_F(PortOnFakeLine, EveryByteValuePassesUnchanged) {
  std::string all = testing::AllByteValues();
  line->Arrive(0.0, all);
  line->Arrive(0.0, all);
  Open();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(port.ReadByte(), i);
  EXPECT_EQ(port.Read(256), all);

  port.WriteString(all);
  EXPECT_EQ(port.WriteChars(all, 256), 1);
  for (int i = 0; i < 256; ++i) port.WriteByte(i);
  EXPECT_EQ(line->written, all + all + all);
}

TEST_F(PortOnFakeLine, WriteCharsSendsTheFirstCountCharacters) {
  Open();
  EXPECT_NE(port.WriteChars("abcdef", 3), 0);
  EXPECT_NE(port.WriteChars("xy", 10), 0);
  EXPECT_NE(port.WriteChars("ignored", 0), 0);
  EXPECT_EQ(port.WriteChars("ignored", -1), 0);
  EXPECT_EQ(line->written, "abcxy");
  port.WriteByte(0x141);
  EXPECT_EQ(line->written.back(), 'A') << "only the low 8 bits of a code";
  line->writesFail = true;
  EXPECT_EQ(port.WriteChars("abc", 3), 0);
}

TEST_F(PortOnFakeLine, InputCountCountsBufferedAndArrivedBytesWithoutWaiting) {
  line->Arrive(0.0, "abc");
  line->Arrive(1.0, "later");
  Open();
  EXPECT_EQ(port.InputCount(), 3);
  EXPECT_EQ(port.Read(1), "a");
  EXPECT_EQ(port.InputCount(), 2);
  EXPECT_DOUBLE_EQ(clock->Now(), 0.0);
  EXPECT_EQ(line->waitCalls, 0);
}

// Before every request the library asks what waits; on an idle line the driver's count says
// so without a read that finds nothing.
TEST_F(PortOnFakeLine, InputCountOfAnIdleLineAsksTheCountAndReadsNothing) {
  line->countsWaiting = true;
  Open();
  EXPECT_EQ(port.InputCount(), 0);
  EXPECT_EQ(line->countCalls, 1);
  EXPECT_EQ(line->readCalls, 0);
  line->Arrive(0.0, "abc");
  EXPECT_EQ(port.InputCount(), 3);
  EXPECT_EQ(line->readCalls, 1);
  EXPECT_EQ(port.Read(1), "a");
  line->Arrive(0.0, "d");
  EXPECT_EQ(port.InputCount(), 3) << "with input buffered the line is read again";
  EXPECT_EQ(line->readCalls, 2);
}

struct WaitCase {
  const char* name;
  std::vector<std::pair<double, std::string>> arrivals;
  std::int32_t count;
  double seconds;
  std::int32_t waiting;  // what WaitForInput gives
  double endsAt;         // on the clock
  int maxWaits;          // waits in the backend: one per arrival, not one per step of a loop
};

TEST_F(PortOnFakeLine, WaitForInputBlocksUntilTheCountHasComeOrTheTimeIsUp) {
  const WaitCase cases[] = {
      {"all at once", {{0.0123, "abcdef"}}, 6, 1.0, 6, 0.0123, 1},
      {"in bursts", {{0.01, "ab"}, {0.02, "cd"}, {0.0305, "efg"}}, 6, 1.0, 7, 0.0305, 3},
      {"too few in time", {{0.01, "ab"}, {0.5, "cdef"}}, 6, 0.25, 2, 0.25, 2},
      {"nothing", {}, 1, 0.25, 0, 0.25, 1},
      {"already there", {{0.0, "abc"}}, 2, 1.0, 3, 0.0, 1},
      {"nothing asked", {}, 0, 1.0, 0, 0.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = FreshLine(c.arrivals);
    EXPECT_EQ(fresh->WaitForInput(c.count, c.seconds, *clock), c.waiting);
    EXPECT_NEAR(clock->Now(), c.endsAt, 1e-12);
    EXPECT_LE(line->waitCalls, c.maxWaits);
  }
}

// A line that can bring nothing more ends a wait for more than it holds at once, with the error
// that the device has gone; what it holds is there without a wait.
TEST_F(PortOnFakeLine, WaitForInputOnALineThatHasGoneWaitsForNothing) {
  line->Arrive(0.0, "a");
  Open();
  line->alive = false;
  EXPECT_EQ(port.WaitForInput(1, 0.3, *clock), 1);
  const automation::Error e = testing::ErrorOf([&] { port.WaitForInput(2, 0.3, *clock); });
  EXPECT_EQ(e.Number(), errc::kDeviceGone);
  EXPECT_EQ(e.Detail(), "the connection said that nothing more can arrive");
  EXPECT_DOUBLE_EQ(clock->Now(), 0.0);
}

// A port of someone else's that knows only the thirteen operations still waits correctly:
// it is looked at in short pauses on the clock, each a millisecond at most.
class ThirteenOperations : public SerialPort {
 public:
  explicit ThirteenOperations(Port& inner) : inner_(inner) {}
  std::int32_t Open(const std::string& n, const std::string& o) override {
    return inner_.Open(n, o);
  }
  void Close() override { inner_.Close(); }
  void PrepareOpen(std::int32_t v) override { inner_.PrepareOpen(v); }
  void SetBufferSizes(std::int32_t i, std::int32_t o) override { inner_.SetBufferSizes(i, o); }
  void SetTimeout(std::int32_t ms) override { inner_.SetTimeout(ms); }
  void SetInputMode(std::int32_t m) override { inner_.SetInputMode(m); }
  void WriteString(const std::string& t) override { inner_.WriteString(t); }
  std::int32_t WriteChars(const std::string& t, std::int32_t c) override {
    return inner_.WriteChars(t, c);
  }
  void WriteByte(std::int32_t c) override { inner_.WriteByte(c); }
  std::int32_t InputCount() override { return inner_.InputCount(); }
  std::string Read(std::int32_t c) override { return inner_.Read(c); }
  std::int32_t ReadByte() override { return inner_.ReadByte(); }
  void PurgeBuffers(std::int32_t f) override { inner_.PurgeBuffers(f); }

 private:
  Port& inner_;
};

TEST_F(PortOnFakeLine, APortWithoutItsOwnWaitIsLookedAtInShortPauses) {
  line->Arrive(0.0101, "abc");
  Open();
  ThirteenOperations other(port);
  EXPECT_EQ(other.WaitForInput(3, 1.0, *clock), 3);
  EXPECT_GE(clock->Now(), 0.0101);
  EXPECT_LE(clock->Now(), 0.0111 + 1e-9);
  const double start = clock->Now();
  EXPECT_EQ(other.WaitForInput(4, 0.05, *clock), 3);
  EXPECT_NEAR(clock->Now() - start, 0.05, 1e-9);
}

struct ThroughCase {
  const char* name;
  std::vector<std::pair<double, std::string>> arrivals;
  std::string stops;
  std::size_t limit;
  std::int32_t last;   // what ReadThrough gives
  std::string into;    // what it appended
  double endsAt;       // on the clock
  std::string unread;  // what a later read still gets
};

// The port's own ReadThrough takes the characters from its buffer in one go; it must give what
// reading one byte at a time gives, at the same moments.
TEST_F(PortOnFakeLine, ReadThroughGivesWhatReadingOneByteAtATimeGives) {
  const ThroughCase cases[] = {
      {"a stop inside a burst", {{0.01, "ab\ncd"}}, "\n", 100, '\n', "ab\n", 0.01, "cd"},
      {"the first of two stops", {{0.01, "ab>c\n"}}, "\n>", 100, '>', "ab>", 0.01, "c\n"},
      {"across bursts", {{0.01, "ab"}, {0.2, "cd\nx"}}, "\n", 100, '\n', "abcd\n", 0.2, "x"},
      {"the limit", {{0.01, "abcdef\n"}}, "\n", 4, 'd', "abcd", 0.01, "ef\n"},
      {"each character waits the time-out",
       {{0.01, "ab"}, {0.25, "c"}, {0.49, "\n"}},
       "\n",
       100,
       '\n',
       "abc\n",
       0.49,
       ""},
      {"silence after some", {{0.01, "ab"}, {0.5, "\n"}}, "\n", 100, -1, "ab", 0.31, "\n"},
      {"silence", {}, "\n", 100, -1, "", 0.3, ""},
  };
  for (bool ownBuffer : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ownBuffer ? ", the port's own" : ", byte by byte"));
      auto fresh = FreshLine(c.arrivals);
      fresh->SetTimeout(300);
      ThirteenOperations byteByByte(*fresh);
      SerialPort& port = ownBuffer ? static_cast<SerialPort&>(*fresh) : byteByByte;
      std::string into = "<";
      EXPECT_EQ(port.ReadThrough(into, c.stops, c.limit), c.last);
      EXPECT_EQ(into, "<" + c.into);
      EXPECT_NEAR(clock->Now(), c.endsAt, 1e-9);
      fresh->SetTimeout(1000);
      EXPECT_EQ(fresh->Read(static_cast<std::int32_t>(c.unread.size())), c.unread);
    }
  }
}

TEST_F(PortOnFakeLine, PurgeBuffersDropsBufferedAndWaitingInput) {
  line->Arrive(0.0, "abc");
  Open();
  ASSERT_EQ(port.InputCount(), 3);
  line->Arrive(0.0, "def");
  port.PurgeBuffers(15);
  EXPECT_EQ(line->discards, 1);
  EXPECT_EQ(port.InputCount(), 0);
  port.SetTimeout(10);
  EXPECT_EQ(port.ReadByte(), -1);
  line->Arrive(clock->Now(), "x");
  EXPECT_EQ(port.Read(1), "x");
}

// A caller reading in a loop on a dead line must wait the time-out, not spin through reads.
// A caller reading in a loop from a line that has gone gets the error every time, at once,
// never an empty read to try again; a read that needs more than the line held fails too.
TEST_F(PortOnFakeLine, AReadLoopOnALineThatHasGoneGetsTheErrorEveryTime) {
  line->Arrive(0.0, "ab");
  Open();
  line->alive = false;
  port.SetTimeout(200);
  EXPECT_EQ(testing::ErrorOf([&] { port.Read(5); }).Number(), errc::kDeviceGone);
  EXPECT_EQ(port.Read(2), "ab") << "what came stays to be read";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(testing::ErrorOf([&] { port.ReadByte(); }).Number(), errc::kDeviceGone);
  }
  EXPECT_DOUBLE_EQ(clock->Now(), 0.0);
  EXPECT_EQ(line->waitCalls, 1) << "the line is not asked again once it has said so";
}

// A device that has gone: what came before is still read, then every call fails at once with
// the error that names the port, the backend's reason as its detail; the port opened again on
// the device that is back works.
TEST_F(PortOnFakeLine, AGoneDeviceFailsEveryCallAtOnceOnceItsInputIsRead) {
  for (const testing::PortCall& call : testing::PortCalls()) {
    SCOPED_TRACE(call.name);
    auto fresh = FreshLine({{0.0, "ab"}});
    line->alive = false;
    line->writesFail = true;
    line->goneReason = "the line hung up (POLLHUP)";
    fresh->SetTimeout(200);
    EXPECT_EQ(fresh->Read(2), "ab");
    const automation::Error e = testing::ErrorOf([&] { call.call(*fresh); });
    EXPECT_EQ(e.Number(), errc::kDeviceGone);
    EXPECT_EQ(e.Description(),
              "The device on fake:line has gone: it was unplugged, switched off "
              "or closed at its other end. Close the port and open it again "
              "once it is back.");
    EXPECT_EQ(e.Detail(), "the line hung up (POLLHUP)");
    EXPECT_DOUBLE_EQ(clock->Now(), 0.0) << "no wait for a device that has gone";

    // Back: the port closed and opened again on a sound line.
    fresh->Close();
    line = std::make_shared<FakeLine>();
    line->clock = clock;
    line->Arrive(0.0, "z");
    ASSERT_EQ(fresh->Open("fake:line", ""), 1);
    EXPECT_EQ(fresh->ReadByte(), 'z');
  }
}

// Bytes still buffered when the device goes are read one at a time before the error comes.
TEST_F(PortOnFakeLine, AGoneDeviceStillGivesWhatWasBufferedFirst) {
  line->Arrive(0.0, "xyz");
  Open();
  EXPECT_EQ(port.InputCount(), 3);
  line->alive = false;
  line->goneReason = "reading failed with EIO (Input/output error)";
  EXPECT_EQ(port.ReadByte(), 'x');
  std::string into;
  EXPECT_EQ(port.ReadThrough(into, "z", 10), 'z');
  EXPECT_EQ(into, "yz");
  EXPECT_EQ(testing::ErrorOf([&] { port.ReadByte(); }).Number(), errc::kDeviceGone);
}

TEST_F(PortOnFakeLine, AClosedPortReadsNothingAndSendsNothing) {
  Open();
  line->Arrive(0.0, "abc");
  ASSERT_EQ(port.InputCount(), 3);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(line->backendDestroyed);
  EXPECT_EQ(port.InputCount(), 0);
  EXPECT_EQ(port.Read(3), "");
  EXPECT_EQ(port.ReadByte(), -1);
  EXPECT_EQ(port.WriteChars("abc", 3), 0);
  EXPECT_DOUBLE_EQ(clock->Now(), 0.0);
}

TEST_F(PortOnFakeLine, ReadOfNothingReturnsAtOnce) {
  Open();
  EXPECT_EQ(port.Read(0), "");
  EXPECT_EQ(port.Read(-3), "");
  EXPECT_DOUBLE_EQ(clock->Now(), 0.0);
}

// A device path may hold colons of its own; only "scheme:" at the very start picks a backend.
TEST(PortNames, ADevicePathWithColonsOpensTheDevice) {
  testing::PtyPair pty;
  auto folder =
      std::filesystem::temp_directory_path() / ("port-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "by-path");
  auto link = folder / "by-path" / "pci-0000:00:14.0-usb-0:1:1.0-port0";
  std::filesystem::create_symlink(pty.DeviceName(), link);
  Port port;
  EXPECT_EQ(port.Open(link.string(), ""), 1);
  port.Close();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brellix
