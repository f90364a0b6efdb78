// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include "DataFixture.h"

namespace brellix::testing {
namespace {

// Checks that the controller reports the library's build version, that a new object gives zero for
// both the firmware and the controller version, and that the controller version follows an
// internal flag which callers can read but not write.
class Versions : public ControllerFixture {};

TEST_F(Versions, LibraryVersionComesFromTheBuild) {
  EXPECT_EQ(controller->version(), BRELLIX_EXPECTED_VERSION);
}

TEST_F(Versions, FreshObjectKnowsNoGeneration) {
  EXPECT_EQ(controller->FirmwareVersion(), 0.0);
  EXPECT_EQ(controller->ControllerVersion(), 0);
  EXPECT_TRUE(port->Calls().size() == 2u);  // SetInputMode and SetTimeout of the construction
}

TEST_F(Versions, ControllerVersionFollowsTheFlag) {
  ControllerInternals::SetControllerVersionFlag(*controller, 1);
  EXPECT_EQ(controller->ControllerVersion(), 1);
  ControllerInternals::SetControllerVersionFlag(*controller, 0);
  EXPECT_EQ(controller->ControllerVersion(), 0);
}

TEST_F(Versions, WritingTheControllerVersionOnlyShowsAMessage) {
  // Starts from 1 so that a write of 0 that got through would show in the last check of
  // ControllerVersion.
  ControllerInternals::SetControllerVersionFlag(*controller, 1);
  controller->ControllerVersion(0);
  const auto boxes = ui->Boxes();
  // Ends the test here on an empty list, because boxes[0] below needs an element.
  ASSERT_EQ(boxes.size(), 1u);
  const auto& box = boxes[0];
  EXPECT_EQ(box.text, "The controllerversion cannot be set");
  EXPECT_EQ(box.title, "");
  EXPECT_EQ(box.buttons, MessageButtons::Ok);
  EXPECT_EQ(box.icon, MessageIcon::None);
  EXPECT_EQ(controller->ControllerVersion(), 1);
  EXPECT_EQ(port->Written(), "");  // no port needed, none touched
}

}  // namespace
}  // namespace brellix::testing
