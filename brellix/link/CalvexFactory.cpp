// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/CalvexFactory.h"

#include <mutex>
#include <optional>

#include "automation/Creation.h"
#include "link/Errors.h"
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

namespace {

// What a model created from libcalvex lacks after its last Load, asked of the library itself:
// the interface has no member for it.
std::string MissingValuesOf(const calvex::CalvexWriterInterface& file) {
  const automation::ClassRegistration* entry =
      automation::FindRegisteredClass("Calvex.CalvexWriter");
  // The library the model came from: loaded already, so this finds it again.
  std::shared_ptr<void> library =
      automation::detail::OpenComponentLibrary(*entry, FolderOfThisLibrary());
  void* symbol = automation::detail::FindLibrarySymbol(library, calvex::kMissingValuesSymbol);
  if (symbol == nullptr) {
    throw automation::detail::CannotCreate(
        entry->className, "library " + std::string(entry->libraryFile) + " has no " +
                              calvex::kMissingValuesSymbol + ": it is older than this library");
  }
  const auto missingValues = reinterpret_cast<calvex::MissingValuesFunction>(symbol);
  std::string text(256, '\0');
  long length = missingValues(&file, text.data(), text.size());
  if (length >= static_cast<long>(text.size())) {
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    length = missingValues(&file, text.data(), text.size());
  }
  if (length < 0) {
    throw automation::detail::CannotCreate(entry->className,
                                           "the calibration file model is not libcalvex's own");
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

std::shared_ptr<calvex::CalvexWriterInterface> LoadCalFileForTransfer(const std::string& fileName) {
  std::shared_ptr<calvex::CalvexWriterInterface> file = CreateCalvexWriter();
  file->Load(fileName);
  const std::string missing = MissingValuesOf(*file);
  if (!missing.empty()) {
    throw errors::CalFileNotAccepted(fileName + " is incomplete: it lacks " + missing);
  }
  return file;
}

}  // namespace brellix
