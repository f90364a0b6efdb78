// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The active tool frame, its name, and the controller's memory commands.
#include "automation/Error.h"
#include "link/ControllerImpl.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix {

std::int16_t ControllerImpl::ActiveFrame() {
  if (activeFrame.known) return activeFrame.value;
  std::string reply = SendCommand("TF");
  // The frame number is the one character before the first ")".
  std::size_t paren = reply.find(')');
  if (paren == std::string::npos || paren == 0) {
    throw automation::RuntimeError(automation::runtime::kInvalidArgument);
  }
  char digit = reply[paren - 1];
  std::int16_t frame = dataMode == DataMode::Binary ? static_cast<std::int16_t>(wire::Byte(digit))
                                                    : link::ToInt16(std::string_view(&digit, 1));
  activeFrame.Set(frame);
  return frame;
}

void ControllerImpl::ActiveFrame(std::int16_t value) {
  // Compared with the cached number even when it was never read: selecting the frame the
  // object already believes active costs nothing.
  if (value == activeFrame.value) return;
  SendCommand("TF" + link::Decimal(value));
  activeFrame.value = value;
  calInfoKnown = false;
  toolFrameDataKnown = false;
  frameName.Forget();
  calMatrixKnown = false;
  ReadCalibrationInfo();
}

std::string ControllerImpl::FrameName() {
  if (frameName.known) return frameName.value;
  std::string reply = SendCommand("TF");
  std::size_t paren = reply.find(')');
  std::size_t i = paren == std::string::npos ? 0 : paren + 1;
  while (i < reply.size() && reply[i] == ' ') ++i;
  std::string name;
  while (i < reply.size() && reply[i] != ' ' && reply[i] != ',' && reply[i] != '\0') {
    name += reply[i++];
  }
  frameName.Set(name);
  return name;
}

void ControllerImpl::DeleteToolFrame(std::int16_t index) {
  SendCommand("TD" + link::Decimal(index));
}

void ControllerImpl::StoreRunMemory() {
  SendCommand("RS", 0.6);
}

void ControllerImpl::LoadPermanentMemory() {
  SendCommand("RL");
  calMatrixKnown = false;
  activeFrame.Forget();
  frameName.Forget();
}

}  // namespace brellix
