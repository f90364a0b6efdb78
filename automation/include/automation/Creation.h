// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "automation/ComponentLibrary.h"
#include "automation/Error.h"
#include "automation/Identity.h"

namespace automation {

/// What a component library's factory answers.
enum class FactoryStatus : int {
  kCreated = 0,               ///< the object was made
  kUnknownClass = 1,          ///< the library has no class of that identity
  kUnsupportedInterface = 2,  ///< the class does not serve the interface asked for
  kOutOfMemory = 3,           ///< no memory for the object
  kConstructionFailed = 4,    ///< the class's constructor failed
};

/// The factory every component library exports with C linkage. It creates an object of the
/// class and hands it out through the interface asked for; the caller owns it and deletes it
/// through that interface.
using FactoryFunction = int (*)(const Identity* classId, const Identity* interfaceId,
                                void** object);

/// Where a creatable class lives: the table stands in for the machine's class registry.
struct ClassRegistration {
  std::string_view className;      ///< the name it is created by, "Calvex.CalvexWriter"
  Identity classId;                ///< the identity of the class
  std::string_view libraryFile;    ///< the library's file name on this system
  std::string_view factorySymbol;  ///< the name of the library's FactoryFunction
};

/// Every class that can be created by name: Calvex.CalvexWriter and Brellix.Controller.
inline constexpr ClassRegistration kRegisteredClasses[] = {
    {"Calvex.CalvexWriter", Identity::Parse("ef0a9be6-c18d-4125-a701-91559c12f15c"),
     AUTOMATION_LIBRARY_FILE("calvex", 0), "CalvexCreateObject"},
    {"Brellix.Controller", Identity::Parse("624bb91b-de8a-4e5e-8e81-c8bb37ba6d26"),
     AUTOMATION_LIBRARY_FILE("brellix", 0), "BrellixCreateObject"},
};

/// The registration of the class of that name, or null.
constexpr const ClassRegistration* FindRegisteredClass(std::string_view className) {
  for (const ClassRegistration& entry : kRegisteredClasses) {
    if (entry.className == className) return &entry;
  }
  return nullptr;
}

namespace detail {

inline Error CannotCreate(std::string_view className, const std::string& why) {
  return Error(runtime::kCannotCreateObject,
               "Cannot create object " + std::string(className) + ": " + why);
}

// Loads the class's library, from firstDirectory when it holds it, else by the loader's search
// path. The handle unloads the library when the last holder lets go.
inline std::shared_ptr<void> OpenComponentLibrary(const ClassRegistration& entry,
                                                  const std::filesystem::path& firstDirectory) {
  const std::string file(entry.libraryFile);
  std::string failures;
  std::shared_ptr<void> handle;
  if (!firstDirectory.empty()) {
    std::string failure;
    handle = LoadLibraryFile(firstDirectory / file, failure);
    if (handle == nullptr) failures = failure + "; ";
  }
  if (handle == nullptr) {
    std::string failure;
    handle = LoadLibraryFile(file, failure);
    if (handle == nullptr) failures += failure;
  }
  if (handle == nullptr) {
    std::string where =
        firstDirectory.empty() ? std::string() : "in " + firstDirectory.string() + " and ";
    throw CannotCreate(entry.className, "library " + file + " not found " + where +
                                            "on the loader's search path (" + failures + ")");
  }
  return handle;
}

}  // namespace detail

/// A creatable class whose library is loaded and whose factory is found: objects of it are
/// made without asking the loader again. The class keeps its library loaded while it, or an
/// object it made, lives.
class LoadedClass {
 public:
  /// The class of `entry`, made by `factory` of the loaded `library`.
  LoadedClass(const ClassRegistration& entry, std::shared_ptr<void> library,
              FactoryFunction factory)
      : entry_(&entry), library_(std::move(library)), factory_(factory) {}

  /// Where the class lives.
  const ClassRegistration& Registration() const { return *entry_; }

