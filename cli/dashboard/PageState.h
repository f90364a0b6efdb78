// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "Json.h"
#include "dashboard/ServerParts.h"
#include "dashboard/Station.h"

namespace brellix::cli::dashboard {

// What a tab is shown of the whole dashboard: its own role, whether some tab writes, the time
// origin, every controller, the questions waiting and the progress of long transfers.
Json PageStateJson(const ServerParts& parts, bool writer, double now);

// One controller's new records for the page: their host times, status codes and FX..TZ in the
// units the batch names, axis by axis.
std::string RecordsJson(int station, const Station::Batch& batch);

}  // namespace brellix::cli::dashboard
