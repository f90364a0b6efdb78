/*
 * Creates the calibration file model by its class name, handing over this library's folder as the
 * place to look.
 */
#include "calibration/CalvexFactory.h"

#include "automation/Creation.h"
#include "link/LibraryFolder.h"

namespace brellix {

std::shared_ptr<calvex::CalvexWriterInterface> CreateCalvexWriter() {
  return automation::CreateObject<calvex::CalvexWriterInterface>("Calvex.CalvexWriter",
                                                                 FolderOfThisLibrary());
}

}  // namespace brellix
