// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>

namespace brellix::link {

// What a restart's banner told of the controller's firmware: the older generation (before 6.0:
// 12-bit matrices only, the calibration information at a fixed place of the memory editor) or
// the newer one, which may have a 16-bit matrix loaded (then records have wide fields). Until a
// restart tells it, the object assumes what it assumed before (the older generation at first),
// and says that it does not know.
struct Generation {
  enum class Firmware : std::uint8_t { Older, Newer };

  Firmware firmware = Firmware::Older;
  // A 16-bit matrix is in use: wide record fields, calibration counts by sixteenths.
  bool sixteenBitMatrix = false;
  // Older firmware: where the memory editor keeps frame 0's calibration information.
  std::int32_t calInfoBaseAddress = 0;
  // A restart told the above since the port was opened.
  bool known = false;

  // Told by a banner of `firmwareVersion`, "Loaded:" standing in it or not. An older banner
  // also tells where the calibration information is; a newer one leaves that as it was.
  void Told(double firmwareVersion, bool loaded) {
    if (firmwareVersion < 6.0) {
      firmware = Firmware::Older;
      sixteenBitMatrix = false;
      calInfoBaseAddress = 56552;  // DCE8
    } else {
      firmware = Firmware::Newer;
      sixteenBitMatrix = loaded;
    }
    known = true;
  }
  // Firmware 6.0 or later: takes 16-bit matrices, keeps calibration information by "DX"/"TT".
  bool Newer() const { return firmware == Firmware::Newer; }
  // The ControllerVersion property: 1 while a 16-bit matrix is in use.
  std::int16_t ControllerVersion() const { return sixteenBitMatrix ? 1 : 0; }
};

}  // namespace brellix::link
