// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brellix::sim {

// How the controller's bytes reach the host. A pseudo-terminal hands every reply over whole;
// the lines users have do not: a UART delivers one byte as each stop bit ends, a USB adapter in
// bursts when its latency timer runs out (or its packet is full), a slow or busy controller
// with a pause before each byte. What the host sends reaches the controller at once on each.
struct LineModel {
  enum class Kind {
    kWhole,  // each output whole, the moment it is made (the default)
    kUart,   // one byte after another at the line rate (ten bits a byte at the baud rate)
    kUsb,    // the UART's bytes collected by an adapter and handed over in packets
    kSlow,   // one byte after another, each after a pause of its own
  };
  Kind kind = Kind::kWhole;
  // kUsb: the adapter's latency timer; kSlow: the pause before each byte. In seconds.
  double interval = 0.0;

  bool operator==(const LineModel&) const = default;
};

// "whole", "uart", "usb:MS" (the latency timer, e.g. usb:1, usb:16) or "slow:MS" (the pause
// before each byte, e.g. slow:0.5); milliseconds may have decimals. Nothing for any other text.
std::optional<LineModel> ParseLineModel(std::string_view text);
// The text form ParseLineModel reads.
std::string LineModelName(const LineModel& line);

}  // namespace brellix::sim
