// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedPort.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/TracingPort.h"
#include "brellix/UnlockCode.h"
#include "brellix/VirtualClock.h"
#include "brellix/WireBytes.h"

namespace brellix {
namespace {

struct Entry {
  std::string kind;  // "->", "<-" or "--"
  double time;
  std::string bytes;
  // Times are compared exactly, which works because the clock is virtual and values such as 100.25
  // have an exact binary form.
  bool operator==(const Entry&) const = default;
};

// Lets GoogleTest print readable entries when two lists differ.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << e.kind << " " << e.time << " '" << e.bytes << "'";
}

class RecordingSink : public TraceSink {
 public:
  // The view is copied into a string, since the bytes behind it need not outlive the call.
  void Traffic(TraceDirection direction, double time, std::string_view bytes) override {
    entries.push_back({direction == TraceDirection::kSent ? "->" : "<-", time, std::string(bytes)});
  }
  void Event(double time, std::string_view text) override {
    entries.push_back({"--", time, std::string(text)});
  }
  // Everything one way, run together.
  std::string All(const std::string& kind) const {
    std::string out;
    // Joining the pieces keeps the checks independent of how the masking splits the traffic into
    // entries.
    for (const auto& e : entries) {
      if (e.kind == kind) out += e.bytes;
    }
    return out;
  }
  std::vector<Entry> entries;
};

class TracingPortTest : public ::testing::Test {
 protected:
  TracingPortTest() {
    auto inner = std::make_unique<testing::ScriptedPort>(clock);
    // The raw pointer is taken before the move, because the tracing port then owns the scripted
    // one. It dangles as soon as a test resets port.
    scripted = inner.get();
    port = std::make_unique<TracingPort>(std::move(inner), sink, clock);
  }
  // The unlock code is shared by the whole process, so it is put back here even when a check has
  // failed; otherwise later tests would mask the wrong text.
  ~TracingPortTest() override { SetUnlockCode("KVM3158926"); }

  // Reads what is waiting one character at a time, as the command transaction does.
  std::string ReadByCharacter() {
    std::string got;
    for (;;) {
      std::string c = port->Read(1);
      // An empty read means that nothing more is waiting, and it ends the loop.
      if (c.empty()) return got;
      got += c;
    }
  }

  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(100.0);
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  testing::ScriptedPort* scripted = nullptr;
  std::unique_ptr<TracingPort> port;
};

// A line taken in one go is traffic like any other, the unlock code in it masked.
TEST_F(TracingPortTest, ReportsWhatReadThroughTookAndMasksTheUnlockCode) {
  scripted->Reply("ab KVM3158926\r\ncd");
  std::string line = "x";
  // The line is appended to the caller's "x", but the trace shows just what this call added.
  // Reading stops after the newline, so "cd" stays for the next read.
  EXPECT_EQ(port->ReadThrough(line, "\n", 100), '\n');
  EXPECT_EQ(line, "xab KVM3158926\r\n");
  EXPECT_EQ(sink->All("<-"), "ab **********\r\n");
  EXPECT_EQ(port->Read(2), "cd");
}

// What a read took before its line failed (a device that has gone) is traffic too.
TEST_F(TracingPortTest, ReportsWhatReadThroughTookBeforeTheLineFailed) {
  class FailsHalfway : public testing::ScriptedPort {
   public:
    using ScriptedPort::ScriptedPort;
    std::int32_t ReadThrough(std::string& into, std::string_view, std::size_t) override {
      // The bytes are added before the throw, so the wrapper has to report what the string gained
      // and still let the error through to the caller.
      into += "ab";
      throw automation::Error(errc::kDeviceGone, "gone");
    }
  };
  TracingPort traced(std::make_unique<FailsHalfway>(clock), sink, clock);
  std::string line = "x";
  EXPECT_THROW(traced.ReadThrough(line, "\n", 100), automation::Error);
  EXPECT_EQ(sink->All("<-"), "ab");
}

TEST_F(TracingPortTest, ReportsEveryWriteAndEveryNonEmptyReadWithTheClockTime) {
  EXPECT_EQ(port->Open("sim:", "9600,n,8,1"), 1);
  port->WriteString("SB\r");
  clock->Advance(0.25);
  scripted->Reply("SB\r\x06\r\n>");
  EXPECT_EQ(port->Read(3), "SB\r");
  EXPECT_EQ(port->ReadByte(), 6);
  port->WriteByte(20);
  // The length argument counts, not the end of the text: three characters go out and "junk" stays
  // behind.
  EXPECT_EQ(port->WriteChars("QR\rjunk", 3), 1);
  EXPECT_EQ(port->Read(3), "\r\n>");
  // Waiting in vain moves the virtual clock on. The close entry below is therefore expected at
  // clock->Now() and not at 100.25.
  double silentFrom = clock->Now();
  EXPECT_EQ(port->Read(5), "");  // silence is not traffic
  EXPECT_EQ(port->ReadByte(), -1);
  EXPECT_GT(clock->Now(), silentFrom);
  port->Close();

  std::vector<Entry> expected = {
      {"--", 100.0, "open sim: 9600,n,8,1 -> opened"},
      {"->", 100.0, "SB\r"},
      {"<-", 100.25, "SB\r"},
      {"<-", 100.25, "\x06"},
      {"->", 100.25, std::string(1, wire::kCtrlT)},
      {"->", 100.25, "QR\r"},
      {"<-", 100.25, "\r\n>"},
      {"--", clock->Now(), "close"},
  };
  EXPECT_EQ(sink->entries, expected);
  // The inner port saw the same operations.
  EXPECT_EQ(scripted->Written(), std::string("SB\r") + wire::kCtrlT + "QR\r");
}

TEST_F(TracingPortTest, EveryByteValuePassesUnchanged) {
  std::string all;
  // The zero byte is among them, so lengths and not terminators have to mark the end. In this
  // order the 'K' is followed by 'L', which rules out the code, so nothing is still held back at
  // the end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  port->WriteString(all);
  scripted->Reply(all);
  EXPECT_EQ(port->Read(256), all);
  EXPECT_EQ(sink->All("->"), all);
  EXPECT_EQ(sink->All("<-"), all);
}

TEST_F(TracingPortTest, ReportsAFailedOpenAndThePurge) {
  scripted->SetOpenResult(0);
  EXPECT_EQ(port->Open("/dev/none", ""), 0);
  port->PurgeBuffers(15);
  // The size is asserted first because the lines below index into the entries. With empty settings
  // the text has no gap before the arrow.
  ASSERT_EQ(sink->entries.size(), 2u);
  EXPECT_EQ(sink->entries[0].bytes, "open /dev/none -> failed");
  EXPECT_EQ(sink->entries[1].bytes, "purge");
}

struct MaskCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string code;      // the unlock code in force
  std::string received;  // what the controller sends, read one character at a time
  std::string shown;     // what the trace shows of it
};

