// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <algorithm>
#include <string>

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

// CalvexWriter::MissingValues for a client that reaches the model through its interface alone
// (calvex/CalvexWriterInterface.h, MissingValuesFunction).
extern "C" CALVEX_API long CalvexMissingValues(const calvex::CalvexWriterInterface* file,
                                               char* text, std::size_t size) {
  const auto* writer = dynamic_cast<const calvex::CalvexWriter*>(file);
  if (writer == nullptr) return -1;
  const std::string missing = writer->MissingValues();
  if (text != nullptr && size > 0) {
    const std::size_t n = std::min(missing.size(), size - 1);
    std::copy_n(missing.data(), n, text);
    text[n] = '\0';
  }
  return static_cast<long>(missing.size());
}
