// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Storing a tool frame's calibration information on older controllers, byte by byte through
// the controller's memory editor.
#include "brellix/WireBytes.h"
#include "calibration/TransferProcedures.h"
#include "link/Errors.h"
#include "link/ReplyText.h"

namespace brellix::calibration {
namespace {

// A character that never comes inside a stream of other output ends the wait here.
constexpr std::size_t kMaxTranscript = 64 * 1024;

const char* LabelFor(std::size_t i) {
  if (i < 8) return "Storing Counts Per Force";
  if (i < 16) return "Storing Counts Per Torque";
  if (i < 22) return "Storing Serial Number";
  if (i < 25) return "Storing Force Units";
  if (i < 28) return "Storing Torque Units";
  if (i < 31) return "Storing Distance Units";
  return "Storing Checksum";
}

// What the editor has sent back, read as the store goes. A controller that stays silent for a
// port time-out where the editor must answer, or keeps sending without what the store waits for,
// ends the store with an error that says how far it came.
class Transcript {
 public:
  Transcript(SerialPort& port, std::int16_t frame) : port_(port), frame_(frame) {}

  // The byte of the record being written, for the error.
  void AtByte(std::size_t index) { byte_ = index; }

  char ReadByte(char awaited) {
    const std::int32_t b = port_.ReadByte();
    if (b < 0) Fail("stopped answering", awaited);
    if (text_.size() > kMaxTranscript) Fail("kept sending other output", awaited);
    text_ += static_cast<char>(b & 0xFF);
    return text_.back();
  }
  void Read(std::int32_t count) { text_ += port_.Read(count); }
  void ReadUntil(char c) {
    while (ReadByte(c) != c) {
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what, char awaited) const {
    const std::string shown =
        awaited == wire::kCr ? std::string("carriage return") : "'" + std::string(1, awaited) + "'";
    const std::string frame = "tool frame " + std::to_string(frame_);
    const std::string when =
        byte_ < CalInfoRecord::kSize
            ? "while byte " + std::to_string(byte_) + " of the 37 of " + frame + " was written"
            : "when it was left after the 37 bytes of " + frame + " were written";
    throw errors::CalInfoNotStored("the controller's memory editor " + what + " instead of the " +
                                   shown + " it sends " + when + "; store the information again");
  }

  SerialPort& port_;
  std::int16_t frame_;
  std::size_t byte_ = 0;
  std::string text_;
};

// Every byte of the image through the editor, each written as two digits and confirmed.
void WriteBytes(CalTransfer& t, const CalInfoRecord& image, Transcript& transcript,
                ProgressView& progress) {
  SerialPort& port = *t.calPort;
  for (std::size_t i = 0; i < CalInfoRecord::kSize; ++i) {
    transcript.AtByte(i);
    std::string h = link::Hex(image.bytes[i]);
    if (h.size() < 2) h.insert(0, "0");
    port.WriteByte('/');
    transcript.ReadUntil('/');
    t.Pause(0.11);
    port.WriteChars(h.substr(0, 1), 1);
    transcript.ReadByte(h[0]);
    t.Pause(0.11);
    port.WriteChars(h.substr(1, 1), 1);
    transcript.ReadByte(h[1]);
    t.Pause(0.11);
    port.WriteByte(wire::kCr);
    transcript.ReadByte(wire::kCr);
    if (i == 0) t.Pause(0.11);
    // The editor shows the byte again, then moves on to the next address.
    transcript.ReadUntil(':');
    transcript.Read(3);
    port.WriteByte(wire::kCr);
    transcript.ReadUntil(':');
    transcript.Read(3);
    CalTransfer::StepProgress(progress);
    progress.SetLabel(LabelFor(i));
    t.Yield();
    // Between two bytes the editor waits at the next address: the store may stop there, and
    // leaves the editor on its way out. After the last byte the record is whole.
    if (i + 1 < CalInfoRecord::kSize) {
      t.StopIfInterrupted("after byte " + std::to_string(i + 1) + " of its " +
                          std::to_string(CalInfoRecord::kSize));
    }
  }
}

}  // namespace

void WriteCalInfoBytes(CalTransfer& t, std::int16_t frame, bool lineFeedsOn,
                       ProgressView& progress) {
  SerialPort& port = *t.calPort;
  Transcript transcript(port, frame);
  progress.SetMaximum(37);
  progress.SetMinimum(0);
  progress.SetValue(0);

  CalInfoRecord image = t.calInfoToStore;
  image.bytes[CalInfoRecord::kChecksum] = image.Sum();
  const auto address = static_cast<std::uint32_t>(frame * 37 + t.generation.calInfoBaseAddress);
  const std::string command = "ED" + link::Hex(address) + wire::kCr;
  port.WriteString(command);
  port.Read(static_cast<std::int32_t>(command.size() + 2));  // the echo, ACK and CR
  if (lineFeedsOn) transcript.Read(2);
  t.Pause(0.35);

  try {
    WriteBytes(t, image, transcript, progress);
  } catch (const automation::Error&) {
    // The controller would take the next command line as bytes to edit: leave the editor, and
    // drop what it says to that, before the failure goes on.
    port.WriteByte('Q');
    t.Pause(0.35);
    port.PurgeBuffers(15);
    throw;
  }
  transcript.AtByte(CalInfoRecord::kSize);
  port.WriteByte('Q');  // leaves the editor
  transcript.ReadUntil(wire::kPrompt);
}

}  // namespace brellix::calibration
