// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Storing a frame's calibration information record, on exact bytes: the text line of the newer
// firmware, and the memory editor of the older one.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "CalFiles.h"
#include "ConfigFixture.h"
#include "TransferFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

class StoreCalInfo : public ConfigFixture {
 protected:
  // The record of counts 1000 and 50, serial FT0042, units N and m.
  static CalInfoRecord Record(double countsPerForce = 1000, const std::string& force = "N") {
    return SoundRecord(countsPerForce, 50, "FT0042", force, "m");
  }

  // Monitoring off and ASCII records around the store, put back as they were afterwards.
  void ExpectAround(const std::function<void()>& store) {
    ExpectMonitoringQuery(false);
    ExpectPlain("SM0");
    ExpectPlain("CDA");
    store();
    ExpectPlain("CDA");
    ExpectPlain("SM0");
  }

  // The firmware generation, as a restart tells it: 1 for 6.0 or later.
  void Generation(std::int32_t supports16Bit) {
    ConfigInternals::SetSupports16Bit(*controller, supports16Bit);
    ConfigInternals::SetGenerationKnown(*controller);
  }

  std::vector<std::string> Labels() const { return LabelsShown(*ui); }

  // The memory editor of an older controller taking `record` at `address`, with line feeds on:
  // each byte's "/" and two digits echoed, the byte shown again, the next address. Returns what
  // the store writes from the "ED" line to the "Q" that leaves the editor. With fewer `bytes`
  // the editor answers those only.
  std::string ExpectEditorWrites(unsigned address, const CalInfoRecord& record,
                                 std::size_t bytes = CalInfoRecord::kSize) {
    const std::string line = "ED" + Hex(address, 0);
    port->On(line + CR, line + CRLF + ACK + CRLF + Hex(address, 4) + ": FF");
    std::string expected = line + CR;
    unsigned sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      const unsigned byte = i < 36 ? record.bytes[i] : sum % 256;
      sum += byte;
      const std::string h = Hex(byte, 2);
      port->On("/", "/");
      port->On(h.substr(0, 1), h.substr(0, 1));
      port->On(h.substr(1, 1), h.substr(1, 1));
      port->On(CR, CRLF + Hex(address + static_cast<unsigned>(i), 4) + ": " + h);
      port->On(CR, CRLF + Hex(address + static_cast<unsigned>(i) + 1, 4) + ": FF");
      expected += "/" + h + CR + CR;
    }
    if (bytes == CalInfoRecord::kSize) port->On("Q", "Q" + CRLF + ">");
    return expected + "Q";
  }
};

TEST_F(StoreCalInfo, NewerFirmwareSendsTheRecordAsOneLineAndSavesTheRunMemory) {
  const struct {
    double counts;
    std::string line;
  } cases[] = {
      {1000, "DX FC=1000,TC=50,FU=N,TU=N-m,DU=m"},
      {1000.5, "DX FC=1000.500,TC=50,FU=N,TU=N-m,DU=m"},
      {12.9996, "DX FC=13.000,TC=50,FU=N,TU=N-m,DU=m"},
  };
  for (const auto& c : cases) {
    Fresh();
    Generation(1);
    ConfigInternals::ActiveFrameCache(*controller).Set(0);
    ExpectAround([&] {
      ExpectPlain(c.line);
      ExpectPlain("RS");
    });
    ConfigInternals::StoreCalInfoRecord(*controller, 0, Record(c.counts));
    EXPECT_EQ(port->PendingTriggers(), 0u) << c.line;
    EXPECT_NE(port->Written().find(c.line + CR + "RS" + CR), std::string::npos) << c.line;
    // "RS" waits 0.6 s for its answer; the default time-out is put back afterwards.
    const auto& calls = port->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTimeout(600)"), calls.end());
    EXPECT_EQ(port->TimeoutMilliseconds(), 0);
  }
}

TEST_F(StoreCalInfo, NewerFirmwareStoresAnotherFramesRecordWithThatFrameSelected) {
  // The line names no frame: the controller stores it for the active frame. A record for frame 3
  // goes out while frame 3 is selected, and frame 1 is selected again before the run-time
  // memory, which keeps the selection, is saved.
  Generation(1);
  ConfigInternals::ActiveFrameCache(*controller).Set(1);
  ExpectAround([&] {
    ExpectPlain("TF3");
    ExpectPlain("DX FC=1000,TC=50,FU=N,TU=N-m,DU=m");
    ExpectPlain("TF1");
    ExpectPlain("RS");
  });
  ConfigInternals::StoreCalInfoRecord(*controller, 3, Record());
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_NE(port->Written().find("TF3" + CR + "DX FC=1000,TC=50,FU=N,TU=N-m,DU=m" + CR + "TF1" +
                                 CR + "RS" + CR),
            std::string::npos)
      << port->Written();
  EXPECT_EQ(controller->ActiveFrame(), 1);
}

