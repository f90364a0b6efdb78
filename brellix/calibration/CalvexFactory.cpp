#include "calibration/CalvexFactory.h"

#include <mutex>
#include <optional>

#include "automation/Creation.h"
#include "link/LibraryFolder.h"

namespace brellix {
namespace {

// libcalvex once loaded, for the rest of the process: every later writer is made by its factory
// without the loader.
struct CalvexClass {
  std::mutex mutex;
  std::optional<automation::LoadedClass> loaded;
};

CalvexClass& Calvex() {
  static CalvexClass calvex;
  return calvex;
}

const automation::LoadedClass& LoadedCalvex(CalvexClass& calvex) {
  if (!calvex.loaded) {
    calvex.loaded = automation::LoadClass("Calvex.CalvexWriter", FolderOfThisLibrary());
  }
  return *calvex.loaded;
}

}  // namespace

void LoadCalvexLibrary() noexcept {
  CalvexClass& calvex = Calvex();
  std::lock_guard lock(calvex.mutex);
  try {
    LoadedCalvex(calvex);
  } catch (...) {
    // Without it the controller still reads and configures; the first member that needs a
    // calibration file tries again and reports what is missing.
  }
}

std::shared_ptr<calvex::CalvexWriterInterface> CreateCalvexWriter() {
  CalvexClass& calvex = Calvex();
  std::lock_guard lock(calvex.mutex);
  return LoadedCalvex(calvex).Create<calvex::CalvexWriterInterface>();
}

}  // namespace brellix
