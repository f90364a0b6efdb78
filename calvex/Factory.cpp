#include "CalvexWriterImpl.h"
#include "automation/ClassFactory.h"
#include "automation/Creation.h"
#include "automation/Identity.h"
#include "calvex/Export.h"

namespace {

// The registry entry must exist (reading through a null entry stops the compilation) and agree
// with the class.
constexpr const automation::ClassRegistration* kRegistration =
    automation::FindRegisteredClass("Calvex.CalvexWriter");
static_assert(kRegistration->classId == calvex::CalvexWriter::kClassId,
              "the class registry must name CalvexWriter by its own class identity");
static_assert(kRegistration->libraryFile == CALVEX_SONAME,
              "the class registry must name this library by its soname");

}  // namespace

// The library's class factory: an object of the class asked for, through the interface asked
// for. The caller owns the object and deletes it through that interface.
extern "C" CALVEX_API int CalvexCreateObject(const automation::Identity* classId,
                                             const automation::Identity* interfaceId,
                                             void** object) {
  return automation::ServeCreation<calvex::CalvexWriter, calvex::CalvexWriterInterface>(
      classId, interfaceId, object);
}
