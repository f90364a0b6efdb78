// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The verification on exact bytes: the dumps it asks for, in order, and how it reads them.
#include <gtest/gtest.h>

#include <cstdio>

#include "CalFiles.h"
#include "TransferFixture.h"
#include "calibration/TransferProcedures.h"

namespace brellix::testing {
namespace {

using calibration::CalFileSnapshot;

// Pads on the left to `width` and never cuts, so Right(0, 7) is six spaces and a 0, while a longer
// number simply widens its column.
std::string Right(long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  return buffer;
}

// Plays both sides of a verification from one snapshot: the dump builders write what a controller
// holding `cal` would print, Exchanges puts them behind their commands, and Run hands the same
// `cal` to the transfer. A test makes a mismatch by changing one side only.
class VerifyBytes : public TransferFixture {
 protected:
  VerifyBytes() {
    cal = calibration::LoadCalFileSnapshot(files.Write(TestCalFile{}));
    // Fills `intMatrix`, which QcDump prints. It is not kept in step with `matrix`, so a test that
    // edits `matrix` or `matrixScale` has to call this again.
    calibration::ComputeIntegerMatrix(cal);
    transfer.generation = {.firmware = link::Generation::Firmware::Newer};
  }

  // The dumps of a controller that holds `c`, in the layouts the verification reads.
  static std::string DsDump(const CalFileSnapshot& c) {
    // Only the scale, the temperatures and the slopes follow `c`. The counts and rated loads below
    // are fixed text that agrees with a default TestCalFile, so changing those defaults means
    // changing this text too.
    std::string d = "Fscalar = " + std::to_string(c.matrixScale) +
                    "  Tscalar = " + std::to_string(c.matrixScale) + CRLF;
    d += "Fcounts = 40  Tcounts = 1000" + CRLF + "Frated = 580  Trated = 20" + CRLF;
    d += "Btemp = " + std::to_string(c.thermistor) + "  Gtemp = " + std::to_string(c.thermistor);
    d += CRLF + "Axis   Bias  Slope   Gain  Slope";
    for (int i = 0; i < 6; ++i) {
      // The bias and gain columns are always 0 here; the two slope columns give the 12 axis values
      // that the matching test counts.
      d += CRLF + "  " + std::to_string(i) + Right(0, 7) + Right(c.biasSlope[i], 7) + Right(0, 7) +
           Right(c.gainSlope, 7);
    }
    return d;
  }
  static std::string DdDump(const CalFileSnapshot& c) {
    std::string d;
    for (int i = 0; i < 8; ++i) {
      if (i > 0) d += CRLF;
      // The dump holds an offset reading, not the vector itself: an entry of 100 prints as 32768 -
      // 1600 = 31168, and an entry of 0 as 32768.
      d += std::to_string(i) + ": " + std::to_string(32768 - 16 * c.unbiasedVector[i]);
    }
    return d;
  }
  static std::string QcDump(const CalFileSnapshot& c) {
    const char* labels[] = {"Fx, Fy:", "Fz, Tx:", "Ty, Tz:"};
    std::string d;
    for (int line = 0; line < 3; ++line) {
      if (line > 0) d += CRLF;
      d += labels[line];
      for (int half = 0; half < 2; ++half) {
        for (int col = 0; col < 8; ++col) {
          char hex[8];
          // The step through std::uint16_t keeps a negative entry at four digits: -1 prints as
          // FFFF. Widened directly to unsigned it would give eight digits, more than `hex` can
          // hold.
          std::snprintf(
              hex, sizeof hex, " %04X",
              static_cast<unsigned>(static_cast<std::uint16_t>(c.intMatrix[2 * line + half][col])));
          d += hex;
        }
      }
    }
    return d;
  }

  // Matching fills these by position, so the order of the fields matters; it is also the order in
  // which the verification asks for the dumps.
  struct Dumps {
    std::string ds, dg, dd, tf, qc;
  };
  // Reads `cal` at the time of the call, so later edits of the snapshot do not reach dumps already
  // built.
  Dumps Matching() const {
    return {DsDump(cal), "Number = 6" + CRLF + "Output = calibrated", DdDump(cal),
            "0) BASE, 0, 0, 0, 0, 0, 0, SN FT4321", QcDump(cal)};
  }