// GoogleTest finds this by its name and shows the case's name instead of dumping the struct's
// bytes.
void PrintTo(const MaskCase& c, std::ostream* out) {
  *out << c.name;
}

class UnlockMaskTest : public TracingPortTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(UnlockMaskTest, NeverShowsTheCodeInTheReceivedBytes) {
  const MaskCase& c = GetParam();
  // Set before any traffic, so the whole reply is matched against this case's code.
  SetUnlockCode(c.code);
  scripted->Reply(c.received);
  EXPECT_EQ(ReadByCharacter(), c.received);  // the caller still gets every byte
  port->Close();                             // hands over what was held back
  EXPECT_EQ(sink->All("<-"), c.shown);
}

// One asterisk stands for one character, so the code twice in a row gives twenty. In
// "OverlappingStart" the second 'K' shows that the first one began nothing: the first is released
// as it is and the match starts again at the second. In "BeginningAtTheEnd" the final "KVM" is
// held until the close releases it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockMaskTest,
    ::testing::Values(
        MaskCase{"EchoOfTheCode", "KVM3158926", "KVM3158926\r\n\x06\r\n>",
                 "**********\r\n\x06\r\n>"},
        MaskCase{"LowerCaseForm", "KVM3158926", "kvm3158926\r\x06\r>", "**********\r\x06\r>"},
        MaskCase{"TwiceInARow", "KVM3158926", "KVM3158926KVM3158926", "********************"},
        MaskCase{"BeginningThatGoesElsewhere", "KVM3158926", "KVM31>KVM3158926",
                 "KVM31>**********"},
        MaskCase{"OverlappingStart", "KVM3158926", "KKVM3158926", "K**********"},
        MaskCase{"BeginningAtTheEnd", "KVM3158926", "OK KVM", "OK KVM"},
        MaskCase{"AnotherCode", "ABCDEFGHIJ", "ABCDEFGHIJ KVM3158926", "********** KVM3158926"}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST_F(TracingPortTest, MasksTheCodeInWhatIsSent) {
  port->WriteString("KVM3158926\r");
  port->WriteString("kvm3158926\r");
  // The match has to carry on from one call to the next, as no single write here holds the code.
  for (char c : std::string("KVM3158926")) port->WriteByte(c);  // byte by byte, too
  port->WriteString("\r");
  EXPECT_EQ(sink->All("->"), "**********\r**********\r**********\r");
}

TEST_F(TracingPortTest, HeldBackBytesAppearAtThePurgeAndAtTheEnd) {
  scripted->Reply("xKV");
  EXPECT_EQ(port->Read(3), "xKV");
  EXPECT_EQ(sink->All("<-"), "x");  // "KV" may be the start of the code
  port->PurgeBuffers(15);
  EXPECT_EQ(sink->All("<-"), "xKV");

  port->WriteString("K");
  // The destructor hands over the held "K". The sink is shared, so it is still there to be read.
  port.reset();
  EXPECT_EQ(sink->All("->"), "K");
}

TEST_F(TracingPortTest, AControllerOverItIsTracedAndWorksAsBefore) {
  port.reset();
  auto inner = std::make_unique<testing::ScriptedPort>(clock);
  auto* p = inner.get();
  Controller c(std::make_unique<TracingPort>(std::move(inner), sink, clock), clock, nullptr);
  // Without a reset on opening, the bias command is the only traffic in the trace.
  c.ResetOnOpen(false);
  c.OpenPort("test");
  p->On("SB\r", "SB\r\n\x06\r\n>");
  c.Bias();
  EXPECT_EQ(sink->All("->"), "SB\r");
  EXPECT_EQ(sink->All("<-"), "SB\r\n\x06\r\n>");
}

}  // namespace
}  // namespace brellix
