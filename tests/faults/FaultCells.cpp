// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The cells of the fault matrix: which fault strikes which phase where, and what the call
// comes to. The reliability page's table (docs/reliability.md) is printed from this table.
#include <sstream>

#include "FaultPhases.h"

namespace brellix::testing {
namespace {

using sim::FaultKind;

// Pairs faults on the controller's line with the results expected of them and words those pairs as
// Markdown. FaultCells owns the rows; FaultMatrixMarkdown walks them in order and asks FaultText
// for the fault's wording, RecoveryOf for what works afterwards and OverPty for the last column.
// Each row points to a Phase, which supplies the name, the time bound and the usual recovery. Rows
// and OverPty's picks are tied by phase, kind and byte, so they have to be changed together. No
// fault is set from here: the functions only read constant data and build text from it.
std::string Seconds(double seconds) {
  std::ostringstream text;
  // A stream leaves out trailing zeros and prints six significant digits at most by default: 2.5
  // gives "2.5" and 30.0 gives "30", where std::to_string would give "30.000000".
  text << seconds;
  return text.str();
}

// What a call comes to when the device goes under it.
const std::string kDeviceGone =
    "error 2491: The device on PORT has gone: it was unplugged, switched off or closed at its "
    "other end.";

}  // namespace

// Builds the rows on the first call and returns the same vector from then on, so a caller may keep
// references to its cells. The first call copies kDeviceGone into the rows, so it has to come
// after this file's constants are initialised. Phases are held by address, and OverPty compares
// those addresses, so a row must name the shared Phase object and not a copy of it.
const std::vector<Cell>& FaultCells() {
  // A row gives phase, fault, byte, expected text and, where needed, a note on the byte and a
  // recovery that replaces the phase's. Bytes count from zero: in the first phase byte 0 is the
  // ACK, so in <ACK>100 byte 2 is the first 0, and its change gives 110. Errors have the form that
  // FaultBench::Outcome returns: first sentence only, PORT for the port, control characters by
  // name. Capitals and full stops differ between phases for much the same message, so keep each
  // text exactly as it is.
  static const std::vector<Cell> cells = {
      {&kTransaction, FaultKind::kSilence, 0,
       "error 2477: The controller is off or not responding"},
      {&kTransaction, FaultKind::kDropByte, 0, "reply SF<CR><LF>100<CR><LF><ACK><CR><LF>>",
       "the first ACK"},
      {&kTransaction, FaultKind::kChangeByte, 2, "reply SF<CR><LF><ACK>110<CR><LF><ACK><CR><LF>>",
       "a digit of the value"},
      {&kTransaction, FaultKind::kNakForAck, 0, "error 13: Type mismatch"},
      {&kTransaction, FaultKind::kMonitorFlood, 1,
       "error 2580: Error Message From Controller: E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kTransaction, FaultKind::kGone, 1, kDeviceGone},

      {&kAsciiRecord, FaultKind::kSilence, 10,
       "error 2477: The Controller is Off or Not Responding"},
      {&kAsciiRecord, FaultKind::kDropByte, 10,
       "error 2485: The data record does not match the data format this object assumes (ASCII, "
       "data type R, axes FX FY FZ TX TY TZ, narrow fields)."},
      {&kAsciiRecord, FaultKind::kChangeByte, 7, "record 0,61,-90,400,125,-50,20", "a digit of FX"},
      {&kAsciiRecord, FaultKind::kMonitorFlood, 10,
       "error 2485: The data record does not match the data format this object assumes (ASCII, "
       "data type R, axes FX FY FZ TX TY TZ, narrow fields)."},
      {&kAsciiRecord, FaultKind::kGone, 10, kDeviceGone},

      {&kBinaryRecord, FaultKind::kSilence, 5,
       "error 2477: The Controller is Off or Not Responding"},
      {&kBinaryRecord, FaultKind::kDropByte, 5,
       "error 2477: The Controller is Off or Not Responding"},
      {&kBinaryRecord, FaultKind::kChangeByte, 5,
       "error 2479: Checksum failed for binary communication"},
      {&kBinaryRecord, FaultKind::kChangeByte, 13,
       "error 2479: Checksum failed for binary communication", "the checksum"},
      {&kBinaryRecord, FaultKind::kMonitorFlood, 5,
       "error 2479: Checksum failed for binary communication"},
      {&kBinaryRecord, FaultKind::kGone, 5, kDeviceGone},

      {&kAsciiStream, FaultKind::kSilence, 60,
       "error 2477: The Controller is Off or Not Responding"},
      {&kAsciiStream, FaultKind::kDropByte, 60, "as without the fault"},
      {&kAsciiStream, FaultKind::kChangeByte, 55,
       "record 0,60,-90,400,125,-50,20; record 0,61,-90,400,125,-50,20; record "
       "0,60,-90,400,125,-50,20; record 0,60,-90,400,125,-50,20",
       "a digit of FX"},
      {&kAsciiStream, FaultKind::kNakForAck, 0, "as without the fault", "the ACK of QS"},
      {&kAsciiStream, FaultKind::kMonitorFlood, 60,
       "error 2580: <NAK>E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kAsciiStream, FaultKind::kGone, 60, kDeviceGone},

      {&kBinaryStream, FaultKind::kSilence, 20,
       "error 2477: The Controller is Off or Not Responding"},
      {&kBinaryStream, FaultKind::kDropByte, 20, "as without the fault"},
      {&kBinaryStream, FaultKind::kChangeByte, 20, "as without the fault"},
      {&kBinaryStream, FaultKind::kChangeByte, 29, "as without the fault", "a checksum"},
      {&kBinaryStream, FaultKind::kNakForAck, 0, "as without the fault", "the ACK of QS"},
      {&kBinaryStream, FaultKind::kMonitorFlood, 20,
       "error 2580: E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kBinaryStream, FaultKind::kGone, 20, kDeviceGone},

      {&kResetBanner, FaultKind::kSilence, 10,
       "error 2477: Controller is off or is not responding"},
      {&kResetBanner, FaultKind::kDropByte, 42, "as without the fault"},
      {&kResetBanner, FaultKind::kChangeByte, 42,
       "firmware 7.01, generation 0, serial FT12345, 40 counts per N, 1000 per N-m (distance m), "
       "rated 580 and 20"},
      {&kResetBanner, FaultKind::kNakForAck, 0, "error 13: Type mismatch"},
      {&kResetBanner, FaultKind::kMonitorFlood, 10, "error 9: Subscript out of range"},
      {&kResetBanner, FaultKind::kGone, 10, kDeviceGone},

      {&kResetStartup, FaultKind::kSilence, 55,
       "error 2477: Controller is off or is not responding"},
      {&kResetStartup, FaultKind::kDropByte, 53, "as without the fault"},
      {&kResetStartup, FaultKind::kChangeByte, 54, "as without the fault"},
      {&kResetStartup, FaultKind::kNakForAck, 53, "as without the fault"},
      {&kResetStartup, FaultKind::kMonitorFlood, 53,
       "error 2477: Controller is off or is not responding"},
      {&kResetStartup, FaultKind::kGone, 53, kDeviceGone},

      {&kCalInfoText, FaultKind::kSilence, 10,
       "error 2481: The calibration info could not be read."},
      {&kCalInfoText, FaultKind::kDropByte, 3,
       "error 2481: The calibration info could not be read.", "an equals sign"},
      {&kCalInfoText, FaultKind::kChangeByte, 6,
       "error 2481: The calibration info could not be read.", "a comma"},
      {&kCalInfoText, FaultKind::kChangeByte, 11,
       "serial FT12345, 40 counts per N, 1100 per N-m (distance m), rated 580 and 20",
       "a digit of the counts per torque"},
      {&kCalInfoText, FaultKind::kNakForAck, 0, "as without the fault"},
      {&kCalInfoText, FaultKind::kMonitorFlood, 10,
       "error 2580: Error Message From Controller: E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kCalInfoText, FaultKind::kGone, 10, kDeviceGone},

      {&kCalInfoMemory, FaultKind::kSilence, 30, "error 2477: Controller is off or not responding.",
       "", Recovery::kReset},
      {&kCalInfoMemory, FaultKind::kDropByte, 30,
       "error 2477: Controller is off or not responding."},
      {&kCalInfoMemory, FaultKind::kChangeByte, 30, "as without the fault",
       "a digit of the record"},
      {&kCalInfoMemory, FaultKind::kChangeByte, 370, "as without the fault",
       "a digit of the record's checksum"},
      {&kCalInfoMemory, FaultKind::kNakForAck, 0, "as without the fault"},
      {&kCalInfoMemory, FaultKind::kMonitorFlood, 30, "error 13: Type mismatch"},
      {&kCalInfoMemory, FaultKind::kGone, 30, kDeviceGone},

      {&kMatrixText, FaultKind::kSilence, 20,
       "error 2477: The controller is off or not responding."},
      {&kMatrixText, FaultKind::kDropByte, 12,
       "error 2481: The calibration info could not be read.", "a digit of an entry"},
      {&kMatrixText, FaultKind::kChangeByte, 12,
       "row sums 1.534423828125 1.95263671875 1.223388671875 2.162353515625 2.1689453125 "
       "2.055419921875",
       "a digit of an entry"},
      {&kMatrixText, FaultKind::kNakForAck, 0, "error 13: Type mismatch"},
      {&kMatrixText, FaultKind::kMonitorFlood, 0,
       "error 2580: Error Message From Controller: E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kMatrixText, FaultKind::kGone, 20, kDeviceGone},

      {&kMatrixBinary, FaultKind::kSilence, 20,
       "error 2477: The controller is off or not responding."},
      {&kMatrixBinary, FaultKind::kDropByte, 12,
       "row sums 15.625 16.0625 1.223388671875 2.162353515625 2.1689453125 2.055419921875"},
      {&kMatrixBinary, FaultKind::kChangeByte, 12,
       "row sums 1.533935546875 1.95263671875 1.223388671875 2.162353515625 2.1689453125 "
       "2.055419921875"},
      {&kMatrixBinary, FaultKind::kNakForAck, 0, "error 13: Type mismatch"},
      {&kMatrixBinary, FaultKind::kMonitorFlood, 0,
       "error 2580: Error Message From Controller: E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kMatrixBinary, FaultKind::kGone, 20, kDeviceGone},

      {&kThermistor, FaultKind::kSilence, 10,
       "error 2477: The controller is off or not responding."},
      {&kThermistor, FaultKind::kDropByte, 40, "error 13: Type mismatch",
       "a digit of the thermistor"},
      {&kThermistor, FaultKind::kChangeByte, 40, "3070", "a digit of the thermistor"},
      {&kThermistor, FaultKind::kNakForAck, 0, "error 13: Type mismatch"},
      {&kThermistor, FaultKind::kMonitorFlood, 0,
       "error 2580: Error Message From Controller: E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kThermistor, FaultKind::kGone, 10, kDeviceGone},

      {&kStoreText, FaultKind::kSilence, 0, "error 2477: The controller is off or not responding"},
      {&kStoreText, FaultKind::kDropByte, 0, "error 2477: The controller is off or not responding",
       "the ACK"},
      {&kStoreText, FaultKind::kChangeByte, 0,
       "error 2477: The controller is off or not responding", "the ACK"},
      {&kStoreText, FaultKind::kNakForAck, 0, "error 13: Type mismatch"},
      {&kStoreText, FaultKind::kMonitorFlood, 0,
       "error 2580: Error Message From Controller: E110 Monitor condition 0: fz>400<CR><LF>>"},
      {&kStoreText, FaultKind::kGone, 0, kDeviceGone},

      {&kStoreMemory, FaultKind::kSilence, 40,
       "error 2490: The calibration information could not be stored: the controller's memory "
       "editor stopped answering instead of the ':' it sends while byte 1 of the 37 of tool frame "
       "0 was written; store the information again",
       "", Recovery::kReset},
      {&kStoreMemory, FaultKind::kDropByte, 40, "as without the fault"},
      {&kStoreMemory, FaultKind::kChangeByte, 40, "as without the fault"},
      {&kStoreMemory, FaultKind::kNakForAck, 0, "as without the fault"},
      {&kStoreMemory, FaultKind::kMonitorFlood, 40,
       "error 2490: The calibration information could not be stored: the controller's memory "
       "editor kept sending other output instead of the '/' it sends while byte 20 of the 37 of "
       "tool frame 0 was written; store the information again"},
      {&kStoreMemory, FaultKind::kGone, 40, kDeviceGone},

      // A transfer that failed stores nothing: the restart after it finds the controller as it
      // was (or finds it silent, or flooded), and nothing new is there to verify.
      {&kDownload, FaultKind::kSilence, 20,
       "error 2477: Controller is off or is not responding; transfer failed, not verified; boxes "
       "Calibration Download: Error sending byte"},
      {&kDownload, FaultKind::kDropByte, 20,
       "transfer failed, not verified; boxes Calibration Download: Error sending byte"},
      {&kDownload, FaultKind::kChangeByte, 20,
       "transfer failed, not verified; boxes Calibration Download: Error sending byte"},
      {&kDownload, FaultKind::kNakForAck, 0, "as without the fault"},
      {&kDownload, FaultKind::kMonitorFlood, 20,
       "error 9: Subscript out of range; transfer failed, not verified; boxes Calibration "
       "Download: Error sending byte"},
      {&kDownload, FaultKind::kGone, 20,
       kDeviceGone +
           "; transfer failed, not verified; boxes Calibration Download: Error sending byte"},

      {&kVerification, FaultKind::kSilence, 40,
       "error 2477: The Controller is Off or Not Responding; boxes Calibration Verification: Value "
       "not found : Fcounts = "},
      {&kVerification, FaultKind::kDropByte, 40,
       "not verified; boxes Calibration Verification: Value not found : Fcounts = "},
      {&kVerification, FaultKind::kChangeByte, 40,
       "not verified; boxes Calibration Verification: Value not found : Fcounts = "},
      {&kVerification, FaultKind::kNakForAck, 0, "as without the fault"},
      {&kVerification, FaultKind::kMonitorFlood, 40, "as without the fault"},
      {&kVerification, FaultKind::kGone, 40, kDeviceGone + "; no box"},

      {&kMicrocode, FaultKind::kSilence, 200,
       "error 2487: There was a problem writing the fw command for block 0500; not completed, a "
       "wrong echo in 0500"},
      {&kMicrocode, FaultKind::kDropByte, 200, "every block written, a wrong echo in 0500"},
      {&kMicrocode, FaultKind::kChangeByte, 200, "every block written, a wrong echo in 0500"},
      {&kMicrocode, FaultKind::kNakForAck, 0, "as without the fault"},
      {&kMicrocode, FaultKind::kMonitorFlood, 200,
       "error 2488: The microcode update stopped: the controller did not stop sending after the "
       "\"FW\" line of block 0500; not completed, a wrong echo in 0500"},
      {&kMicrocode, FaultKind::kGone, 200, kDeviceGone + "; not completed"},
  };
  // Some rows expect altered data and no error: a changed digit in an ASCII record gives an FX of
  // 61 for 60, while a changed byte in a binary record gives error 2479 from the checksum. Two
  // silence rows, of kCalInfoMemory and kStoreMemory, carry their own Recovery::kReset; the empty
  // note before it is needed because the fields are filled by position.
  return cells;
}

// Words a cell's fault by joining the byte phrase with the text of its kind. The transaction row
// with kChangeByte at 2 gives "byte 2 (a digit of the value) changed".
std::string FaultText(const Cell& cell) {
  // An empty note leaves just "byte 10", without brackets. The conditional needs its own
  // parentheses, since + binds more tightly than ?:.
  const std::string byte =
      "byte " + std::to_string(cell.at) + (cell.where.empty() ? "" : " (" + cell.where + ")");
  // There is no default label, so compilers that check switches over enums can name a kind that
  // has no case.
  switch (cell.kind) {
    case FaultKind::kSilence:
      return "silence from " + byte;
    case FaultKind::kDropByte:
      return byte + " dropped";
    case FaultKind::kChangeByte:
      return byte + " changed";
    case FaultKind::kNakForAck:
      // Here the byte is a starting point and need not be the one altered: the text speaks of the
      // first ACK from there on.
      return "the first ACK from " + byte + " arrives as NAK";
    case FaultKind::kMonitorFlood:
      return "monitor reports flood from " + byte;
    case FaultKind::kGone:
      return "device gone at " + byte;
    case FaultKind::kLoseLine:
      return "its line lost";
    case FaultKind::kWrongByte:
      return byte + " stored wrong";
  }
  return byte;
}

// Writes one line per cell, so the page keeps the table's order and a new row in FaultCells needs
// no change here. Nothing is escaped: a '|' in a phase name, a note or an expected text would
// start another column.
std::string FaultMatrixMarkdown() {
  // The headings, the dash line and the rows built below have six columns each; a new column has
  // to go into all three.
  std::string text =
      "| Phase | Fault | Bound | Outcome | Then works | Over a pseudo-terminal too |\n"
      "|---|---|---|---|---|---|\n";
  for (const Cell& cell : FaultCells()) {
    // Control characters are shown by name ("<CR>"): as code, so that they are not taken for
    // markup.
    const bool named = cell.expected.find('<') != std::string::npos;
    // The test looks for '<' alone, with which a control character's name begins. A backquote in
    // such a text would end the code span early.
    const std::string outcome = named ? "`" + cell.expected + "`" : cell.expected;
    // RecoveryOf is asked and not the phase, because a cell can replace its phase's recovery. A
    // value other than kSameCall is shown as a Reset.
    std::string then = RecoveryOf(cell) == Recovery::kSameCall ? "the same call" : "a Reset";
    // With the device gone neither recovery works on the old port, so the text becomes, for
    // example, "the port opened again, then the same call".
    if (cell.kind == FaultKind::kGone) then = "the port opened again, then " + then;
    // For the first cell the second column is "silence from byte 0" and the last is "yes", because
    // OverPty has a pick for it; a cell without a pick leaves the last column blank.
    text += "| " + cell.phase->name + " | " + FaultText(cell) + " | " + Seconds(cell.phase->bound) +
            " s | " + outcome + " | " + then + " | " + (OverPty(cell) ? "yes" : "") + " |\n";
  }
  return text;
}

// Looks for the cell's phase, kind and byte in a fixed list. Each of the twelve picks matches one
// row of FaultCells. When the byte of such a row changes, its pick has to change too: otherwise
// the result turns to false with no error, and the "yes" disappears from the page.
bool OverPty(const Cell& cell) {
  // It takes all three fields to single out a cell: kCalInfoText has kChangeByte at 6 and at 11,
  // and only byte 6 is picked.
  struct Pick {
    const Phase* phase;
    FaultKind kind;
    std::uint64_t at;
  };
  static const Pick picks[] = {
      {&kTransaction, FaultKind::kSilence, 0},      {&kTransaction, FaultKind::kNakForAck, 0},
      {&kTransaction, FaultKind::kMonitorFlood, 1}, {&kTransaction, FaultKind::kGone, 1},
      {&kAsciiRecord, FaultKind::kDropByte, 10},    {&kAsciiRecord, FaultKind::kGone, 10},
      {&kAsciiStream, FaultKind::kDropByte, 60},    {&kAsciiStream, FaultKind::kMonitorFlood, 60},
      {&kAsciiStream, FaultKind::kGone, 60},        {&kResetBanner, FaultKind::kSilence, 10},
      {&kResetBanner, FaultKind::kDropByte, 42},    {&kCalInfoText, FaultKind::kChangeByte, 6},
  };
  for (const Pick& p : picks) {
    if (p.phase == cell.phase && p.kind == cell.kind && p.at == cell.at) return true;
  }
  return false;
}

// Returns the cell's own recovery when it has one and the phase's otherwise. Silence in
// kCalInfoMemory gives kReset from its row, whatever the phase says, while kDropByte in that phase
// falls back on the phase. For kGone the result says nothing of opening the port again, which has
// to come first; FaultMatrixMarkdown adds that to its text.
Recovery RecoveryOf(const Cell& cell) {
  return cell.recovery.value_or(cell.phase->recovery);
}

}  // namespace brellix::testing
