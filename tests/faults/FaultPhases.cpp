// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The phases of the long operations the fault matrix strikes, each with the call that runs it
// and what the call returned in words, so that a wrong value shows as one.
#include "FaultPhases.h"

#include "ConfigInternals.h"
#include "brellix/UserInterface.h"
#include "calibration/TransferText.h"

namespace brellix::testing {
namespace {

// Shows indexes 0 to 6 of the record the controller object currently holds, joined by commas. It
// reads nothing new itself, so a caller first runs QuickData or ReadStreaming.
std::string Record(Controller& c) {
  std::string text = "record ";
  for (std::int16_t i = 0; i <= 6; ++i) {
    text += (i == 0 ? "" : ",") + std::to_string(c.SensorDataRecord(i));
  }
  return text;
}

// Serves as a phase's prepare step, which the matrix test runs before the sound call and again,
// after a Reset, before the call with the fault.
void BinaryWithChecksum(FaultBench& b) {
  b.C().DataMode(1);
  b.C().checkSum(true);
}

// Shared by the ASCII and the binary phase. The format is set in prepare and does not appear in
// the text.
std::string QuickData(FaultBench& b) {
  b.C().QuickData();
  return Record(b.C());
}

// A few records of a stream, started and stopped.
std::string Stream(FaultBench& b) {
  Controller& c = b.C();
  c.StartStreaming();
  std::string text;
  for (int i = 0; i < 4; ++i) {
    // Each record goes into the text before the next read replaces it. An error raised here skips
    // StopStreaming and loses the text gathered so far, so a repeated call begins at
    // StartStreaming again.
    c.ReadStreaming();
    text += (i == 0 ? "" : "; ") + Record(c);
  }
  c.StopStreaming();
  return text;
}

std::string CalibrationInfo(Controller& c) {
  return "serial " + c.SerialNumber() + ", " + calibration::ShortestText(c.CountsPerForce()) +
         " counts per " + c.ForceUnits() + ", " + calibration::ShortestText(c.CountsPerTorque()) +
         " per " + c.TorqueUnits() + " (distance " + c.DistanceUnits() + "), rated " +
         std::to_string(c.MaxForce()) + " and " + std::to_string(c.MaxTorque());
}

// Both Reset phases use this. Version and calibration information are read after the restart, so a
// Reset that returns but leaves a wrong value still differs from the sound run.
std::string Restart(FaultBench& b) {
  Controller& c = b.C();
  c.Reset();
  return "firmware " + calibration::ShortestText(c.FirmwareVersion()) + ", generation " +
         std::to_string(c.ControllerVersion()) + ", " + CalibrationInfo(c);
}

std::string ReadCalibrationInfo(FaultBench& b) {
  // The test makes the same call several times on one object. With the flag left set, a later call
  // could answer from values already held and never send the line the fault waits for.
  ConfigInternals::CalInfoKnown(b.C()) = false;
  return CalibrationInfo(b.C());
}

// The matrix the controller holds for the active frame, read afresh: the sum of each row, so
// that an entry read wrong shows.
std::string Matrix(FaultBench& b) {
  Controller& c = b.C();
  // Cleared once per call, before the loops, so that a repeated call goes back to the controller
  // for its 48 entries (6 rows of 8).
  ConfigInternals::CalMatrixKnown(c) = false;
  std::string text = "row sums";
  for (std::int16_t row = 0; row < 6; ++row) {
    double sum = 0;
    for (std::int16_t col = 0; col < 8; ++col) sum += c.calibrationMatrix(row, col);
    text += " " + calibration::ShortestText(sum);
  }
  return text;
}

// The calibration information of the active frame stored, then read back afresh.
std::string StoreInformation(FaultBench& b) {
  Controller& c = b.C();
  c.SetCalibrationInfo("N", "m", 1000, 50, "FT0042");
  // Without this the getters could repeat the values just set instead of showing what the
  // controller stored.
  ConfigInternals::CalInfoKnown(c) = false;
  return CalibrationInfo(c);
}

// Adds nothing when no box appeared, so the outcome of a quiet call ends without a trailing ";
// boxes".
std::string Boxes(FaultBench& b) {
  std::string boxes = b.NewBoxes();
  return boxes.empty() ? std::string() : "; boxes " + boxes;
}

// Ends a download that returned, and is also the phase's aftermath for one that raised. In the
// second case the test joins it to the error, as in "error N: ...; transfer failed, not verified".
std::string CalibrationOutcome(FaultBench& b) {
  const CalibrationResult& r = b.C().LastCalibrationResult();
  return std::string(r.transferFailed ? "transfer failed" : "transferred") +
         (r.verified ? ", verified"
                     : ", not verified" + (r.firstMismatch.empty() ? "" : ": " + r.firstMismatch)) +
         Boxes(b);
}

std::string Download(FaultBench& b) {
  // The result is dropped on purpose: it clears out boxes from earlier calls, which would
  // otherwise show up in this outcome.
  b.NewBoxes();
  b.C().DownloadMatrix(b.CalFile());
  return CalibrationOutcome(b);
}

// A failed comparison can come back as false without an error, so the answer is put into words
// beside the boxes.
std::string Verify(FaultBench& b) {
  b.NewBoxes();
  const bool verified = b.C().VerifyCalibration(b.CalFile());
  return std::string(verified ? "verified" : "not verified") + Boxes(b);
}

// Names each block with a wrong echo or a differing read-back, so two incomplete updates that
// failed in different places give different texts.
std::string FlashOutcome(FaultBench& b) {
  const FlashResult& r = b.C().LastFlashResult();
  std::string text = r.completed ? "every block written" : "not completed";
  for (const auto& block : r.echoMismatches) text += ", a wrong echo in " + block;
  for (const auto& block : r.readBackDiffered) text += ", read-back of " + block + " differs";
  return text + Boxes(b);
}

std::string Flash(FaultBench& b) {
  b.NewBoxes();
  // Queued before the call, because FlashMicrocode asks its question while it runs. Each run needs
  // its own answer.
  b.Ui().AnswerNext(MessageAnswer::Yes);
  b.C().FlashMicrocode(b.MicrocodeFile());
  return FlashOutcome(b);
}

}  // namespace

// The bound of 1.0 s holds on the virtual clock. Over a pseudo-terminal the test allows three
// times the bound plus 2 s, here 5 s.
const Phase kTransaction{"transaction: SendCommand(\"SF\")",
                         "",
                         "SF",
                         1,
                         1.0,
                         Recovery::kSameCall,
                         nullptr,
                         [](FaultBench& b) { return "reply " + Shown(b.C().SendCommand("SF")); }};

const Phase kAsciiRecord{"record: QuickData, ASCII", "",      "^T",     1, 1.5,
                         Recovery::kSameCall,        nullptr, QuickData};

const Phase kBinaryRecord{"record: QuickData, binary with checksum",
                          "",
                          "^T",
                          1,
                          1.0,
                          Recovery::kSameCall,
                          BinaryWithChecksum,
                          QuickData};

// The matrix test recognises streams by comparing this "QS" when it leaves flood cells out of the
// runs on a line model, so both stream phases and that test must agree on it.
const Phase kAsciiStream{"stream: four ASCII records", "",      "QS",  1, 2.0,
                         Recovery::kSameCall,          nullptr, Stream};

const Phase kBinaryStream{"stream: four binary records with checksum",
                          "",
                          "QS",
                          1,
                          2.0,
                          Recovery::kSameCall,
                          BinaryWithChecksum,
                          Stream};

const Phase kResetBanner{"Reset: banner", "", "^W", 1, 6.0, Recovery::kSameCall, nullptr, Restart};

// Differs from the banner phase only in the simulator's options. On a line model the test puts the
// model in front, giving line=uart,startup="SF;SP1".
const Phase kResetStartup{"Reset: start-up output",
                          "startup=\"SF;SP1\"",
                          "^W",
                          1,
                          6.0,
                          Recovery::kSameCall,
                          nullptr,
                          Restart};

const Phase kCalInfoText{"calibration information read, 6.0 and later (DX)",
                         "",
                         "DX",
                         1,
                         3.0,
                         Recovery::kSameCall,
                         nullptr,
                         ReadCalibrationInfo};

// DCE8 is 56552 in hexadecimal, the base address the calibration information fuzz target sets for
// the same record.
const Phase kCalInfoMemory{"calibration information read, older firmware (memory editor)",
                           "firmware=5.20",
                           "EDDCE8",
                           1,
                           3.0,
                           Recovery::kSameCall,
                           nullptr,
                           ReadCalibrationInfo};

const Phase kMatrixText{
    "readback: calibrationMatrix, ASCII", "", "QC", 1, 3.0, Recovery::kSameCall, nullptr, Matrix};

const Phase kMatrixBinary{
    "readback: calibrationMatrix, binary",    "",    "QC", 1, 3.0, Recovery::kSameCall,
    [](FaultBench& b) { b.C().DataMode(1); }, Matrix};

const Phase kThermistor{
    "readback: thermistorValue", "", "qr", 1, 5.0, Recovery::kSameCall, nullptr, [](FaultBench& b) {
      return std::to_string(b.C().thermistorValue());
    }};

// This line spells out the arguments StoreInformation passes (1000, 50, "N" and "m", with the
// torque unit as N-m). Change them together, or the fault waits for a line that is not sent.
const Phase kStoreText{"calibration information store, 6.0 and later (DX)",
                       "",
                       "DX FC=1000,TC=50,FU=N,TU=N-m,DU=m",
                       1,
                       5.0,
                       Recovery::kSameCall,
                       nullptr,
                       StoreInformation};

// Begins at the same address line as the read on older firmware, but gets 60 s where the DX store
// gets 5 s.
const Phase kStoreMemory{"calibration information store, older firmware (memory editor)",
                         "firmware=5.20",
                         "EDDCE8",
                         1,
                         60.0,
                         Recovery::kSameCall,
                         nullptr,
                         StoreInformation};

// Prepare has to run again before the faulted call, because the sound run leaves CalFile in the
// controller. With kReset the test follows the fault with a Reset instead of repeating the
// download.
const Phase kDownload{"download: DownloadMatrix", "", "DT", 1, 120.0, Recovery::kReset,
                      // The controller holds another file first, so a download that fails shows.
                      [](FaultBench& b) { b.C().DownloadMatrix(b.OtherCalFile()); }, Download,
                      CalibrationOutcome};

// Prepare loads the file that is then verified, so the sound run has a match to find. It finishes
// before the fault is set.
const Phase kVerification{"verification: VerifyCalibration",
                          "",
                          "DS",
                          1,
                          40.0,
                          Recovery::kSameCall,
                          [](FaultBench& b) { b.C().DownloadMatrix(b.CalFile()); },
                          Verify,
                          [](FaultBench& b) {
                            // Verify's own text is lost when it raises, so the boxes are read
                            // here. "no box" keeps the part after the error from being blank.
                            const std::string boxes = b.NewBoxes();
                            return boxes.empty() ? std::string("no box") : "boxes " + boxes;
                          }};

// FlashOutcome doubles as the aftermath, so an update that raised still reports whether it
// completed and which blocks differed.
const Phase kMicrocode{"microcode update: FlashMicrocode",
                       "",
                       "FU",
                       1,
                       30.0,
                       Recovery::kReset,
                       nullptr,
                       Flash,
                       FlashOutcome};

}  // namespace brellix::testing
