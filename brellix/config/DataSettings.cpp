// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Communication and data settings: how the controller formats what it sends, and the cache of
// the settings read back from it.
#include <algorithm>
#include <cctype>

#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(wire::Byte(c)));
  return text;
}

}  // namespace

using link::SaysEnabled;

void ControllerImpl::ForgetDataSettings() {
  useAnalog.Forget();
  commFastLevel.Forget();
  lfEnabledValue.Forget();
}

void ControllerImpl::DataMode(std::int16_t value) {
  EnsurePortOpen();
  const std::optional<brellix::DataMode> mode = DataModeOf(value);
  if (!mode) throw errors::InvalidDataMode(value);
  if (*mode == DataMode::Binary) {
    port->SetInputMode(0);
    SendCommand("CDB");
  } else {
    SendCommand("CDA");
  }
  dataMode = *mode;
}

void ControllerImpl::DataType(std::int16_t value) {
  const std::optional<brellix::DataType> type = DataTypeOf(value);
  if (!type) throw errors::InvalidDataType(value);
  SendCommand("CD" + std::string(DataTypeLetter(*type)));
  dataType = *type;
}

void ControllerImpl::checkSum(bool value) {
  SendCommand(value ? "CDE" : "CDU");
  checkSumOn = value;
}

bool ControllerImpl::UseAnalog() {
  if (!useAnalog.known) useAnalog.Set(SaysEnabled(SendCommand("CA")));
  return useAnalog.value;
}

void ControllerImpl::UseAnalog(bool value) {
  SendCommand(value ? "CA1" : "CA0");
  useAnalog.value = value;
}

std::int16_t ControllerImpl::CommFastLevel() {
  if (commFastLevel.known) return commFastLevel.value;
  const std::string reply = SendCommand("CF");
  std::int16_t level = 0;
  if (!link::ContainsNoCase(reply, "disabled")) {
    // The level is the character after "Fast mode" and a space; without "Fast mode" it is
    // the tenth character of the reply.
    const std::size_t mode = link::FindNoCase(reply, "Fast mode");
    const std::size_t at = (mode == std::string::npos ? 0 : mode + 1) + 9;
    if (at >= reply.size() || !std::isdigit(wire::Byte(reply[at]))) {
      throw automation::RuntimeError(automation::runtime::kTypeMismatch);
    }
    level = static_cast<std::int16_t>(reply[at] - '0');
  }
  commFastLevel.Set(level);
  return level;
}

void ControllerImpl::CommFastLevel(std::int16_t value) {
  SendCommand("CF" + std::to_string(value));
  commFastLevel.value = value;
}

bool ControllerImpl::lfEnabled() {
  if (!lfEnabledValue.known) lfEnabledValue.Set(SaysEnabled(SendCommand("CL")));
  return lfEnabledValue.value;
}

void ControllerImpl::lfEnabled(bool value) {
  SendCommand(value ? "CL1" : "CL0");
  lfEnabledValue.value = value;
}

void ControllerImpl::EnableAxes(const std::string& axes) {
  const std::string wanted = Upper(axes);
  unsigned mask = 0;
  for (std::size_t i = 0; i < axisNames.size(); ++i) {
    const std::string name = Upper(axisNames[i]);
    axisEnabled[i] = wanted.find(name) != std::string::npos;
    if (!axisEnabled[i]) continue;
    // The resultants FR and TR are output but carry no field of their own in a record: the
    // record format counts FX..TZ only.
    mask |= 1u << i;
  }
  SendCommand("CV" + link::Hex(mask));
}

bool ControllerImpl::IsEnabled(const std::string& axisName) const {
  const std::string name = Upper(axisName);
  for (std::size_t i = 0; i < axisNames.size(); ++i) {
    if (name == axisNames[i] && axisEnabled[i]) return true;
  }
  return false;
}

}  // namespace brellix
