// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The library's own version and the controller generation as the host sees it.
#include "link/ControllerImpl.h"

namespace brellix {

std::string ControllerImpl::version() const {
  return std::to_string(BRELLIX_VERSION_MAJOR) + "." + std::to_string(BRELLIX_VERSION_MINOR) + "." +
         std::to_string(BRELLIX_VERSION_PATCH);
}

std::int16_t ControllerImpl::ControllerVersion() const {
  return generation.ControllerVersion();
}

void ControllerImpl::ControllerVersion(std::int16_t) {
  ui->MessageBox("The controllerversion cannot be set", "", MessageButtons::Ok, MessageIcon::None);
}

}  // namespace brellix
