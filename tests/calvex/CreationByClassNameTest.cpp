// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "automation/Creation.h"
#include "automation/Error.h"
#include "calvex/CalvexWriterInterface.h"
#include "link/CalvexFactory.h"

// This program links libbrellix and not libcalvex: libcalvex arrives only when a writer is
// created. CALVEX_LIBRARY_FOLDER is the folder the build puts both libraries in.

namespace {

using calvex::CalvexWriterInterface;

bool CalvexIsLoaded() {
  // RTLD_NOLOAD only looks for a library that is already in the process and returns null
  // otherwise, so asking the question does not load it.
  void* handle = dlopen("libcalvex.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this dlclose the probe
  // itself would keep the library loaded.
  dlclose(handle);
  return true;
}

// Taken before any test runs.
const bool kCalvexLoadedAtStart = CalvexIsLoaded();

// The file that holds the code of an object's class.
std::filesystem::path FileOfObject(const void* object) {
  Dl_info info{};
  // Relies on the common C++ ABI on Linux, where a polymorphic object begins with the pointer to
  // its vtable. That table lies in the library that defines the class, while the object itself is
  // on the heap and would not lead dladdr to a file.
  const void* vtable = *static_cast<void* const*>(object);
  // An address that belongs to no loaded file gives an empty path, which then fails the caller's
  // folder comparison.
  if (dladdr(vtable, &info) == 0 || info.dli_fname == nullptr) return {};
  // Resolves symbolic links, so that the result can be compared with another canonical path.
  return std::filesystem::canonical(info.dli_fname);
}

std::string CannotCreateDescription(const std::function<void()>& action) {
  try {
    action();
  } catch (const automation::Error& error) {
    // A wrong number is recorded without ending the function, so the caller still gets the
    // description to check.
    EXPECT_EQ(error.Number(), automation::runtime::kCannotCreateObject);
    return error.Description();
  }
  // Reached only when the action returned normally. The empty string that follows also makes the
  // callers' searches for a name fail.
  ADD_FAILURE() << "the creation did not fail";
  return {};
}

TEST(CreationByClassName, TheProgramStartsWithoutLibcalvex) {
  // Uses the value saved at start-up rather than asking again, because another test in the same
  // process may have loaded the library by now.
  EXPECT_FALSE(kCalvexLoadedAtStart);
}

TEST(CreationByClassName, BrellixCreatesAWorkingCalvexWriter) {
  std::shared_ptr<CalvexWriterInterface> writer = brellix::CreateCalvexWriter();
  // Must be an ASSERT: the lines below dereference the pointer.
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(CalvexIsLoaded());
  EXPECT_TRUE(writer->Supports(CalvexWriterInterface::kInterfaceId));
  for (const auto& earlier : CalvexWriterInterface::kEarlierInterfaceIds) {
    EXPECT_TRUE(writer->Supports(earlier));
  }

  // The library beside libbrellix is the one that serves the object.
  EXPECT_EQ(FileOfObject(writer.get()).parent_path(),
            std::filesystem::canonical(CALVEX_LIBRARY_FOLDER));

  // Properties, errors and files all pass through the interface.
  EXPECT_EQ(writer->DefaultResolution(), 0);
  writer->PartType("through the interface");
  // 42.5 and -1.25 are exact in binary and need few decimals, so they can be compared for equality
  // after the trip through the text file.
  writer->AxisRange(2, 42.5);
  writer->CalibrationMatrix(5, 7, -1.25);
  EXPECT_EQ(writer->AxisRange(2), 42.5);
  try {
    writer->AxisRange(6);
    ADD_FAILURE() << "AxisRange(6) did not fail";
  } catch (const automation::Error& error) {
    EXPECT_EQ(error.Number(), automation::runtime::kSubscriptOutOfRange);
  }

  calvex::testing::TempFolder folder;
  const std::string file = folder.File("created.dat");
  writer->Save(file);
  std::shared_ptr<CalvexWriterInterface> reader = brellix::CreateCalvexWriter();
  // The writer never set its count gain, so this 3.0 must be gone after Load. It shows that
  // loading replaces what the object held before instead of merging with it.
  reader->CountGain(3.0);
  reader->Load(file);
  EXPECT_EQ(reader->PartType(), "through the interface");
  EXPECT_EQ(reader->AxisRange(2), 42.5);
  EXPECT_EQ(reader->CalibrationMatrix(5, 7), -1.25);
  EXPECT_EQ(reader->CountGain(), 0.0);
  try {
    reader->Load(folder.File("missing.dat"));
    ADD_FAILURE() << "loading a missing file did not fail";
  } catch (const automation::Error& error) {
    EXPECT_EQ(error.Number(), automation::runtime::kFileNotFound);
  }
}

TEST(CreationByClassName, TheObjectOutlivesItsCreatorsHandles) {
  std::shared_ptr<CalvexWriterInterface> writer = brellix::CreateCalvexWriter();
  std::shared_ptr<CalvexWriterInterface> second = brellix::CreateCalvexWriter();
  // Destroying one object must not take away the library code that the other still runs on.
  second.reset();
  writer->Description("still here");
  EXPECT_EQ(writer->Description(), "still here");
}

TEST(CreationByClassName, FallsBackToTheLoadersSearchPath) {
  // The folder is new and holds no library, so creation can succeed only if the lookup goes on
  // beyond it.
  calvex::testing::TempFolder empty;
  auto writer = automation::CreateObject<CalvexWriterInterface>("Calvex.CalvexWriter", empty.path);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->NumGages(), 0);
}

TEST(CreationByClassName, AnUnknownClassNameIsRefusedByName) {
  const std::string description = CannotCreateDescription(
      [] { automation::CreateObject<CalvexWriterInterface>("Calvex.NoSuchClass"); });
  EXPECT_NE(description.find("Calvex.NoSuchClass"), std::string::npos) << description;
}

TEST(CreationByClassName, AMissingLibraryNamesTheFileAndWhereItWasLookedFor) {
  // Built by hand and given straight to CreateObjectOf, so the class need not be registered. The
  // made-up library name makes the load itself the step that fails.
  const automation::ClassRegistration missing{
      "Test.Missing", automation::Identity::Parse("00000000-0000-0000-0000-000000000001"),
      "libbrellix-test-missing.so.0", "CalvexCreateObject"};
  calvex::testing::TempFolder folder;
  const std::string description = CannotCreateDescription(
      [&] { automation::CreateObjectOf<CalvexWriterInterface>(missing, folder.path); });
  EXPECT_NE(description.find("Test.Missing"), std::string::npos) << description;
  EXPECT_NE(description.find("libbrellix-test-missing.so.0"), std::string::npos) << description;
  EXPECT_NE(description.find(folder.path.string()), std::string::npos) << description;
  EXPECT_NE(description.find("search path"), std::string::npos) << description;
}

TEST(CreationByClassName, AMissingFactoryOrClassIsNamed) {
  const auto* calvexEntry = automation::FindRegisteredClass("Calvex.CalvexWriter");
  ASSERT_NE(calvexEntry, nullptr);

  // Works on a copy, so the registered entry stays intact for other tests. Only the factory symbol
  // changes; the library is still found, and the failure has to come from the symbol lookup.
  automation::ClassRegistration noFactory = *calvexEntry;
  noFactory.factorySymbol = "NoSuchFactory";
  std::string description = CannotCreateDescription(
      [&] { automation::CreateObjectOf<CalvexWriterInterface>(noFactory, CALVEX_LIBRARY_FOLDER); });
  EXPECT_NE(description.find("NoSuchFactory"), std::string::npos) << description;

  // Starts again from the registered entry to get the real factory symbol back. Library and symbol
  // are now both found, so the unknown class identity alone causes the refusal.
  automation::ClassRegistration otherClass = *calvexEntry;
  otherClass.classId = automation::Identity::Parse("11111111-2222-3333-4444-555555555555");
  description = CannotCreateDescription([&] {
    automation::CreateObjectOf<CalvexWriterInterface>(otherClass, CALVEX_LIBRARY_FOLDER);
  });
  EXPECT_NE(description.find("11111111-2222-3333-4444-555555555555"), std::string::npos)
      << description;
}

// An interface the class does not serve, with a slot layout of its own.
class UnservedInterface {
 public:
  static constexpr automation::Identity kInterfaceId =
      automation::Identity::Parse("99999999-8888-7777-6666-555555555555");
  virtual ~UnservedInterface() = default;
};

TEST(CreationByClassName, AnInterfaceTheClassDoesNotServeIsRefused) {
  // The class name is valid, so what has to fail is the request for the interface. Handing the
  // object out under this type would send virtual calls through the wrong slots.
  const std::string description = CannotCreateDescription(
      [] { automation::CreateObject<UnservedInterface>("Calvex.CalvexWriter"); });
  EXPECT_NE(description.find("99999999-8888-7777-6666-555555555555"), std::string::npos)
      << description;
}

}  // namespace
