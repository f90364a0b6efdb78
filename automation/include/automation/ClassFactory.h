// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <new>

#include "automation/Creation.h"
#include "automation/Identity.h"

namespace automation {

/// What a component library's exported factory does for its one creatable class: an object of
/// Class (which names its identity as Class::kClassId and answers Supports for the interfaces
/// it serves), handed out through Interface, the one vtable that serves every interface
/// identity the class supports. Returns a FactoryStatus as an int; nothing leaves the
/// function, since the caller reached it through the loader.
template <class Class, class Interface>
int ServeCreation(const Identity* classId, const Identity* interfaceId, void** object) noexcept {
  if (object == nullptr) return static_cast<int>(FactoryStatus::kUnsupportedInterface);
  *object = nullptr;
  if (classId == nullptr || *classId != Class::kClassId) {
    return static_cast<int>(FactoryStatus::kUnknownClass);
  }
  if (interfaceId == nullptr) return static_cast<int>(FactoryStatus::kUnsupportedInterface);
  Class* created = nullptr;
  try {
    created = new Class();
  } catch (const std::bad_alloc&) {
    return static_cast<int>(FactoryStatus::kOutOfMemory);
  } catch (...) {
    return static_cast<int>(FactoryStatus::kConstructionFailed);
  }
  if (!created->Supports(*interfaceId)) {
    delete created;
    return static_cast<int>(FactoryStatus::kUnsupportedInterface);
  }
  *object = static_cast<Interface*>(created);
  return static_cast<int>(FactoryStatus::kCreated);
}

}  // namespace automation
