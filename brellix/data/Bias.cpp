// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The bias lives in the controller: these members only tell it what to do with it.
#include "link/ControllerImpl.h"

namespace brellix {

void ControllerImpl::Bias() {
  SendCommand("SB");
}

void ControllerImpl::UnBias() {
  SendCommand("SU");
}

void ControllerImpl::DeleteAllBiases() {
  SendCommand("SZ");
}

}  // namespace brellix
