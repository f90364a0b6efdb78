// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Ending a stream: "QR", and everything the controller sent before its echo dropped. A binary
// record may hold any byte, ">" and the letters of "QR" among them, so in binary mode the
// stream is taken a whole record at a time and the echo looked for only where a record begins.
#include <algorithm>
#include <utility>

#include "brellix/WireBytes.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReadLimits.h"
#include "link/Wire.h"

namespace brellix {
namespace {

// How often "QR" goes out before the stop gives up: a line lost on the way is sent again.
constexpr int kStopTries = 3;
// How long the echo may take once what had arrived before "QR" went out has been read: the
// record on its way, and what a USB adapter or a serial server holds, at the slowest line rate.
constexpr double kEchoWait = 1.0;
constexpr std::string_view kQrLine{"QR\r"};

// How an attempt of the stop ended.
enum class Stop {
  kEcho,    // the echo came; the rest of the reply is still to be read
  kEnded,   // the line fell quiet after the whole reply of "QR": the stream has ended
  kNoEcho,  // the stream went on without the echo: "QR" goes out again
};

// What one "QR" may take from the line before it is sent again: the bytes that had arrived
// before it went out, and then what the echo may take, in bytes and in time, whichever ends
// first (on a clock that stands still, as under a test's flood, only the bytes end it).
class EchoBound {
 public:
  EchoBound(Clock& clock, std::size_t waiting, std::size_t beyond)
      : clock_(clock), waiting_(waiting), beyond_(beyond) {}

  // Counts `bytes` more; true while the echo may still come.
  bool Take(std::size_t bytes) {
    taken_ += bytes;
    if (taken_ < waiting_) return true;
    if (since_ < 0) since_ = clock_.Now();
    return taken_ - waiting_ <= beyond_ && clock_.Now() - since_ <= kEchoWait;
  }

 private:
  Clock& clock_;
  std::size_t waiting_;
  std::size_t beyond_;
  std::size_t taken_ = 0;
  double since_ = -1.0;
};

// The ACK after the echo of "QR": the echo where a binary record begins.
const std::string kQrEcho = std::string(kQrLine) + wire::kAck;

// True when `tail`, the last bytes of a binary stream after which the line fell quiet, ends
// with the reply of "QR": its echo, ACK, a record of `length` bytes, and text up to the prompt.
bool EndsWithStopReply(const std::string& tail, std::size_t length) {
  if (tail.empty() || tail.back() != wire::kPrompt) return false;
  for (std::size_t at = tail.find(kQrEcho); at != std::string::npos;
       at = tail.find(kQrEcho, at + 1)) {
    if (tail.size() > at + kQrEcho.size() + length) return true;
  }
  return false;
}

// `count` bytes: from `carry` first, then the port, which waits its time-out for them.
std::string TakeBytes(SerialPort& port, std::string& carry, std::size_t count) {
  std::string bytes = carry.substr(0, count);
  carry.erase(0, bytes.size());
  if (bytes.size() < count) bytes += port.Read(static_cast<std::int32_t>(count - bytes.size()));
  return bytes;
}

// An ASCII record holds neither letter of "QR": the echo is the first "QR" that comes.
Stop DropAsciiStream(SerialPort& port, EchoBound& bound, std::size_t& drained) {
  char previous = 0;
  for (;;) {
    const std::int32_t c = port.ReadByte();
    if (c < 0) throw errors::NotResponding(errors::Silence::kController);
    ++drained;
    if (previous == 'Q' && c == 'R') return Stop::kEcho;
    previous = static_cast<char>(c);
    if (!bound.Take(1)) return Stop::kNoEcho;
  }
}

// Binary records of `length` bytes, whole, until the echo of "QR" and its ACK begin where a
// record would; what was read beyond a record goes back into `carry`.
Stop DropBinaryStream(SerialPort& port, std::string& carry, std::size_t length, EchoBound& bound,
                      std::size_t& drained) {
  // The last bytes taken: when the records lost their step (a byte lost on the line), the end of
  // the reply of "QR" is found in them once the line falls quiet.
  std::string tail;
  const std::size_t keep = 2 * (length + kQrEcho.size()) + 64;
  for (;;) {
    std::string rec = TakeBytes(port, carry, kQrEcho.size());
    if (rec == kQrEcho) return Stop::kEcho;
    if (rec.size() == kQrEcho.size() && rec.size() < length) {
      rec += TakeBytes(port, carry, length - rec.size());
    }
    if (rec.size() > length) {
      carry.insert(0, rec.substr(length));
      rec.resize(length);
    }
    drained += rec.size();
    tail += rec;
    if (tail.size() > keep) tail.erase(0, tail.size() - keep);
    if (rec.size() < length) {
      if (EndsWithStopReply(tail, length)) return Stop::kEnded;
      throw errors::NotResponding(errors::Silence::kController);
    }
    if (!bound.Take(rec.size())) return Stop::kNoEcho;
  }
}

}  // namespace

void ControllerImpl::StopStreaming() {
  streaming = false;
  // Bytes the stream's reader took already and that start the next record.
  std::string carry = std::exchange(streamCarry, {});
  const RecordFormat format = CurrentRecordFormat();
  const bool binary = format.Binary();
  const std::size_t length = format.BinaryLength() + (format.checkSum ? 1 : 0);
  std::size_t drained = 0;
  for (int attempt = 1; attempt <= kStopTries; ++attempt) {
    // What has arrived before the line goes out is the stream's, not the answer to it.
    const std::int32_t waiting = port->InputCount();
    // The first may have the system's buffers to read through; once the controller has had
    // that "QR", what comes without its echo is a stream that goes on.
    EchoBound bound(*clock, carry.size() + static_cast<std::size_t>(std::max(waiting, 0)),
                    attempt == 1 ? limits::kStreamBacklog : limits::kStreamDrain);
    port->WriteChars(std::string(kQrLine), 3);
    const Stop stop = binary ? DropBinaryStream(*port, carry, length, bound, drained)
                             : DropAsciiStream(*port, bound, drained);
    if (stop == Stop::kEnded) return;
    if (stop == Stop::kNoEcho) continue;
    if (binary) {
      // The record "QR" itself produces, then its text up to the prompt.
      std::string reply = carry.substr(0, length);
      carry.erase(0, reply.size());
      if (reply.size() < length)
        reply += port->Read(static_cast<std::int32_t>(length - reply.size()));
      if (reply.size() < length) throw errors::NotResponding(errors::Silence::kController);
    }
    // The rest of the reply ends at the prompt, which an ASCII record never holds.
    for (std::size_t n = 0;; ++n) {
      if (n > limits::kReply) {
        throw errors::Flooded(errors::Silence::kController, n, "the prompt after \"QR\"");
      }
      std::int32_t b = -1;
      if (!carry.empty()) {
        b = wire::Byte(carry.front());
        carry.erase(0, 1);
      } else {
        b = port->ReadByte();
      }
      if (b < 0) throw errors::NotResponding(errors::Silence::kController);
      if ((b & 0xFF) == wire::kPrompt) return;
    }
  }
  throw errors::NotResponding(errors::Silence::kController)
      .WithDetail("\"QR\" went out " + std::to_string(kStopTries) + " times and the controller " +
                  "sent " + std::to_string(drained) +
                  " characters of its stream without the echo of \"QR\": it may still be "
                  "streaming. Send \"QR\" again (brellix send QR) or restart it (Reset, or "
                  "OpenPort with ResetOnOpen; or switch it off and on)");
}

}  // namespace brellix
