#pragma once

#include <memory>

#include "brellix/Export.h"
#include "calvex/CalvexWriterInterface.h"

namespace brellix {

// A new calibration file model, "Calvex.CalvexWriter", created at run time from libcalvex:
// first the copy beside libbrellix, then whichever the loader's search path finds. The object
// keeps libcalvex loaded while it lives. A missing library fails with an error that names
// what was looked for.
BRELLIX_API std::shared_ptr<calvex::CalvexWriterInterface> CreateCalvexWriter();

}  // namespace brellix
