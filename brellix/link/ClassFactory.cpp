// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The library's class factory: "Brellix.Controller" created by name through its interface.
#include "automation/ClassFactory.h"

#include "automation/Creation.h"
#include "automation/Identity.h"
#include "brellix/Export.h"
#include "link/ControllerImpl.h"

namespace {

// The registry entry must exist (reading through a null entry stops the compilation) and agree
// with the class.
constexpr const automation::ClassRegistration* kRegistration =
    automation::FindRegisteredClass("Brellix.Controller");
static_assert(kRegistration->classId == brellix::Controller::kClassId,
              "the class registry must name Controller by its own class identity");
static_assert(kRegistration->libraryFile == BRELLIX_SONAME,
              "the class registry must name this library by its soname");

}  // namespace

namespace brellix {

bool ControllerImpl::Supports(const automation::Identity& interfaceId) const noexcept {
  return automation::AnswersTo<ControllerInterface>(interfaceId);
}

}  // namespace brellix

// An object of the class asked for, through the interface asked for: a Controller on the
// machine's own port and clock with a headless user interface. The caller owns the object and
// deletes it through that interface.
extern "C" BRELLIX_API int BrellixCreateObject(const automation::Identity* classId,
                                               const automation::Identity* interfaceId,
                                               void** object) {
  return automation::ServeCreation<brellix::Controller, brellix::ControllerInterface>(
      classId, interfaceId, object);
}
