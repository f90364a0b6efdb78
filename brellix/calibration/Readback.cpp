// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Reading the calibration back from the controller: the matrix of the active tool frame and the
// transducer's thermistor.
#include <functional>
#include <vector>

#include "automation/Error.h"
#include "calibration/MatrixDump.h"
#include "link/ControllerImpl.h"
#include "link/ReplyText.h"
#include "link/UnlockCodeCase.h"

namespace brellix {

double ControllerImpl::calibrationMatrix(std::int16_t row, std::int16_t col) {
  if (!calMatrixKnown) LoadCalibrationInfo();
  if (row < 0 || row > 5 || col < 0 || col > 7) {
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  }
  return calMatrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void ControllerImpl::LoadCalibrationInfo() {
  // Kept only once the whole dump was read: a failed read leaves the matrix unknown.
  calMatrix = dataMode == DataMode::Binary ? ReadMatrixBinary() : ReadMatrixText();
  calMatrixKnown = true;
}

std::array<std::array<double, 8>, 6> ControllerImpl::ReadMatrixText() {
  SendCommand(LowerUnlockCode());
  const std::int16_t scale = calibration::TextDumpScale(SendCommand("DS"));
  return calibration::ReadTextMatrixDump(SendCommand("QC"), scale);
}

std::array<std::array<double, 8>, 6> ControllerImpl::ReadMatrixBinary() {
  SendCommand(LowerUnlockCode());
  const std::int16_t scale = calibration::BinaryDumpScale(SendCommand("ds"));
  return calibration::ReadBinaryMatrixDump(SendCommand("QC"), scale);
}

std::int16_t ControllerImpl::thermistorValue() {
  // What is changed on the way is undone in reverse order, on success and on failure alike: a
  // controller left sending raw gauge channels would have every later record read as forces.
  std::vector<std::function<void()>> undo;
  // Runs the steps back, each once; quietly, the steps after a failure are still tried.
  auto restore = [&undo](bool quietly) {
    while (!undo.empty()) {
      const std::function<void()> step = std::move(undo.back());
      undo.pop_back();
      if (!quietly) {
        step();
        continue;
      }
      try {
        step();
      } catch (const automation::Error&) {
      }
    }
  };
  std::string six;
  try {
    const bool monitoring = SensorMonitoring();
    SensorMonitoring(false);
    undo.emplace_back([this, monitoring] { SensorMonitoring(monitoring); });
    undo.emplace_back([this] {
      SendCommand("dgn, 6");
      SendCommand("dgo, 1");
    });
    SendCommand("dgn, 8");
    SendCommand("dgo, 0");
    const std::int16_t type = DataType();
    const std::int16_t mode = DataMode();
    undo.emplace_back([this, type, mode] {
      DataType(type);
      DataMode(mode);
    });
    DataType(1);
    DataMode(0);
    const std::string reply = SendCommand("qr");
    // The thermistor is the sixth value of the record: the characters 36 to 41 after its first
    // comma.
    const std::size_t comma = reply.find(',');
    const std::string rest = comma == std::string::npos ? reply : reply.substr(comma + 1);
    six = rest.size() > 35 ? rest.substr(35, 6) : std::string();
    restore(false);
  } catch (const automation::Error&) {
    // The first failure is the one the caller sees.
    restore(true);
    throw;
  }
  // Converted once everything is put back, so that a reading that is no number leaves the
  // controller as it was.
  return link::ToInt16(six);
}

}  // namespace brellix
