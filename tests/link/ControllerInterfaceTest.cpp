// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The automation interface of the controller: its slot order, which bound clients rely on, the
// identities the class answers to, and a Controller driven through it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "brellix/ControllerInterface.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

using I = ControllerInterface;
// These aliases spell out a member's full type, because a getter and its setter share one name and
// &I::TimeOut alone does not say which is meant. The type given to Slot picks the overload, and a
// member whose signature has changed no longer compiles here.
template <class T>
using Get = T (I::*)();
// Constness is part of a member pointer's type, so a const getter such as TimeOut does not match
// Get<double> and needs this form.
template <class T>
using ConstGet = T (I::*)() const;
// T is the parameter type exactly as declared, reference included: the StartUpBuffer setter is
// Put<const std::string&>, not Put<std::string>.
template <class T>
using Put = void (I::*)(T);
using Method = void (I::*)();
// A getter that takes a bool, the shape of the force, torque, gauge and peak members.
template <class T>
using Field = T (I::*)(bool);

// The vtable slot of a virtual member, from the representation of a pointer to it that the
// Itanium C++ ABI fixes (GCC and Clang, MinGW included): on most targets the first word is 1 +
// the slot's byte offset; on ARM it is the offset, and the second word's low bit marks it
// virtual.
template <class M>
std::ptrdiff_t Slot(M member) {
  // The copy below fills exactly two words. An ABI whose member pointers have another size stops
  // the build here instead of giving meaningless slots.
  static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  // A member pointer cannot be cast to integers, so its bytes are copied, which the language
  // allows for a trivially copyable type.
  std::memcpy(words, &member, sizeof words);
#if defined(__arm__) || defined(__aarch64__)
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must return
  // one. A non-virtual member therefore fails the test but still yields a number, which means
  // nothing.
  EXPECT_EQ(words[1] & 1, 1) << "not a virtual member";
  // The offset counts bytes and the slot counts pointers: with 8-byte pointers an offset of 16 is
  // slot 2.
  return words[0] / static_cast<std::ptrdiff_t>(sizeof(void*));
#else
  // An odd first word marks a virtual member here. For a non-virtual one the word holds the
  // function's address.
  EXPECT_EQ(words[0] & 1, 1) << "not a virtual member";
  // Taking the 1 off first gives the byte offset: with 8-byte pointers a first word of 17 is (17 -
  // 1) / 8 = slot 2.
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
#endif
}

// One line of the expected order. The name only serves the failure message; the comparison uses
// the slot alone.
struct Member {
  const char* name;
  std::ptrdiff_t slot;
};

