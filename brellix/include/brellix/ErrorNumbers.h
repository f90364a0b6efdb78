// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>

#include "automation/Error.h"

namespace brellix {

/// The numbers of the errors a Controller reports itself: automation::kObjectErrorBase + offset.
/// A controller's own error code c arrives as offset 2470 + c.
namespace errc {
/// automation::kObjectErrorBase + offset.
constexpr std::uint32_t Number(int offset) {
  return automation::kObjectErrorBase + static_cast<std::uint32_t>(offset);
}
/// "Open Failed on NAME."
inline constexpr std::uint32_t kOpenFailed = Number(2470);
/// "Open Succeeded, but another application may be using NAME."
inline constexpr std::uint32_t kOpenInUse = Number(2471);
/// "QS" or Ctrl-T given to SendCommand
inline constexpr std::uint32_t kCommandNotAllowed = Number(2473);
/// An empty or blank command line
inline constexpr std::uint32_t kEmptyCommand = Number(2474);
/// A value the object does not take (a data mode, a data type, a name, a start-up buffer)
inline constexpr std::uint32_t kInvalidValue = Number(2476);
/// The controller did not answer within the time-out
inline constexpr std::uint32_t kNotResponding = Number(2477);
/// "No port has been opened successfully."
inline constexpr std::uint32_t kNoPortOpen = Number(2478);
/// A binary record whose checksum is wrong
inline constexpr std::uint32_t kChecksumFailed = Number(2479);
/// ReadStreaming without StartStreaming
inline constexpr std::uint32_t kStreamingNotStarted = Number(2480);
/// The calibration information of a tool frame could not be read
inline constexpr std::uint32_t kCalibrationInfo = Number(2481);
/// "Microcode is corrupt": only the boot loader answers
inline constexpr std::uint32_t kMicrocodeCorrupt = Number(2482);
/// A 16-bit download into a controller before 6.0
inline constexpr std::uint32_t kNo16BitDownloads = Number(2483);
/// The controller's memory was corrupted, and RestoreMemory is off
inline constexpr std::uint32_t kNvramCorrupted = Number(2484);
/// A data record that does not have the shape of the data format the object assumes.
inline constexpr std::uint32_t kRecordShape = Number(2485);
/// A microcode update's second wrong echo in one "FW" line, or a block outside the controller's
/// memory.
inline constexpr std::uint32_t kFwCommandFailed = Number(2487);
/// A controller that fell silent during a microcode update, or would not stop sending.
inline constexpr std::uint32_t kMicrocodeSilent = Number(2488);
/// An upload log that cannot be written; the update sends nothing then.
inline constexpr std::uint32_t kUploadLogFailed = Number(2489);
/// Calibration information that could not be written into an older controller's memory: the
/// memory editor stopped answering, or kept sending something else, while the record was
/// written; or a store without the restart that told the generation.
inline constexpr std::uint32_t kCalInfoNotStored = Number(2490);
/// A read or a write on a port whose device has gone: unplugged, closed at its other end.
inline constexpr std::uint32_t kDeviceGone = Number(2491);
/// A long write (a store of calibration information, a download, a verification, a microcode
/// update) that stopped at the host's request (Controller::Interrupt), where the controller was
/// left consistent; the detail says what the controller holds then.
inline constexpr std::uint32_t kInterrupted = Number(2492);
/// A microcode file that is not a sound S-record file: error 1, outside the object numbers.
inline constexpr std::uint32_t kMicrocodeFileChecksum = 1;
/// The number of the controller's error code c: its refusals and reports.
constexpr std::uint32_t FromController(int code) {
  return Number(2470 + code);
}
/// A calibration file the controller cannot take: a matrix that cannot be scaled to 16 bits, a
/// value that does not fit what the controller stores. Refused before anything is sent.
inline constexpr std::uint32_t kCalFileNotAccepted = Number(2486);
}  // namespace errc

}  // namespace brellix
