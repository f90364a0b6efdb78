#pragma once

#include <memory>
#include <string>

#include "brellix/Export.h"
#include "calvex/CalvexWriterInterface.h"

namespace brellix {

// A new calibration file model, "Calvex.CalvexWriter", created at run time from libcalvex:
// first the copy beside libbrellix, then whichever the loader's search path finds. The object
// keeps libcalvex loaded while it lives. A missing library fails with an error that names
// what was looked for.
BRELLIX_API std::shared_ptr<calvex::CalvexWriterInterface> CreateCalvexWriter();

// A calibration file loaded for a transfer to the controller (a download, a verification, a
// store of its calibration information). A file that lacks a value the transfer needs (one cut
// short, which reads without an error) is refused with error 2486 naming what it lacks.
std::shared_ptr<calvex::CalvexWriterInterface> LoadCalFileForTransfer(const std::string& fileName);

}  // namespace brellix
