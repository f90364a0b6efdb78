// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's side of a calibration download: the preamble, the matrix, the settings.
#include <bit>
#include <cmath>

#include "brellix/WireBytes.h"
#include "calibration/TransferProcedures.h"
#include "calibration/TransferText.h"
#include "link/ReplyText.h"

namespace brellix::calibration {
namespace {

std::string Pair(int row, int col) {
  return "(" + std::to_string(row) + "," + std::to_string(col) + ")";
}

// Counts per unit as the controller takes them: whole, and never below 1.
std::string CountsText(double counts) {
  return counts < 1 ? std::string("1") : RoundText(counts);
}

}  // namespace

void DownloadCalibration(CalTransfer& t, ProgressView& progress, std::int16_t toolFrame) {
  CalFileSnapshot& cal = t.calFile;
  const std::int16_t frame = DownloadFrame(toolFrame, cal);
  CheckControllerCanTake(cal, t.generation.Newer());
  const bool floating = t.generation.sixteenBitMatrix;
  t.statusLabel = &progress;
  auto step = [&] { CalTransfer::StepProgress(progress); };
  // Every step label is a point where the download may stop at the host's request: a word has
  // been echoed and acknowledged whole, or a settings line answered.
  auto label = [&](const std::string& text) {
    progress.SetLabel(text);
    t.YieldOrStop(StepText(text));
  };

  t.calPort->PurgeBuffers(12);
  progress.SetMinimum(1);
  progress.SetMaximum(128);
  progress.SetValue(1);
  t.transferLog.clear();
  t.transferError = false;

  // The preamble: ASCII records, diagnostic output off, unlocked, then download mode.
  t.SendCalCommand("CD A");
  step();
  t.Pause(0.3);
  t.SendCalCommand("DGN,6");
  t.SendCalCommand(UpperUnlockCode());
  step();
  t.ReadWhileWaiting(wire::kPrompt);
  t.YieldOrStop("before its matrix");
  t.SendLine(floating ? "DF" : "DT");
  // From here the controller takes bytes, not lines, until the last word of the transform.
  t.inDownloadMode = true;
  t.matrixBegun = true;
  step();
  t.sending = "the tool frame byte";
  t.SendByteEchoed(static_cast<std::uint8_t>(frame & 0xFF));
  step();
  t.Pause(0.3);
  if (t.transferError) return;

  // The six rows of the matrix, gauge by gauge.
  progress.SetLabel("Downloading Matrix");
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 8; ++col) {
      t.Pause(0.3);
      t.sending = "matrix entry " + Pair(row, col);
      if (floating) {
        t.SendWord32(std::bit_cast<std::uint32_t>(static_cast<float>(cal.matrix[row][col])));
      } else {
        t.SendWord16(cal.intMatrix[row][col]);
      }
      label("Downloading Matrix" + Pair(row, col));
      step();
      if (t.transferError) {
        t.Pause(0.3);
        t.Log(t.calPort->Read(t.calPort->InputCount()));
        return;
      }
    }
  }
  // The controller's matrix has eight rows; the last two are zeros.
  for (int row = 1; row <= 2; ++row) {
    for (int col = 0; col < 8; ++col) {
      t.Pause(0.3);
      label("Downloading Matrix" + Pair(row + 5, col));
      t.sending = "matrix entry " + Pair(row + 5, col);
      if (floating) {
        t.SendWord32(0);
      } else {
        t.SendWord16(0);
      }
      step();
      if (t.transferError) return;
    }
  }
  // The tool frame's transform: six zero words in either encoding.
  progress.SetLabel("Downloading Tool Frame Info");
  for (int i = 1; i <= 6; ++i) {
    t.Pause(0.3);
    t.sending = "tool frame transform word " + std::to_string(i);
    t.SendWord16(0);
    step();
    label("Downloading Tool Frame Info " + std::to_string(i));
    if (t.transferError) return;
  }
  if (t.transferError) return;
  t.DrainReply();
  t.inDownloadMode = false;
  t.Pause(0.3);

  // The settings. Older controllers keep six characters of the serial number. A setting the
  // controller refuses stops the download before the run-time memory is saved.
  t.refusalFails = true;
  if (cal.serialNumber.size() > 6 && !floating) cal.serialNumber.erase(0, 2);
  const struct {
    const char* label;
    std::string command;
  } settings[] = {
      {"Setting Tool Frame Number", "TF " + link::Decimal(frame)},
      {"Setting Serial Number", "DN " + cal.serialNumber},
      {"DV3F", "DV3F"},
      {"Setting Scale", "DSfs," + link::Decimal(cal.matrixScale)},
      {"Setting Scale", "DSts," + link::Decimal(cal.matrixScale)},
      {"Setting ForceCounts", "DSfc," + CountsText(cal.countsPerForce)},
      {"Setting TorqueCounts", "DStc," + CountsText(cal.countsPerTorque)},
      {"Setting MaxForce", "DSfr," + RoundText(cal.maxForce)},
      {"Setting MaxTorque", "DStr," + RoundText(cal.maxTorque)},
      {"Setting Thermistor", "DSbt," + link::Decimal(cal.thermistor)},
      {"Setting Thermistor", "DSgt," + link::Decimal(cal.thermistor)},
  };
  // A controller that fell silent ends the download at once instead of a time-out per line.
  for (const auto& s : settings) {
    t.StepCommand(s.label, s.command);
    step();
    if (t.transferError) return;
  }
  for (int i = 0; i < 6; ++i) {
    label("Setting Gain Slope and Bias Slope " + std::to_string(i));
    const std::string axis = std::to_string(i) + ",";
    for (const std::string& command :
         {"DSbv," + axis + "0", "DSbs," + axis + link::Decimal(cal.biasSlope[i]),
          "DSgv," + axis + "0", "DSgs," + axis + link::Decimal(cal.gainSlope)}) {
      t.SendCalCommand(command);
      step();
      t.Pause(0.3);
      if (t.transferError) return;
    }
  }
  t.SendCalCommand("dgn,8");
  step();
  t.Pause(0.3);
  if (t.transferError) return;
  for (int i = 0; i < 8; ++i) {
    label("Storing bias value " + std::to_string(i));
    // CheckControllerCanTake has made sure that 16 x unbiased fits 16 bits.
    const long value =
        t.generation.Newer() ? 32768L - 16L * cal.unbiasedVector[i] : cal.biasVector[i];
    t.SendCalCommand("DD" + std::to_string(i) + "," + link::Decimal(value));
    step();
    t.Pause(0.3);
    if (t.transferError) return;
  }
  t.StepCommand("Number of gages", "DGn," + link::Decimal(cal.numGages));
  step();
  if (t.transferError) return;
  if (floating) {
    for (int i = 0; i < 6; ++i) {
      const double f = i < 3 ? cal.countsPerForce : cal.countsPerTorque;
      const double r = std::nearbyint(f * cal.axisRange[i]);
      const double d = f < 1 ? 1.0 : std::nearbyint(f);
      t.SendCalCommand("dp" + std::to_string(i) + "," + FormatDecimal3(r / d));
      step();
      label("Setting analog range " + std::to_string(i));
      if (t.transferError) return;
    }
  } else {
    progress.SetValue(progress.Value() + 6.0f);
  }
  label("Saving Run-Time Memory");
  t.refusalFails = false;
  t.SendLine("RS");
  step();
  t.Pause(0.3);
  if (t.transferError) return;
  t.DrainReply();
  step();
  progress.SetLabel("");
  t.transferLog.clear();
}

}  // namespace brellix::calibration