  // The exchanges of a verification up to the dump `last` ("qc": all of them).
  static std::vector<Exchange> Exchanges(const Dumps& d, const std::string& last = "qc") {
    std::vector<Exchange> out = {{"kvm3158926" + CR, Plain("kvm3158926")}};
    // Holds pointers into `d`, which is enough because the texts are copied into `out` before the
    // return.
    const std::pair<const char*, const std::string*> dumps[] = {
        {"DS", &d.ds}, {"dg", &d.dg}, {"dd", &d.dd}, {"tf", &d.tf}, {"qc", &d.qc}};
    for (const auto& [command, text] : dumps) {
      // The dump follows its command a moment later, as a controller's does.
      out.push_back({command + CR, Value(command, *text), 0.01});
      // Tested after the push, so the exchange of `last` is included. The comparison is
      // case-sensitive: "DS" is the one command in capitals, and a name that matches none yields
      // every exchange.
      if (command == last) break;
    }
    return out;
  }

  // Takes over `cal` only now, so a test may still change it after the fixture is built.
  bool Run() {
    transfer.calFile = cal;
    return calibration::VerifyDownload(transfer, *view);
  }

  CalFiles files;
  // What the host expects the controller to hold.
  CalFileSnapshot cal;
};

TEST_F(VerifyBytes, AMatchingControllerPassesEveryCheck) {
  const auto exchanges = Exchanges(Matching());
  Script(exchanges);
  const double before = clock->Now();
  EXPECT_TRUE(Run());
  EXPECT_EQ(port.Written(), Sent(exchanges));
  // No scripted reply is left over, so each dump was really asked for.
  EXPECT_EQ(port.PendingTriggers(), 0u);
  EXPECT_TRUE(ui.Boxes().empty());
  // 8 + 12 values of "DS", the gauges, 6 biases, the serial number and 48 entries.
  EXPECT_EQ(view->Value(), 76.0f);
  EXPECT_EQ(transfer.transferLog, Value("qc", Matching().qc)) << "the last dump stays in the log";
  // Each dump waits for the line to settle: two readings 0.3 s apart at least.
  const auto& writes = port.Writes();
  // Starts at 2 because write 0 is the unlock line and write 1 the first dump command; the gaps
  // checked lie between one dump command and the next. The 1e-9 absorbs rounding in the clock's
  // sums.
  for (std::size_t i = 2; i < writes.size(); ++i) {
    EXPECT_GE(writes[i].time - writes[i - 1].time, 0.6 - 1e-9) << i;
  }
  // Five dumps at 0.6 s or more each.
  EXPECT_GE(clock->Now() - before, 3.0);
}

TEST_F(VerifyBytes, TheIntegerEntriesAreComparedAsFourHexDigits) {
  // Multiplied by the scale again, these two become the whole numbers -1 and 26, which print as
  // FFFF and 001A.
  cal.matrix[3][4] = -1.0 / cal.matrixScale;
  cal.matrix[3][5] = 26.0 / cal.matrixScale;
  calibration::ComputeIntegerMatrix(cal);
  ASSERT_EQ(cal.intMatrix[3][4], -1);
  const std::string qc = QcDump(cal);
  // Confirms that the dump really contains the negative entry and one with leading zeros, side by
  // side in row 3, before the verification is judged on them.
  ASSERT_NE(qc.find(" FFFF 001A "), std::string::npos) << qc;
  Dumps d = Matching();
  d.qc = qc;
  Script(Exchanges(d));
  EXPECT_TRUE(Run());
}

TEST_F(VerifyBytes, TheMessagesOfTheFailedChecks) {
  struct Case {
    std::string name;
    // Edits the controller's dumps, the host's snapshot and the generation independently of one
    // another.
    std::function<void(Dumps&, CalFileSnapshot&, calibration::Generation&)> change;
    std::string last;  // the last dump read
    // Empty when the verification should pass without showing a box.
    std::string message;
  };
  const Case cases[] = {
      {"counts below 1 are expected as 1",
       [](Dumps& d, CalFileSnapshot& c, calibration::Generation&) {
         c.countsPerForce = 0.4;
         d.ds.replace(d.ds.find("Fcounts = 40"), 12, "Fcounts = 1");
       },
       "qc", ""},
      {"a rated force one above passes",
       [](Dumps& d, CalFileSnapshot&, calibration::Generation&) {
         // One unit of difference is accepted for the rated force, whereas the next case shows
         // that the scale gets no such tolerance.
         d.ds.replace(d.ds.find("Frated = 580"), 12, "Frated = 581");
       },
       "qc", ""},
      {"a scale one above fails",
       [](Dumps& d, CalFileSnapshot&, calibration::Generation&) {
         d.ds.replace(d.ds.find("Fscalar = 8192"), 14, "Fscalar = 8193");
       },
       "DS", "Values don't match. Expected: 8192 Found: 8193"},
      {"with a 16-bit matrix the rated load is in whole counts",
       [](Dumps&, CalFileSnapshot& c, calibration::Generation& g) {
         g.sixteenBitMatrix = true;
         c.countsPerForce = 40.5;  // 40 counts (half to even); 580 x 40.5 / 40 = 587.25
       },
       "DS", "Values don't match. Expected: 587 Found: 580"},
      {"no gauges: the dd dump is read, nothing compared",
       [](Dumps& d, CalFileSnapshot& c, calibration::Generation&) {
         c.numGages = 0;
         d.dg = "Number = 0";
         d.dd = "garbage";
       },
       "qc", ""},
      {"the older generation compares the bias vector",
       [](Dumps& d, CalFileSnapshot&, calibration::Generation& g) {
         // Here the dump lists small signed values directly instead of offsets from 32768 as in
         // DdDump. The mismatch ends the run, so "tf" and "qc" are not scripted.
         g.firmware = link::Generation::Firmware::Older;
         d.dd = "0: 12\r\n1: -8\r\n2: 31\r\n3: -4\r\n4: 1\r\n5: 1";
       },
       "dd", "Values don't match. Expected: 0 Found: 1"},
      {"a serial number the dump does not show",
       [](Dumps& d, CalFileSnapshot&, calibration::Generation&) { d.tf = "0) BASE, SN FT1234"; },
       "tf", "Serial Number not stored correctly."},
      {"a long serial number is looked for by its first five with a 16-bit matrix",
       [](Dumps& d, CalFileSnapshot& c, calibration::Generation& g) {
         // "FT123456" is shortened to "FT123", and the dump shows "ft123", so the search also
         // ignores case.
         g.sixteenBitMatrix = true;
         c.serialNumber = "FT123456";
         d.tf = "0) BASE, SN ft123";
       },
       "qc", ""},
      {"and without its first two otherwise",
       [](Dumps& d, CalFileSnapshot& c, calibration::Generation&) {
         // Dropping "FT" leaves "123456", which the dump contains without its prefix.
         c.serialNumber = "FT123456";
         d.tf = "0) BASE, SN 123456";
       },
       "qc", ""},
      {"a matrix dump without its labels",
       [](Dumps& d, CalFileSnapshot&, calibration::Generation&) { d.qc = "no matrix here"; }, "qc",
       "Bad format for calibration matrix"},
      {"a matrix dump with one line",
       [](Dumps& d, CalFileSnapshot&, calibration::Generation&) {
         d.qc = d.qc.substr(0, d.qc.find("\r\n"));
       },
       "qc", "Bad format for calibration matrix"},
      {"a matrix dump that ends early",
       [](Dumps& d, CalFileSnapshot&, calibration::Generation&) {
         // Five characters are a space and four digits, exactly the last entry. Its place (5,7)
         // counts from 0, and nothing follows "Received:" in the message.
         d.qc = d.qc.substr(0, d.qc.size() - 5);
       },
       "qc", "Calibration Matrix(5,7) does not match. Expected: 0000 Received:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh port, interface and transfer for each case keep boxes and written bytes from one
    // case out of the next; only the clock is shared.
    ScriptedPort line(clock);
    ScriptedUserInterface shown;
    Dumps d = Matching();
    CalFileSnapshot expected = cal;
    calibration::Generation g{.firmware = link::Generation::Firmware::Newer};
    // Has to run before the transfer is built, because the generation is passed to its
    // constructor.
    c.change(d, expected, g);
    calibration::CalTransfer t(*clock, shown, g);
    t.BindCalPort(line);
    t.calFile = expected;
    std::unique_ptr<ProgressView> progress = shown.CreateProgressView();
    const auto exchanges = Exchanges(d, c.last);
    Script(line, exchanges);
    EXPECT_EQ(calibration::VerifyDownload(t, *progress), c.message.empty());
    EXPECT_EQ(line.Written(), Sent(exchanges)) << "the verification stops at the first failure";
    std::vector<std::string> boxes;
    for (const auto& box : shown.Boxes()) boxes.push_back(box.text);
    EXPECT_EQ(boxes,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

TEST_F(VerifyBytes, ARefusedDumpWriteEndsTheVerification) {
  // A port that takes the unlock line and refuses the next write.
  class RefusingPort : public ScriptedPort {
   public:
    using ScriptedPort::ScriptedPort;
    // Reports 0 characters written from the second call on, without recording anything on the
    // scripted port.
    std::int32_t WriteChars(const std::string& text, std::int32_t count) override {
      if (++writes_ > 1) return 0;
      return ScriptedPort::WriteChars(text, count);
    }

   private:
    int writes_ = 0;
  };
  RefusingPort refusing(clock);
  // Takes the place of the port that the fixture's constructor bound.
  transfer.BindCalPort(refusing);
  refusing.On("kvm3158926" + CR, Plain("kvm3158926"));
  EXPECT_FALSE(Run());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Write Failed"});
}

}  // namespace
}  // namespace brellix::testing
