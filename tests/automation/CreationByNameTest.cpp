// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// A host that links neither library: both classes are created by name, and a controller on
// brellix-sim is driven through the interfaces alone, on the real clock.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "SimOnPty.h"
#include "automation/Creation.h"
#include "automation/Error.h"
#include "brellix/ControllerInterface.h"
#include "calvex/CalvexWriterInterface.h"

namespace {

using brellix::ControllerInterface;
using calvex::CalvexWriterInterface;

bool IsLoaded(const char* library) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// Taken before any test runs.
const bool kBrellixLoadedAtStart = IsLoaded("libbrellix.so.0");
const bool kCalvexLoadedAtStart = IsLoaded("libcalvex.so.0");

std::shared_ptr<ControllerInterface> NewController() {
  return automation::CreateObject<ControllerInterface>("Brellix.Controller",
                                                       COMPONENT_LIBRARY_FOLDER);
}

TEST(CreationByName, TheProgramStartsWithNeitherLibrary) {
  EXPECT_FALSE(kBrellixLoadedAtStart);
  EXPECT_FALSE(kCalvexLoadedAtStart);
}

TEST(CreationByName, TheControllerAnswersToItsInterfacesAndRefusesOthers) {
  std::shared_ptr<ControllerInterface> controller = NewController();
  EXPECT_TRUE(IsLoaded("libbrellix.so.0"));
  // The controller loads libcalvex as it is made, before any port waits (under wine a later
  // load can hang), and keeps it for the members that read calibration files.
  EXPECT_TRUE(IsLoaded("libcalvex.so.0"));
  EXPECT_TRUE(controller->Supports(ControllerInterface::kInterfaceId));
  for (const auto& earlier : ControllerInterface::kEarlierInterfaceIds) {
    EXPECT_TRUE(controller->Supports(earlier));
  }
  // A fresh object, as its construction leaves it; its errors reach the host as they are.
  EXPECT_EQ(controller->TimeOut(), 0.0);
  EXPECT_TRUE(controller->ResetOnOpen());
  try {
    controller->Purge();
    ADD_FAILURE() << "Purge without a port did not fail";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), 0x800409AEu);
    EXPECT_EQ(e.Description(), "No port has been opened successfully.");
  }

  // Calvex's interface is not one the controller class serves.
  try {
    automation::CreateObject<CalvexWriterInterface>("Brellix.Controller", COMPONENT_LIBRARY_FOLDER);
    ADD_FAILURE() << "the controller class was created through the calibration file's interface";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), automation::runtime::kCannotCreateObject);
    EXPECT_NE(e.Description().find(CalvexWriterInterface::kInterfaceId.ToString()),
              std::string::npos)
        << e.Description();
  }
}

TEST(CreationByName, BothClassesDriveASimulatedControllerThroughTheirInterfaces) {
  // A calibration file written through Calvex's interface.
  std::shared_ptr<CalvexWriterInterface> file = automation::CreateObject<CalvexWriterInterface>(
      "Calvex.CalvexWriter", COMPONENT_LIBRARY_FOLDER);
  file->SerialNumber("FT7001");
  file->CountsPerForce(200);
  file->CountsPerTorque(4000);
  file->ForceUnits("lbf");
  file->TorqueUnits("lbf-in");
  file->DistanceUnits("in");
  // Named for this process: other checkouts run the same test on the same machine at once.
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                     ("creation-by-name-" + std::to_string(::getpid()) + ".dat");
  file->Save(path.string());

  brellix::bench::SimOnPty sim("firmware=6.01");
  ASSERT_FALSE(sim.Device().empty()) << "brellix-sim did not start";
  std::shared_ptr<ControllerInterface> controller = NewController();
  controller->OpenPort(sim.Device());
  EXPECT_EQ(controller->FirmwareVersion(), 6.01);
  EXPECT_TRUE(controller->Supports16BitMatrix());

  // The store creates its own calibration file model from libcalvex.
  controller->SetCalvex(path.string());
  EXPECT_EQ(controller->CountsPerForce(), 200);
  EXPECT_EQ(controller->CountsPerTorque(), 4000);
  EXPECT_EQ(controller->ForceUnits(), "lbf");
  EXPECT_EQ(controller->TorqueUnits(), "lbf-in");
  EXPECT_EQ(controller->DistanceUnits(), "in");

  // A new frame in the file's units: 1.5 in along Z, turned 90 degrees about Z.
  controller->CreateToolTransform(2, "GRIP", 0, 0, 1.5, 0, 0, 90);
  controller->ActiveFrame(2);
  std::array<double, 6> transform{};
  controller->ToolFrameData(transform);
  EXPECT_NEAR(transform[2], 1.5, 0.0005);
  EXPECT_DOUBLE_EQ(transform[5], 90);
  EXPECT_EQ(controller->FrameName(), "GRIP");
  EXPECT_EQ(controller->ForceUnits(), "lbf") << "the new frame carries the information";

  const double entry = controller->calibrationMatrix(0, 0);
  EXPECT_TRUE(std::isfinite(entry));
  EXPECT_NE(entry, 0.0);
  EXPECT_EQ(controller->thermistorValue(), 2070);
  controller->QuickData();
  controller->ClosePort();
  std::filesystem::remove(path);
}

}  // namespace