  /// A new object, handed out through Interface (which names its identity as
  /// Interface::kInterfaceId). Fails with error 429 "Cannot create object NAME: ..." and the
  /// reason: a class or interface the library does not serve, no memory, a constructor that
  /// failed.
  template <class Interface>
  std::shared_ptr<Interface> Create() const {
    const ClassRegistration& entry = *entry_;
    const Identity interfaceId = Interface::kInterfaceId;
    void* object = nullptr;
    const auto status = static_cast<FactoryStatus>(factory_(&entry.classId, &interfaceId, &object));
    switch (status) {
      case FactoryStatus::kCreated:
        break;
      case FactoryStatus::kUnknownClass:
        throw detail::CannotCreate(entry.className, "library " + std::string(entry.libraryFile) +
                                                        " does not provide class " +
                                                        entry.classId.ToString());
      case FactoryStatus::kUnsupportedInterface:
        throw detail::CannotCreate(
            entry.className, "the class does not support interface " + interfaceId.ToString());
      case FactoryStatus::kOutOfMemory:
        throw detail::CannotCreate(entry.className, "out of memory");
      case FactoryStatus::kConstructionFailed:
        throw detail::CannotCreate(entry.className, "the object could not be constructed");
      default:
        throw detail::CannotCreate(entry.className, "the factory failed with status " +
                                                        std::to_string(static_cast<int>(status)));
    }
    if (object == nullptr) {
      throw detail::CannotCreate(entry.className, "the factory returned no object");
    }
    auto* typed = static_cast<Interface*>(object);
    return std::shared_ptr<Interface>(typed,
                                      [library = library_](Interface* created) { delete created; });
  }

 private:
  const ClassRegistration* entry_;
  std::shared_ptr<void> library_;
  FactoryFunction factory_;
};

/// Loads the library of the class an entry describes and finds its factory: in
/// `firstDirectory` first, then where the system looks for a library by name. Fails with error
/// 429 when the library is not found or has no factory.
inline LoadedClass LoadClass(const ClassRegistration& entry,
                             const std::filesystem::path& firstDirectory = {}) {
  std::shared_ptr<void> library = detail::OpenComponentLibrary(entry, firstDirectory);
  const std::string symbolName(entry.factorySymbol);
  void* symbol = detail::FindLibrarySymbol(library, symbolName);
  if (symbol == nullptr) {
    throw detail::CannotCreate(entry.className, "library " + std::string(entry.libraryFile) +
                                                    " has no factory " + symbolName);
  }
  // Both loaders hand out a function's address as a plain pointer that converts back to it.
  return LoadedClass(entry, std::move(library), reinterpret_cast<FactoryFunction>(symbol));
}

/// The registered class of that name ("Calvex.CalvexWriter"), loaded as LoadClass does; a name
/// that is not registered fails with error 429.
inline LoadedClass LoadClass(std::string_view className,
                             const std::filesystem::path& firstDirectory = {}) {
  const ClassRegistration* entry = FindRegisteredClass(className);
  if (entry == nullptr) throw detail::CannotCreate(className, "no class of that name is known");
  return LoadClass(*entry, firstDirectory);
}

/// Creates an object of the class an entry describes and returns it through Interface (which
/// names its identity as Interface::kInterfaceId). The object keeps its library loaded for as
/// long as it lives. Fails as LoadClass and LoadedClass::Create do.
template <class Interface>
std::shared_ptr<Interface> CreateObjectOf(const ClassRegistration& entry,
                                          const std::filesystem::path& firstDirectory = {}) {
  return LoadClass(entry, firstDirectory).Create<Interface>();
}

/// Creates an object of a registered class by its name ("Calvex.CalvexWriter",
/// "Brellix.Controller"): its library is looked for in firstDirectory first, then where the
/// system looks for a library by name (on Linux the loader's search path; on Windows the folder
/// of the module that calls, the program's folder, then the folders of PATH, never the current
/// folder). A name that is not registered fails with error 429.
template <class Interface>
std::shared_ptr<Interface> CreateObject(std::string_view className,
                                        const std::filesystem::path& firstDirectory = {}) {
  return LoadClass(className, firstDirectory).Create<Interface>();
}

}  // namespace automation
