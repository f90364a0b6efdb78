// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <vector>

#include "HostClock.h"
#include "dashboard/AccessKeys.h"
#include "dashboard/Changes.h"
#include "dashboard/PageBoard.h"
#include "dashboard/Station.h"
#include "dashboard/Uploads.h"
#include "dashboard/WriterClaim.h"

namespace brellix::cli::dashboard {

// What the server serves and whom it lets see and change what.
struct ServerParts {
  std::vector<Station*> stations;
  PageBoard* board = nullptr;
  WriterClaim* claim = nullptr;
  Changes* changes = nullptr;
  const HostClock* clock = nullptr;
  Uploads* uploads = nullptr;
  AccessKeys* access = nullptr;
};

}  // namespace brellix::cli::dashboard
