// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "sim/LineModel.h"

namespace brellix::sim {

// The controller's side of the line under a line model (sim/LineModel.h): the bytes the
// controller has put on the line, each with the time it reaches the host. The controller puts
// more on the line only once its UART has carried what it holds, as a UART's transmitter takes
// its next byte only when the last has gone; a USB adapter may still hold them then.
class LineDelivery {
 public:
  // `bytesPerSecond`: the rate of the UART under the model (the baud rate over ten bits).
  LineDelivery(LineModel model, double bytesPerSecond);

  // Nothing is on its way.
  bool Empty() const { return head_ == bytes_.size(); }
  // When the UART has carried everything it was handed and takes more from the controller.
  double FreeAt() const { return lastDone_; }
  // How long the UART takes for one byte (the slow controller's pause before each).
  double ByteTime() const { return byteTime_; }
  // Bytes the controller hands to the line at `now`, after what it holds already.
  void Put(std::string_view bytes, double now);
  // Every byte that has reached the host by `now`.
  std::string Take(double now);
  // When the next byte reaches the host; nothing while the line is empty.
  std::optional<double> NextArrival() const;

 private:
  // When the bytes from `head_` on leave the adapter of a USB line, and how many go then.
  double PacketTime(std::size_t* count) const;
  void DropTaken();

  LineModel model_;
  // How long one byte takes on the UART, or the slow controller's pause before each byte.
  double byteTime_;
  std::string bytes_;
  // When each byte of bytes_ is through the UART (or written by a slow controller).
  std::deque<double> done_;
  std::size_t head_ = 0;
  double lastDone_ = 0.0;
};

}  // namespace brellix::sim
