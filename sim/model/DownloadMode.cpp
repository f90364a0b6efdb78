// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's matrix download ("DT": 16-bit integer entries, "DF": single-precision entries,
// firmware 6.0 and later).
//
// Layout, derived from the component's download: the command line is echoed and answered with
// ACK alone, and the controller then takes bytes, not lines. The first is the tool frame byte
// (echoed, not acknowledged); then every byte of the matrix (8 rows of 8 entries, high byte
// first; rows 6 and 7 are padding) and of the tool frame transform (six 16-bit words in either
// encoding) is echoed, and the host answers each echo with ACK, to which the controller says
// nothing. After the last ACK the controller stores the matrix and prompts (nl, ">"). Anything
// but ACK where an ACK belongs ends the download with a refusal.

#include <algorithm>
#include <bit>
#include <cstring>

#include "CommandArgs.h"
#include "ModelCore.h"
#include "ReplyText.h"
#include "brellix/WireBytes.h"

namespace brellix::sim {
namespace {

constexpr int kMatrixRows = 8;  // the six axes and two rows of padding
constexpr int kTransformWords = 6;
// Storing the matrix takes the controller a moment before it prompts again.
constexpr double kStoreDelay = 0.05;

std::size_t DownloadLength(bool floating) {
  return static_cast<std::size_t>(kMatrixRows * 8 * (floating ? 4 : 2) + kTransformWords * 2);
}

}  // namespace

Reply ModelCore::IntegerMatrixDownload(std::string_view args) {
  return StartDownload(args, false);
}

Reply ModelCore::FloatMatrixDownload(std::string_view args) {
  if (options.FirmwareNumber() < 6.0) return Refuse(code::kUnknownCommand, "Unknown command");
  return StartDownload(args, true);
}

Reply ModelCore::StartDownload(std::string_view args, bool floating) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  download_ = Download{};
  download_.floating = floating;
  mode_ = Mode::Download;
  return {std::string(1, wire::kAck)};
}

void ModelCore::HandleDownloadByte(char c) {
  if (download_.awaitingAck) {
    if (c != wire::kAck) {
      AbortDownload();
      return;
    }
    download_.awaitingAck = false;
    if (download_.bytes.size() == DownloadLength(download_.floating)) FinishDownload();
    return;
  }
  const std::uint64_t n = ++download_.received;
  // The download's own faults strike here, at the byte they name (the line's strike on the
  // line, FaultLine); silence before a refusal before a wrong byte, should two name one byte.
  auto here = [&](const LineFault& f, FaultKind kind) {
    return f.phase == FaultPhase::kDownload && f.at == n && f.kind == kind;
  };
  auto set = [&](FaultKind kind) { return downloadFault_ && here(*downloadFault_, kind); };
  auto strikes = [&](FaultKind kind) {
    return set(kind) || std::any_of(options.faults.begin(), options.faults.end(),
                                    [&](const LineFault& f) { return here(f, kind); });
  };
  if (strikes(FaultKind::kSilence)) {
    silenced_ = true;
    silencedBySetFault_ = set(FaultKind::kSilence);
    return;
  }
  if (strikes(FaultKind::kNakForAck)) {
    AbortDownload();
    return;
  }
  Emit(std::string_view(&c, 1));
  auto byte = static_cast<std::uint8_t>(c);
  if (strikes(FaultKind::kWrongByte)) byte ^= 0x80;
  if (download_.frame < 0) {
    download_.frame = byte;
    return;
  }
  download_.bytes.push_back(byte);
  download_.awaitingAck = true;
}

void ModelCore::SetDownloadFault(const LineFault& fault) {
  ClearDownloadFault();
  downloadFault_ = fault;
}

void ModelCore::ClearDownloadFault() {
  downloadFault_.reset();
  if (silencedBySetFault_) silenced_ = false;
  silencedBySetFault_ = false;
}

void ModelCore::AbortDownload() {
  mode_ = Mode::Command;
  download_ = Download{};
  Emit(std::string(1, wire::kNak) + Report(code::kDownloadAborted, "Download aborted") + Nl() +
       ">");
}

void ModelCore::FinishDownload() {
  const Download d = download_;
  download_ = Download{};
  mode_ = Mode::Command;
  if (d.frame >= kFrameCount) {
    Emit(std::string(1, wire::kNak) + Report(code::kNoSuchFrame, "Tool frame not defined") + Nl() +
             ">",
         kStoreDelay);
    return;
  }
  ToolFrame& frame = state.run.frames[static_cast<std::size_t>(d.frame)];
  if (!frame.defined) {
    frame = ToolFrame{};
    frame.defined = true;
    frame.name = "FRAME" + std::to_string(d.frame);
    frame.calInfo.fill(0xFF);
  }
  FrameCalibration& cal = frame.calibration;
  std::size_t at = 0;
  auto next16 = [&] {
    auto v = static_cast<std::uint16_t>(d.bytes[at] << 8 | d.bytes[at + 1]);
    at += 2;
    return static_cast<std::int16_t>(v);
  };
  auto next32 = [&] {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | d.bytes[at++];
    return std::bit_cast<float>(v);
  };
  cal.floatEncoding = d.floating;
  for (int row = 0; row < kMatrixRows; ++row) {
    for (int col = 0; col < 8; ++col) {
      // The two rows of padding are taken and dropped.
      if (d.floating) {
        float v = next32();
        if (row < 6) cal.floatMatrix[row][col] = v;
      } else {
        std::int16_t v = next16();
        if (row < 6) cal.matrix[row][col] = v;
      }
    }
  }
  for (std::int16_t& word : frame.transform) word = next16();
  state.run.matrix16 = d.floating;
  Emit(Nl() + ">", kStoreDelay);
}

}  // namespace brellix::sim
