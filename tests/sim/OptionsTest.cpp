// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "sim/SimOptions.h"

namespace brellix::sim {
namespace {

// Parses option texts and checks the fields of the SimOptions they give, without running a
// controller. Accepted texts are paired with predicates on the result, refused ones must throw
// std::invalid_argument, and the option table must have distinct names and filled help texts.
// HasFault looks for an exact match anywhere in the fault list, so the order of entries there does
// not matter.
TEST(SimOptionsTest, DefaultsWithoutText) {
  SimOptions o = ParseSimOptions("");
  EXPECT_EQ(o.firmware, "6.01");
  EXPECT_FALSE(o.loaded);
  EXPECT_TRUE(o.lineFeeds);
  EXPECT_EQ(o.unlock, "KVM3158926");
  EXPECT_DOUBLE_EQ(o.FirmwareNumber(), 6.01);
}

// The lasting faults the options gave, as kind, phase and byte.
bool HasFault(const SimOptions& o, FaultKind kind, FaultPhase phase, std::uint64_t at,
              std::string_view after = "") {
  // All four fields must match, so a call that leaves out after also demands that the fault's own
  // after is empty.
  return std::any_of(o.faults.begin(), o.faults.end(), [&](const LineFault& f) {
    return f.kind == kind && f.phase == phase && f.at == at && f.after == after;
  });
}

struct OptionCase {
  const char* text;
  std::function<bool(const SimOptions&)> holds;
};

// Each text is parsed into an object of its own, so no case sees the settings of another. A comma
// separates options except inside double quotes: the startup text keeps its commas and loses its
// quotes. Giving monitor twice adds a second entry after the first.
TEST(SimOptionsTest, EveryOptionOfTheTextForm) {
  const OptionCase cases[] = {
      {"firmware=5.20",
       [](const SimOptions& o) { return o.firmware == "5.20" && o.FirmwareNumber() == 5.2; }},
      {"loaded", [](const SimOptions& o) { return o.loaded; }},
      {"loaded=0", [](const SimOptions& o) { return !o.loaded; }},
      {"nvram-corrupt", [](const SimOptions& o) { return o.nvramCorrupt; }},
      {"microcode-corrupt", [](const SimOptions& o) { return o.microcodeCorrupt; }},
      {"startup=\"CDB;TC1, T, 0, 0, 0, 0, 0, 0\"",
       [](const SimOptions& o) { return o.startup == "CDB;TC1, T, 0, 0, 0, 0, 0, 0"; }},
      {"monitor=fz>400,monitor=TX<-5",
       [](const SimOptions& o) { return o.monitor.size() == 2 && o.monitor[1] == "TX<-5"; }},
      {"monitoring", [](const SimOptions& o) { return o.monitoring; }},
      {"load=1:2:3:0.5:-0.5:0",
       [](const SimOptions& o) { return o.load[2] == 3.0 && o.load[4] == -0.5; }},
      {"vary=2.5,noise=3,seed=7",
       [](const SimOptions& o) { return o.vary == 2.5 && o.noise == 3.0 && o.seed == 7; }},
      {"lf=0", [](const SimOptions& o) { return !o.lineFeeds; }},
      {"unlock=abc", [](const SimOptions& o) { return o.unlock == "abc"; }},
      {"silence=QP",
       [](const SimOptions& o) {
         return HasFault(o, FaultKind::kSilence, FaultPhase::kLineStarting, 0, "QP");
       }},
      {"off",
       [](const SimOptions& o) { return HasFault(o, FaultKind::kSilence, FaultPhase::kLine, 0); }},
      {"drop-byte=5,drop-byte=9,change-byte=3,bad-checksum=2",
       [](const SimOptions& o) {
         // The text counts bytes from 1 and the fault holds them from 0: drop-byte=5 becomes at 4,
         // change-byte=3 becomes 2. The checksum number stays as written.
         return o.faults.size() == 3 && HasFault(o, FaultKind::kDropByte, FaultPhase::kLine, 4) &&
                HasFault(o, FaultKind::kDropByte, FaultPhase::kLine, 8) &&
                HasFault(o, FaultKind::kChangeByte, FaultPhase::kLine, 2) &&
                o.badChecksums == std::vector<std::uint64_t>{2};
       }},
      {"bad-echo=0500,bad-echo=0b0f,bad-readback=0400",
       [](const SimOptions& o) {
         // Hex text is kept in upper case, so 0b0f is found as 0B0F.
         return o.badEchoes == std::vector<std::string>{"0500", "0B0F"} &&
                o.badReadbacks == std::vector<std::string>{"0400"};
       }},
      {"FIRMWARE=5.00", [](const SimOptions& o) { return o.firmware == "5.00"; }},
      {"download-wrong-byte=2,download-nak-byte=7,download-silent-byte=30",
       [](const SimOptions& o) {
         // Unlike drop-byte, these download positions are stored unchanged: 2 stays 2.
         return o.faults.size() == 3 &&
                HasFault(o, FaultKind::kWrongByte, FaultPhase::kDownload, 2) &&
                HasFault(o, FaultKind::kNakForAck, FaultPhase::kDownload, 7) &&
                HasFault(o, FaultKind::kSilence, FaultPhase::kDownload, 30);
       }},
      {"fault-at=12,fault=nak,fault-after=^T,fault-occurrence=3",
       [](const SimOptions& o) {
         // The single fault is optional, so its presence is tested before it is dereferenced. The
         // text ^T stays two characters here, and fault-at=12 is not lowered by one.
         return o.fault && o.fault->kind == FaultKind::kNakForAck && o.fault->after == "^T" &&
                o.fault->occurrence == 3 && o.fault->at == 12;
       }},
      {"fault=wrong-byte,fault-in=download,fault-at=3",
       [](const SimOptions& o) {
         return o.fault && o.fault->kind == FaultKind::kWrongByte &&
                o.fault->phase == FaultPhase::kDownload && o.fault->at == 3;
       }},
      {"fault=GONE",
       [](const SimOptions& o) {
         // A fault with nothing else given has an empty after, occurrence 1 and byte 0.
         return o.fault && o.fault->kind == FaultKind::kGone && o.fault->after.empty() &&
                o.fault->occurrence == 1 && o.fault->at == 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(c.holds(ParseSimOptions(c.text)));
  }
}

TEST(SimOptionsTest, RefusesWhatItDoesNotKnow) {
  // Besides unknown names and malformed values, the list holds wrong combinations: fault-at and
  // fault-in need a fault, wrong-byte needs the download phase, and flood and fault-after are
  // refused in it. The load takes six numbers, so three and seven both fail.
  const char* bad[] = {"frobnicate",
                       "firmware",
                       "firmware=abc",
                       "load=1:2:3",
                       "load=1:2:3:4:5:6:7",
                       "monitor=fq>3",
                       "monitor=fx=3",
                       "lf=maybe",
                       "seed=-1",
                       "startup=\"open",
                       "drop-byte=x",
                       "silence=",
                       "bad-echo=500",
                       "bad-readback",
                       "fault=static",
                       "fault-at=3",
                       "fault=nak,fault-occurrence=0",
                       "fault=gone,fault-after=",
                       "fault=wrong-byte",
                       "fault=flood,fault-in=download",
                       "fault=nak,fault-in=download,fault-after=DT",
                       "fault=nak,fault-in=air",
                       "fault-in=download"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseSimOptions(text), std::invalid_argument);
  }
}

TEST(SimOptionsTest, TableListsEveryOptionOnce) {
  const auto& table = SimOptionTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].name, table[j].name);
    EXPECT_FALSE(table[i].help.empty());
  }
  // A lower bound lets the table grow, and keeps an empty one from passing just because the loops
  // had nothing to check.
  EXPECT_GE(table.size(), 18u);
}

}  // namespace
}  // namespace brellix::sim