#if defined(__GNUC__)
// Compiled only where __GNUC__ is defined, because Slot reads the Itanium layout. A compiler
// without it does not run this check at all. The list below is the contract: its lines follow the
// vtable, getter and setter each with a slot of its own, and moving a line to make the test pass
// would hide a break for clients already bound.
TEST(ControllerInterface, TheMembersStandInTheirSlotOrder) {
  using S = const std::string&;
  using Int16 = std::int16_t;
  using Int32 = std::int32_t;
  using Download = void (I::*)(S, Int16);
  // The order bound clients rely on, right after the interface's own two members.
  const std::vector<Member> members = {
      {"OpenPort", Slot(&I::OpenPort)},
      {"ClosePort", Slot(&I::ClosePort)},
      {"SendCommand", Slot(&I::SendCommand)},
      {"QuickData", Slot(&I::QuickData)},
      {"Fx get", Slot<Field<Int32>>(&I::Fx)},
      {"Fy get", Slot<Field<Int32>>(&I::Fy)},
      {"Fz get", Slot<Field<Int32>>(&I::Fz)},
      {"Tx get", Slot<Field<Int32>>(&I::Tx)},
      {"Ty get", Slot<Field<Int32>>(&I::Ty)},
      {"Tz get", Slot<Field<Int32>>(&I::Tz)},
      {"G0 get", Slot<Field<Int16>>(&I::G0)},
      {"G1 get", Slot<Field<Int16>>(&I::G1)},
      {"G2 get", Slot<Field<Int16>>(&I::G2)},
      {"G3 get", Slot<Field<Int16>>(&I::G3)},
      {"G4 get", Slot<Field<Int16>>(&I::G4)},
      {"G5 get", Slot<Field<Int16>>(&I::G5)},
      {"QueryErrorCode get", Slot<Field<Int16>>(&I::QueryErrorCode)},
      {"SensorDataRecord get", Slot(&I::SensorDataRecord)},
      {"Bias", Slot(&I::Bias)},
      {"TimeOut get", Slot<ConstGet<double>>(&I::TimeOut)},
      {"TimeOut put", Slot<Put<double>>(&I::TimeOut)},
      {"DownloadMatrix", Slot<Download>(&I::DownloadMatrix)},
      {"VerifyCalibration", Slot(&I::VerifyCalibration)},
      {"EnableAxes", Slot(&I::EnableAxes)},
      {"IsEnabled get", Slot(&I::IsEnabled)},
      {"Purge", Slot(&I::Purge)},
      {"DataMode get", Slot<ConstGet<Int16>>(&I::DataMode)},
      {"DataMode put", Slot<Put<Int16>>(&I::DataMode)},
      {"DataType get", Slot<ConstGet<Int16>>(&I::DataType)},
      {"DataType put", Slot<Put<Int16>>(&I::DataType)},
      {"checkSum get", Slot<ConstGet<bool>>(&I::checkSum)},
      {"checkSum put", Slot<Put<bool>>(&I::checkSum)},
      {"UseAnalog get", Slot<Get<bool>>(&I::UseAnalog)},
      {"UseAnalog put", Slot<Put<bool>>(&I::UseAnalog)},
      {"CommFastLevel get", Slot<Get<Int16>>(&I::CommFastLevel)},
      {"CommFastLevel put", Slot<Put<Int16>>(&I::CommFastLevel)},
      {"lfEnabled get", Slot<Get<bool>>(&I::lfEnabled)},
      {"lfEnabled put", Slot<Put<bool>>(&I::lfEnabled)},
      {"TempComp get", Slot<Get<bool>>(&I::TempComp)},
      {"TempComp put", Slot<Put<bool>>(&I::TempComp)},
      {"CollectPeaks get", Slot<Get<bool>>(&I::CollectPeaks)},
      {"CollectPeaks put", Slot<Put<bool>>(&I::CollectPeaks)},
      {"SensorMonitoring get", Slot<Get<bool>>(&I::SensorMonitoring)},
      {"SensorMonitoring put", Slot<Put<bool>>(&I::SensorMonitoring)},
      {"SampleFrequency get", Slot<Get<Int16>>(&I::SampleFrequency)},
      {"SampleFrequency put", Slot<Put<Int16>>(&I::SampleFrequency)},
      {"SensorAveraging get", Slot<Get<Int16>>(&I::SensorAveraging)},
      {"SensorAveraging put", Slot<Put<Int16>>(&I::SensorAveraging)},
      {"ActiveFrame get", Slot<Get<Int16>>(&I::ActiveFrame)},
      {"ActiveFrame put", Slot<Put<Int16>>(&I::ActiveFrame)},
      {"ToolFrameData", Slot(&I::ToolFrameData)},
      {"FrameName get", Slot(&I::FrameName)},
      {"ReadPeakData", Slot(&I::ReadPeakData)},
      {"PeakFTData get", Slot(&I::PeakFTData)},
      {"MaxFx get", Slot<Field<Int32>>(&I::MaxFx)},
      {"MinFx get", Slot<Field<Int32>>(&I::MinFx)},
      {"MaxFy get", Slot<Field<Int32>>(&I::MaxFy)},
      {"MinFy get", Slot<Field<Int32>>(&I::MinFy)},
      {"MaxFz get", Slot<Field<Int32>>(&I::MaxFz)},
      {"MinFz get", Slot<Field<Int32>>(&I::MinFz)},
      {"MaxTx get", Slot<Field<Int32>>(&I::MaxTx)},
      {"MinTx get", Slot<Field<Int32>>(&I::MinTx)},
      {"MaxTy get", Slot<Field<Int32>>(&I::MaxTy)},
      {"MinTy get", Slot<Field<Int32>>(&I::MinTy)},
      {"MaxTz get", Slot<Field<Int32>>(&I::MaxTz)},
      {"MinTz get", Slot<Field<Int32>>(&I::MinTz)},
      {"StartUpBuffer get", Slot<Get<std::string>>(&I::StartUpBuffer)},
      {"StartUpBuffer put", Slot<Put<S>>(&I::StartUpBuffer)},
      {"Reset", Slot(&I::Reset)},
      {"FilterClock get", Slot<Get<Int16>>(&I::FilterClock)},
      {"FilterClock put", Slot<Put<Int16>>(&I::FilterClock)},
      {"UnBias", Slot(&I::UnBias)},
      {"DeleteAllBiases", Slot(&I::DeleteAllBiases)},
      {"ClearPeaks", Slot(&I::ClearPeaks)},
      {"StoreRunMemory", Slot(&I::StoreRunMemory)},
      {"LoadPermanentMemory", Slot(&I::LoadPermanentMemory)},
      {"CreateToolTransform", Slot(&I::CreateToolTransform)},
      {"CountsPerForce get", Slot(&I::CountsPerForce)},
      {"CountsPerTorque get", Slot(&I::CountsPerTorque)},
      {"DeleteToolFrame", Slot(&I::DeleteToolFrame)},
      {"version get", Slot(&I::version)},
      {"MaxForce get", Slot(&I::MaxForce)},
      {"MaxTorque get", Slot(&I::MaxTorque)},
      {"calibrationMatrix get", Slot(&I::calibrationMatrix)},
      {"SerialNumber get", Slot(&I::SerialNumber)},
      {"StartStreaming", Slot(&I::StartStreaming)},
      {"StopStreaming", Slot(&I::StopStreaming)},
      {"ReadStreaming", Slot(&I::ReadStreaming)},
      {"ForceUnits get", Slot(&I::ForceUnits)},
      {"TorqueUnits get", Slot(&I::TorqueUnits)},
      {"DistanceUnits get", Slot(&I::DistanceUnits)},
      {"SetCalvex", Slot(&I::SetCalvex)},
      {"SetCalibrationInfo", Slot(&I::SetCalibrationInfo)},
      {"thermistorValue get", Slot(&I::thermistorValue)},
      {"ControllerVersion put", Slot<Put<Int16>>(&I::ControllerVersion)},
      {"ControllerVersion get", Slot<ConstGet<Int16>>(&I::ControllerVersion)},
      {"FlashMicrocode", Slot(&I::FlashMicrocode)},
      {"EraseAllMonitorConditions", Slot(&I::EraseAllMonitorConditions)},
      {"Download16BitMatrix", Slot<Download>(&I::Download16BitMatrix)},
      {"Supports16BitMatrix get", Slot(&I::Supports16BitMatrix)},
      {"RestoreMemory get", Slot<ConstGet<bool>>(&I::RestoreMemory)},
      {"RestoreMemory put", Slot<Put<bool>>(&I::RestoreMemory)},
      {"ResetOnOpen get", Slot<ConstGet<bool>>(&I::ResetOnOpen)},
      {"ResetOnOpen put", Slot<Put<bool>>(&I::ResetOnOpen)},
      {"ReadFromPort", Slot(&I::ReadFromPort)},
      {"Download12BitMatrix", Slot<Download>(&I::Download12BitMatrix)},
      {"FirmwareVersion get", Slot(&I::FirmwareVersion)},
  };
  // The walk below would also pass a list cut short at its end, so the length is pinned as well. A
  // member added to the list needs this number raised.
  EXPECT_EQ(members.size(), 107u) << "every member of the interface, none twice";
  // The start is taken from Supports instead of a fixed number, so the slots before it do not
  // matter: with Supports in slot 2, OpenPort must be in slot 3 and ClosePort in slot 4.
  std::ptrdiff_t expected = Slot(&I::Supports) + 1;
  for (const Member& m : members) {
    // EXPECT lets the walk go on, so one run reports each break in the order.
    EXPECT_EQ(m.slot, expected) << m.name << " is out of its place";
    // Counting goes on from the slot found, not the one expected, so a single gap is reported
    // once: for slots 3, 4, 6, 7 only the 6 fails, and the 7 after it is right again.
    expected = m.slot + 1;
  }
}
#endif

