// Storing a tool frame's calibration information on older controllers, byte by byte through
// the controller's memory editor.
#include "brellix/WireBytes.h"
#include "calibration/TransferProcedures.h"
#include "config/ReplyText.h"
#include "link/Errors.h"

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

// What the editor has sent back, read as the store goes; a controller that stays silent for a
// port time-out where the editor must answer ends the store.
class Transcript {
 public:
  explicit Transcript(SerialPort& port) : port_(port) {}

  char ReadByte() {
    const std::int32_t b = port_.ReadByte();
    if (b < 0 || text_.size() > kMaxTranscript) {
      throw errors::NotResponding(errors::Silence::kCalInfo);
    }
    text_ += static_cast<char>(b & 0xFF);
    return text_.back();
  }
  void Read(std::int32_t count) { text_ += port_.Read(count); }
  void ReadUntil(char c) {
    while (ReadByte() != c) {
    }
  }

 private:
  SerialPort& port_;
  std::string text_;
};

}  // namespace

void WriteCalInfoBytes(CalTransfer& t, std::int16_t frame, bool lineFeedsOn,
                       ProgressView& progress) {
  SerialPort& port = *t.calPort;
  Transcript transcript(port);
  progress.SetMaximum(37);
  progress.SetMinimum(0);
  progress.SetValue(0);

  CalInfoRecord image = t.calInfoToStore;
  image.bytes[CalInfoRecord::kChecksum] = image.Sum();
  const auto address = static_cast<std::uint32_t>(frame * 37 + t.generation.calInfoBaseAddress);
  const std::string command = "ED" + config::Hex(address) + wire::kCr;
  port.WriteString(command);
  port.Read(static_cast<std::int32_t>(command.size() + 2));  // the echo, ACK and CR
  if (lineFeedsOn) transcript.Read(2);
  t.Pause(0.35);

  for (std::size_t i = 0; i < CalInfoRecord::kSize; ++i) {
    std::string h = config::Hex(image.bytes[i]);
    if (h.size() < 2) h.insert(0, "0");
    port.WriteByte('/');
    transcript.ReadUntil('/');
    t.Pause(0.11);
    port.WriteChars(h.substr(0, 1), 1);
    transcript.ReadByte();
    t.Pause(0.11);
    port.WriteChars(h.substr(1, 1), 1);
    transcript.ReadByte();
    t.Pause(0.11);
    port.WriteByte(wire::kCr);
    transcript.ReadByte();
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
  }
  port.WriteByte('Q');  // leaves the editor
  transcript.ReadUntil(wire::kPrompt);
}

}  // namespace brellix::calibration
