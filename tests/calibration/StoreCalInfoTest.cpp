// Storing a frame's calibration information record, on exact bytes: the text line of the newer
// firmware, and the memory editor of the older one.
#include <gtest/gtest.h>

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

  std::vector<std::string> Labels() const { return LabelsShown(*ui); }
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
    ConfigInternals::SetSupports16Bit(*controller, 1);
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

TEST_F(StoreCalInfo, AUnitTheLineCannotCarryIsRefusedBeforeAnythingIsSent) {
  ConfigInternals::SetSupports16Bit(*controller, 1);
  for (const std::string& unit : {std::string("N,X"), std::string("N="), std::string("N\r")}) {
    auto e =
        ErrorOf([&] { ConfigInternals::StoreCalInfoRecord(*controller, 0, Record(1000, unit)); });
    EXPECT_EQ(e.Number(), errc::kCalFileNotAccepted);
    EXPECT_NE(e.Description().find("the force unit"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(port->Written(), "");
}

TEST_F(StoreCalInfo, OlderFirmwareWritesEveryByteThroughTheMemoryEditor) {
  ConfigInternals::SetSupports16Bit(*controller, 0);
  ConfigInternals::SetCalInfoBaseAddress(*controller, 0xDCE8);
  CalInfoRecord record = Record();
  record.bytes[5] = 5;  // a byte of 5 goes out as "0" and "5"
  // Frame 2 is at 56552 + 2 x 37 = DD32.
  const unsigned address = 0xDD32;
  std::string expected = "EDDD32" + CR;
  ExpectAround([&] {
    ExpectValue("CL", "Line feeds enabled");
    port->On("EDDD32" + CR, "EDDD32" + CRLF + ACK + CRLF + "DD32: FF");
    unsigned sum = 0;
    for (std::size_t i = 0; i < CalInfoRecord::kSize; ++i) {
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
    port->On("Q", "Q" + CRLF + ">");
    expected += "Q";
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

TEST_F(StoreCalInfo, TheChecksumIsTheSumOfTheFirst36BytesModulo256) {
  CalInfoRecord record;
  for (std::size_t i = 0; i < 36; ++i) record.bytes[i] = i < 8 ? 125 : 0;  // 1000 in all
  EXPECT_EQ(record.Sum(), 232);
}

TEST_F(StoreCalInfo, ASilentMemoryEditorEndsTheStoreWithAnError) {
  ConfigInternals::SetSupports16Bit(*controller, 0);
  ExpectMonitoringQuery(false);
  ExpectPlain("SM0");
  ExpectPlain("CDA");
  ExpectValue("CL", "Line feeds disabled");
  auto e = ErrorOf([&] { ConfigInternals::StoreCalInfoRecord(*controller, 0, Record()); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "Controller is off or not responding.");
  EXPECT_EQ(ui->Events().back().text, "close") << "the form is closed";
}

}  // namespace
}  // namespace brellix::testing