// Supports is how a client asks whether the object speaks an interface it knows, so the current
// identity and the earlier ones must all be accepted, and others refused.
TEST(ControllerInterface, TheClassAnswersToItsInterfaceAndTheTwoBeforeIt) {
  auto clock = std::make_shared<VirtualClock>(1.0);
  // The port is handed over to the controller, while the clock is shared by both, so they run on
  // the same time.
  Controller controller(std::make_unique<ScriptedPort>(clock), clock,
                        std::make_shared<ScriptedUserInterface>());
  // Binding to a const interface reference also shows that Supports can be asked of a const
  // object.
  const I& object = controller;
  EXPECT_TRUE(object.Supports(I::kInterfaceId));
  for (const auto& earlier : I::kEarlierInterfaceIds) EXPECT_TRUE(object.Supports(earlier));
  // An identity that belongs to nothing here, so that a Supports that says yes to everything
  // fails.
  EXPECT_FALSE(
      object.Supports(automation::Identity::Parse("99999999-8888-7777-6666-555555555555")));
  EXPECT_FALSE(object.Supports(kControllerClassId)) << "a class identity is no interface";
  // The class identity is reachable under two names, which must not drift apart.
  EXPECT_EQ(Controller::kClassId, kControllerClassId);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ThroughTheInterface : public ControllerFixture {};

// The steps build on each other: the time-out and the refused Purge come before the port is
// opened, and Bias after it.
TEST_F(ThroughTheInterface, MembersReachTheControllerAndItsErrorsTheCaller) {
  // From here the calls go through the interface, so each one is dispatched virtually. The
  // fixture's controller and port are used only to see the effect.
  I& object = *controller;
  object.TimeOut(0.5);
  EXPECT_EQ(object.TimeOut(), 0.5);
  // Seconds at the interface are whole milliseconds at the port: 0.5 becomes 500.
  EXPECT_EQ(port->TimeoutMilliseconds(), 500);
  // An error raised in the controller must arrive with its number unchanged.
  EXPECT_EQ(ErrorOf([&] { object.Purge(); }).Number(), errc::kNoPortOpen);
  object.OpenPort("test");
  // The reply has to be scripted before the command goes out: the echo, the acknowledgement, the
  // line end and the prompt that completes it.
  port->On("SB\r", "SB\r\x06\r\n>");
  object.Bias();
  // The whole output is compared, so this also shows that neither the refused Purge nor the
  // opening sent anything.
  EXPECT_EQ(port->Written(), "SB\r");
  EXPECT_EQ(object.version(), controller->version());
}

}  // namespace
}  // namespace brellix::testing