TEST_F(StoreCalInfo, StoringTheActiveFramesRecordForgetsItsCachedInformation) {
  // The cached values were the frame's old ones; another frame's store keeps them.
  const struct {
    std::int16_t frame;
    bool stillKnown;
  } cases[] = {{1, false}, {3, true}};
  for (const auto& c : cases) {
    Fresh();
    Generation(1);
    ConfigInternals::ActiveFrameCache(*controller).Set(1);
    ConfigInternals::SetCalInfo(*controller, {});
    ExpectAround([&] {
      if (c.frame != 1) ExpectPlain("TF" + std::to_string(c.frame));
      ExpectPlain("DX FC=1000,TC=50,FU=N,TU=N-m,DU=m");
      if (c.frame != 1) ExpectPlain("TF1");
      ExpectPlain("RS");
    });
    ConfigInternals::StoreCalInfoRecord(*controller, c.frame, Record());
    EXPECT_EQ(ConfigInternals::CalInfoKnown(*controller), c.stillKnown) << c.frame;
  }
}

TEST_F(StoreCalInfo, AUnitTheLineCannotCarryIsRefusedBeforeAnythingIsSent) {
  Generation(1);
  for (const std::string& unit : {std::string("N,X"), std::string("N="), std::string("N\r")}) {
    auto e =
        ErrorOf([&] { ConfigInternals::StoreCalInfoRecord(*controller, 0, Record(1000, unit)); });
    EXPECT_EQ(e.Number(), errc::kCalFileNotAccepted);
    EXPECT_NE(e.Description().find("the force unit"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(port->Written(), "");
}

TEST_F(StoreCalInfo, OlderFirmwareWritesEveryByteThroughTheMemoryEditor) {
  Generation(0);
  ConfigInternals::SetCalInfoBaseAddress(*controller, 0xDCE8);
  CalInfoRecord record = Record();
  record.bytes[5] = 5;  // a byte of 5 goes out as "0" and "5"
  // Frame 2 is at 56552 + 2 x 37 = DD32.
  std::string expected;
  ExpectAround([&] {
    ExpectValue("CL", "Line feeds enabled");
    expected = ExpectEditorWrites(0xDD32, record);
  });
  ConfigInternals::StoreCalInfoRecord(*controller, 2, record);
  EXPECT_EQ(port->PendingTriggers(), 0u);
  const std::string written = port->Written();
  EXPECT_NE(written.find(expected), std::string::npos);
  EXPECT_NE(written.find("/05" + CR), std::string::npos);
  // The labels follow fixed thresholds, not the fields of the record exactly.
  const auto labels = Labels();
  ASSERT_EQ(labels.size(), 37u);
  EXPECT_EQ(labels[0], "Storing Counts Per Force");
  EXPECT_EQ(labels[8], "Storing Counts Per Torque");
  EXPECT_EQ(labels[16], "Storing Serial Number");
  EXPECT_EQ(labels[22], "Storing Force Units");
  EXPECT_EQ(labels[25], "Storing Torque Units");
  EXPECT_EQ(labels[28], "Storing Distance Units");
  EXPECT_EQ(labels[31], "Storing Checksum");
  EXPECT_EQ(labels[36], "Storing Checksum");
}

TEST_F(StoreCalInfo, AStoreTheHostStopsLeavesTheEditorAfterTheLastWholeByte) {
  Generation(0);
  ConfigInternals::SetCalInfoBaseAddress(*controller, 0xDCE8);
  std::string expected;
  ExpectAround([&] {
    ExpectValue("CL", "Line feeds enabled");
    expected = ExpectEditorWrites(0xDD32, Record(), 3);
  });
  ui->AtYield("Storing Counts Per Force", 3, [&] { controller->Interrupt(); });
  auto e = ErrorOf([&] { ConfigInternals::StoreCalInfoRecord(*controller, 2, Record()); });
  EXPECT_EQ(e.Number(), errc::kInterrupted);
  EXPECT_EQ(e.Detail(),
            "the store of the calibration information of tool frame 2 stopped "
            "after byte 3 of its 37 and left the memory editor: the information is "
            "incomplete, and every restart reports it missing until it is stored "
            "again");
  // Three bytes, each confirmed at the next address, then "Q" at once, then the settings back.
  const std::string written = port->Written();
  EXPECT_NE(written.find(expected + "CDA" + CR + "SM0" + CR), std::string::npos) << written;
  EXPECT_TRUE(written.ends_with("Q" + std::string("CDA") + CR + "SM0" + CR));
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_EQ(ui->Events().back().text, "close") << "the form is closed";
}

TEST_F(StoreCalInfo, TheChecksumIsTheSumOfTheFirst36BytesModulo256) {
  CalInfoRecord record;
  for (std::size_t i = 0; i < 36; ++i) record.bytes[i] = i < 8 ? 125 : 0;  // 1000 in all
  EXPECT_EQ(record.Sum(), 232);
}

TEST_F(StoreCalInfo, TheEditorIsGivenTimeBetweenKeystrokes) {
  // A record summing to 1000 ends with its checksum 232, E8. The editor gets 0.35 s after the
  // "ED" line, 0.11 s after each "/" and each digit, and once more after the first byte's CR.
  Generation(0);
  ConfigInternals::SetCalInfoBaseAddress(*controller, 0xDCE8);
  CalInfoRecord record;
  for (std::size_t i = 0; i < 8; ++i) record.bytes[i] = 125;
  record.bytes[CalInfoRecord::kChecksum] = 7;  // what the caller left there is not sent
  ExpectAround([&] {
    ExpectValue("CL", "Line feeds enabled");
    ExpectEditorWrites(0xDD32, record);
  });
  ConfigInternals::StoreCalInfoRecord(*controller, 2, record);
  EXPECT_NE(port->Written().find("/E8" + CR + CR + "Q"), std::string::npos);

  // The times at which the editor's keystrokes went out, from the "ED" line on.
  std::vector<std::pair<std::string, double>> keys;
  for (const auto& w : port->Writes()) {
    if (w.bytes.starts_with("ED") || !keys.empty()) keys.emplace_back(w.bytes, w.time);
  }
  ASSERT_GE(keys.size(), 11u);
  const struct {
    std::string key;
    double after;  // seconds after the keystroke before it
  } first[] = {{"/", 0.35}, {"7", 0.11}, {"D", 0.11}, {CR, 0.11}, {CR, 0.11},
               {"/", 0.0},  {"7", 0.11}, {"D", 0.11}, {CR, 0.11}, {CR, 0.0}};
  for (std::size_t i = 0; i < std::size(first); ++i) {
    EXPECT_EQ(keys[i + 1].first, first[i].key) << i;
    EXPECT_NEAR(keys[i + 1].second - keys[i].second, first[i].after, 1e-9) << i;
  }
}

TEST_F(StoreCalInfo, SetCalibrationInfoStoresTheValuesForTheActiveFrame) {
  // Newer firmware: one line for the frame the controller has active.
  Generation(1);
  ExpectValue("TF", "0) BASE, 0, 0, 0, 0, 0, 0, SN FT1234");
  ExpectAround([&] {
    ExpectPlain("DX FC=1000,TC=50,FU=N,TU=N-m,DU=m");
    ExpectPlain("RS");
  });
  controller->SetCalibrationInfo("N", "m", 1000, 50, "FT0042");
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_EQ(port->Written(), "TF\rSM\rSM0\rCDA\rDX FC=1000,TC=50,FU=N,TU=N-m,DU=m\rRS\rCDA\rSM0\r");

  // Older firmware: the record's bytes at the active frame's address, the torque unit field
  // holding the force unit.
  Fresh();
  Generation(0);
  ConfigInternals::SetCalInfoBaseAddress(*controller, 0xDCE8);
  std::string expected;
  ExpectValue("TF", "2) TOOL, 0, 0, 0, 0, 0, 0, SN FT1234");
  ExpectAround([&] {
    ExpectValue("CL", "Line feeds enabled");
    expected = ExpectEditorWrites(0xDD32, Record());
  });
  controller->SetCalibrationInfo("N", "m", 1000, 50, "FT0042");
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_NE(port->Written().find(expected), std::string::npos);
}

TEST_F(StoreCalInfo, SetCalibrationInfoRefusesWhatTheRecordCannotHoldBeforeAnythingIsSent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::string name;
    int generation;  // 1: the newer firmware
    std::string force, distance;
    double forceCounts, torqueCounts;
    std::string serial;
    std::uint32_t error;
    std::string said;  // in the detail
  } cases[] = {
      {"a force unit of four", 0, "kgfm", "m", 1000, 50, "FT1",
       automation::runtime::kSubscriptOutOfRange,
       "the force unit \"kgfm\" is longer than the 3 characters"},
      {"a distance unit of four", 1, "N", "inch", 1000, 50, "FT1",
       automation::runtime::kSubscriptOutOfRange, "the distance unit \"inch\""},
      {"a serial number of eight", 0, "N", "m", 1000, 50, "FT123456",
       automation::runtime::kSubscriptOutOfRange,
       "the serial number \"FT123456\" is longer than the 7"},
      {"counts that are no number", 0, "N", "m", nan, 50, "FT1", errc::kInvalidValue,
       "the counts per force unit must be a finite number"},
      {"infinite counts", 1, "N", "m", 1000, inf, "FT1", errc::kInvalidValue,
       "the counts per torque unit must be a finite number"},
      {"a comma in a unit on the newer generation", 1, "N,m", "m", 1000, 50, "FT1",
       errc::kInvalidValue, "the force unit holds a comma"},
      {"a carriage return in a unit", 1, "N", "m\r", 1000, 50, "FT1", errc::kInvalidValue,
       "the distance unit holds"},
  };
  for (const auto& c : cases) {
    Fresh();
    Generation(c.generation);
    auto e = ErrorOf([&] {
      controller->SetCalibrationInfo(c.force, c.distance, c.forceCounts, c.torqueCounts, c.serial);
    });
    EXPECT_EQ(e.Number(), c.error) << c.name;
    EXPECT_NE(e.Detail().find(c.said), std::string::npos) << c.name << ": " << e.Detail();
    EXPECT_EQ(port->Written(), "") << c.name;
  }
}

TEST_F(StoreCalInfo, WithoutARestartNothingIsStored) {
  // The generation decides where an older controller keeps the record; a guess would write
  // into memory that holds something else.
  CalFiles files;
  const std::string file = files.Write(TestCalFile{});
  const struct {
    std::string name;
    std::function<void()> store;
  } cases[] = {
      {"SetCalibrationInfo", [&] { controller->SetCalibrationInfo("N", "m", 1000, 50, "FT1"); }},
      {"SetCalvex", [&] { controller->SetCalvex(file); }},
      {"CreateToolTransform",
       [&] { controller->CreateToolTransform(3, "TOOL", 0, 0, 0, 0, 0, 0); }},
      {"DownloadMatrix", [&] { controller->DownloadMatrix(file); }},
  };
  for (const auto& c : cases) {
    auto e = ErrorOf(c.store);
    EXPECT_EQ(e.Number(), errc::kCalInfoNotStored) << c.name;
    EXPECT_NE(e.Description().find("without a restart"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(port->Written(), "");
}

TEST_F(StoreCalInfo, AFilesUnitsTheRecordCannotTakeAreNamedBeforeAnythingIsSent) {
  const struct {
    std::string force, torque, distance;
    std::uint32_t number;
    std::string detail;
  } cases[] = {
      // A file without units lacks values, as one cut short does: the description names them.
      {"", "", "", errc::kCalFileNotAccepted, ""},
      {"N", "Nm", "m", automation::runtime::kInvalidArgument,
       "the calibration file's torque unit \"Nm\" is no force unit and distance unit joined by "
       "\"-\" (as N-m)"},
      {"kgfx", "kgfx-m", "m", automation::runtime::kSubscriptOutOfRange,
       "the calibration file's force unit \"kgfx\" is longer than the 3 characters the "
       "controller keeps"},
      {"N", "kilonewton-m", "m", automation::runtime::kSubscriptOutOfRange,
       "the force part of the calibration file's torque unit \"kilonewton\" is longer than the 7 "
       "characters the controller keeps"},
  };
  CalFiles files;
  Generation(0);
  for (const auto& c : cases) {
    TestCalFile values;
    values.forceUnits = c.force;
    values.torqueUnits = c.torque;
    values.distanceUnits = c.distance;
    auto e = ErrorOf([&] { controller->SetCalvex(files.Write(values)); });
    EXPECT_EQ(e.Number(), c.number) << c.torque;
    EXPECT_EQ(e.Detail(), c.detail);
    if (c.number == errc::kCalFileNotAccepted) {
      EXPECT_TRUE(
          e.Description().ends_with(" is incomplete: it lacks the force unit, the torque "
                                    "unit"))
          << e.Description();
    }
  }
  EXPECT_EQ(port->Written(), "");
}

TEST_F(StoreCalInfo, SetCalvexStoresTheInformationOfACalibrationFile) {
  CalFiles files;
  TestCalFile values;
  values.countsPerForce = 40.5;
  values.forceUnits = "lbf";
  values.torqueUnits = "lbf-in";
  values.distanceUnits = "in";
  const std::string file = files.Write(values);
  Generation(1);
  ExpectValue("TF", "0) BASE, 0, 0, 0, 0, 0, 0, SN FT1234");
  ExpectAround([&] {
    ExpectPlain("DX FC=40.500,TC=1000,FU=lbf,TU=lbf-in,DU=in");
    ExpectPlain("RS");
  });
  controller->SetCalvex(file);
  EXPECT_EQ(port->PendingTriggers(), 0u);

  // A file that is missing or that the record cannot hold: nothing is sent.
  values.torqueUnits = "lbf.in";
  const struct {
    std::string file;
    std::uint32_t error;
  } refused[] = {
      {files.Write(values, "no-dash.dat"), automation::runtime::kInvalidArgument},
      {::testing::TempDir() + "no-such-calibration.dat", automation::runtime::kFileNotFound},
  };
  for (const auto& r : refused) {
    Fresh();
    Generation(1);
    EXPECT_EQ(ErrorOf([&] { controller->SetCalvex(r.file); }).Number(), r.error) << r.file;
    EXPECT_EQ(port->Written(), "") << r.file;
  }
}

TEST_F(StoreCalInfo, AMemoryEditorThatStopsAnsweringEndsTheStoreWithAnError) {
  // Silent from the start, after five bytes, once every byte was written, and an editor that
  // keeps sending something else. The error says how far the store came; the form is closed.
  const struct {
    std::size_t answered;  // bytes the editor takes before it falls silent
    bool floods;           // it then keeps sending "x" instead
    std::string what;
  } cases[] = {
      {0, false,
       "stopped answering instead of the '/' it sends while byte 0 of the 37 of tool frame 2 was "
       "written"},
      {5, false,
       "stopped answering instead of the '/' it sends while byte 5 of the 37 of tool frame 2 was "
       "written"},
      {37, false,
       "stopped answering instead of the '>' it sends when it was left after the 37 bytes of "
       "tool frame 2 were written"},
      {2, true,
       "kept sending other output instead of the '/' it sends while byte 2 of the 37 of tool "
       "frame 2 was written"},
  };
  for (const auto& c : cases) {
    Fresh();
    Generation(0);
    ConfigInternals::SetCalInfoBaseAddress(*controller, 0xDCE8);
    ExpectMonitoringQuery(false);
    ExpectPlain("SM0");
    ExpectPlain("CDA");
    ExpectValue("CL", "Line feeds disabled");
    port->On("EDDD32" + CR, "EDDD32" + CR + ACK + CR + "DD32: FF");
    for (std::size_t i = 0; i < c.answered; ++i) {
      const std::string address = Hex(0xDD32 + static_cast<unsigned>(i), 4);
      port->On("/", "/");
      port->On("0", "0");
      port->On("0", "0");
      port->On(CR, CR + address + ": 00");
      port->On(CR, CR + Hex(0xDD33 + static_cast<unsigned>(i), 4) + ": FF");
    }
    if (c.floods) port->FloodOn("/", "", "x");
    const CalInfoRecord zeros;  // every byte, the checksum too, goes out as "00"
    auto e = ErrorOf([&] { ConfigInternals::StoreCalInfoRecord(*controller, 2, zeros); });
    EXPECT_EQ(e.Number(), errc::kCalInfoNotStored);
    EXPECT_EQ(e.Description(),
              "The calibration information could not be stored: the controller's memory editor " +
                  c.what + "; store the information again");
    EXPECT_EQ(ui->Events().back().text, "close") << "the form is closed";
    // Inside the editor the controller would take the next command line as bytes to edit: the
    // store leaves it ("Q") before it fails, except after the last byte, where it has left.
    const std::string written = port->Written();
    EXPECT_EQ(written.back(), 'Q') << c.answered;
    EXPECT_EQ(std::count(written.begin(), written.end(), 'Q'), 1) << c.answered;
  }
}

}  // namespace
}  // namespace brellix::testing
