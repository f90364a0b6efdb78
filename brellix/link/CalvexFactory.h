// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "brellix/Export.h"
#include "calvex/CalvexWriterInterface.h"

namespace brellix {

// A new calibration file model, "Calvex.CalvexWriter", created at run time from libcalvex:
// first the copy beside libbrellix, then whichever the system's search for a library finds. Once
// loaded, libcalvex stays for the rest of the process. A missing library fails with an error
// that names what was looked for.
BRELLIX_API std::shared_ptr<calvex::CalvexWriterInterface> CreateCalvexWriter();

// A calibration file loaded for a transfer to the controller (a download, a verification, a
// store of its calibration information). A file that lacks a value the transfer needs (one cut
// short, which reads without an error) is refused with error 2486 naming what it lacks.
std::shared_ptr<calvex::CalvexWriterInterface> LoadCalFileForTransfer(const std::string& fileName);

// How a Controller reads a calibration file for a transfer: LoadCalFileForTransfer, unless its
// tests put a reader of their own in its place to see how often a member reads its file.
using CalFileReader =
    std::function<std::shared_ptr<calvex::CalvexWriterInterface>(const std::string& fileName)>;

// Loads libcalvex now, if it is not loaded yet, so that no later member has to: every Controller
// does it when it is created. Under wine a library loaded after a COM port has waited for events
// a few times can hang the loader, and a host that reads a port before it downloads a
// calibration would meet that. A library that cannot be loaded now is not an error here.
BRELLIX_API void LoadCalvexLibrary() noexcept;

}  // namespace brellix
