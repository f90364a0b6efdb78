// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <string>

#include "config/CalInfoRecord.h"
#include "link/ControllerImpl.h"

namespace brellix {

// Reaches the configuration's private state and operations in tests.
struct ConfigInternals {
  // The second argument is fixed at 2, so a test varies only the reply and the data mode it sets
  // beforehand with SetDataMode, which decides whether the bytes after the ACK are read as digits
  // or as a binary pair.
  static std::int16_t ParseAckValue(const Controller& c, const std::string& reply) {
    return ImplOf(c).ParseAckValue(reply, 2);
  }
  static void ApplyStartupSettings(Controller& c) { ImplOf(c).ApplyStartupSettings(); }
  static void ForgetConfiguration(Controller& c) { ImplOf(c).ForgetConfiguration(); }
  // Shortens the caller's text as well as returning the token: splitting "CDB;CV3F" at ';' returns
  // "CDB" and leaves "CV3F" in text.
  static std::string NextToken(std::string& text, char separator) {
    return ControllerImpl::NextToken(text, separator);
  }
  static void ForceMonitoringOff(Controller& c) { ImplOf(c).ForceMonitoringOff(); }
  static bool ReadMonitoringState(Controller& c) { return ImplOf(c).ReadMonitoringState(); }
  static std::uint32_t ScanStartupError(Controller& c, const std::string& line) {
    return ImplOf(c).ScanStartupError(line);
  }
  static std::string ResetAfterMicrocodeUpdate(Controller& c) {
    return ImplOf(c).ResetController(true);
  }
  static void ReadCalibrationInfo(Controller& c) { ImplOf(c).ReadCalibrationInfo(); }
  static void ReadCalInfoRecord(Controller& c, std::int16_t frame, CalInfoRecord& record) {
    ImplOf(c).ReadCalInfoRecord(frame, record);
  }
  static void StoreCalInfoRecord(Controller& c, std::int16_t frame, const CalInfoRecord& record) {
    ImplOf(c).StoreCalInfoRecord(frame, record);
  }

  // The data format and the generation.
  static std::int32_t DataMode(const Controller& c) { return ImplOf(c).DataMode(); }
  // Writes the field directly and sends nothing, so the test's own replies must already be in the
  // format chosen here.
  static void SetDataMode(Controller& c, std::int32_t v) {
    // The type is qualified because the member function DataMode hides it inside this struct.
    ImplOf(c).dataMode = static_cast<brellix::DataMode>(v);
  }
  static std::int32_t DataType(const Controller& c) { return ImplOf(c).DataType(); }
  // Any value, one that is no data type included.
  static void SetDataType(Controller& c, std::int32_t v) {
    ImplOf(c).dataType = static_cast<brellix::DataType>(v);
  }
  static bool CheckSumOn(const Controller& c) { return ImplOf(c).checkSumOn; }
  static void SetCheckSumOn(Controller& c, bool v) { ImplOf(c).checkSumOn = v; }
  // Element 0 stands for the lowest bit of the CV mask: CV21 is binary 100001 and sets elements 0
  // and 5.
  static std::array<bool, 8> AxisEnabled(const Controller& c) { return ImplOf(c).axisEnabled; }
  static void SetAxisEnabled(Controller& c, std::array<bool, 8> v) { ImplOf(c).axisEnabled = v; }
  // The axes records carry, as the record format counts them.
  static std::int16_t EnabledAxisCount(const Controller& c) {
    return static_cast<std::int16_t>(ImplOf(c).CurrentRecordFormat().AxisCount());
  }
  static std::int32_t Supports16Bit(const Controller& c) {
    return ImplOf(c).generation.Newer() ? 1 : 0;
  }
  static void SetSupports16Bit(Controller& c, std::int32_t v) {
    // Changes the firmware member alone. The known flag, sixteenBitMatrix and the base address
    // keep their values and have their own setters.
    ImplOf(c).generation.firmware =
        v != 0 ? link::Generation::Firmware::Newer : link::Generation::Firmware::Older;
  }
  // As a restart would have told it.
  static void SetGenerationKnown(Controller& c) { ImplOf(c).generation.known = true; }
  static std::int32_t ControllerVersionFlag(const Controller& c) {
    return ImplOf(c).generation.ControllerVersion();
  }
  // Any nonzero value sets the flag, so 2 is stored just like 1. The getter above goes through
  // ControllerVersion() instead of reading this field.
  static void SetControllerVersionFlag(Controller& c, std::int32_t v) {
    ImplOf(c).generation.sixteenBitMatrix = v != 0;
  }
  static std::int32_t CalInfoBaseAddress(const Controller& c) {
    return ImplOf(c).generation.calInfoBaseAddress;
  }
  static void SetCalInfoBaseAddress(Controller& c, std::int32_t v) {
    ImplOf(c).generation.calInfoBaseAddress = v;
  }
  static bool MicrocodeCorrupt(const Controller& c) { return ImplOf(c).microcodeCorrupt; }

  // The caches.
  static Known<bool>& SensorMonitoringCache(Controller& c) { return ImplOf(c).sensorMonitoring; }
  static Known<std::string>& StartUpBufferCache(Controller& c) { return ImplOf(c).startUpBuffer; }
  static Known<std::int16_t>& ActiveFrameCache(Controller& c) { return ImplOf(c).activeFrame; }
  static Known<std::string>& FrameNameCache(Controller& c) { return ImplOf(c).frameName; }
  static bool& ToolFrameDataKnown(Controller& c) { return ImplOf(c).toolFrameDataKnown; }
  static bool& CalMatrixKnown(Controller& c) { return ImplOf(c).calMatrixKnown; }
  static bool& CalInfoKnown(Controller& c) { return ImplOf(c).calInfoKnown; }
  // This is the live matrix, six rows of eight. Writing to it does not touch calMatrixKnown, which
  // a test sets separately through CalMatrixKnown.
  static std::array<std::array<double, 8>, 6>& CalMatrix(Controller& c) {
    return ImplOf(c).calMatrix;
  }
  static std::array<std::int16_t, 6>& ToolFrameData(Controller& c) {
    return ImplOf(c).toolFrameData;
  }
  static bool LfEnabledKnown(const Controller& c) { return ImplOf(c).lfEnabledValue.known; }
  static Known<bool>& LfEnabledCache(Controller& c) { return ImplOf(c).lfEnabledValue; }

  // The calibration information fields.
  struct CalInfo {
    double countsPerForce = 0, countsPerTorque = 0, maxForce = 0, maxTorque = 0;
    std::string serialNumber, forceUnits, torqueUnits, distanceUnits;
  };
  static CalInfo CalInfoFields(const Controller& c) {
    // The braces fill CalInfo by position, so this order must follow its declaration: four
    // numbers, then four strings. Two swapped entries of the same type would still compile and
    // silently exchange the fields.
    return {ImplOf(c).countsPerForce, ImplOf(c).countsPerTorque, ImplOf(c).maxForce,
            ImplOf(c).maxTorque,      ImplOf(c).serialNumber,    ImplOf(c).forceUnits,
            ImplOf(c).torqueUnits,    ImplOf(c).distanceUnits};
  }
  // Replaces all eight fields and then marks them known. Members the test left out of v are
  // overwritten too: numbers become 0 and strings become empty.
  static void SetCalInfo(Controller& c, const CalInfo& v) {
    ImplOf(c).countsPerForce = v.countsPerForce;
    ImplOf(c).countsPerTorque = v.countsPerTorque;
    ImplOf(c).maxForce = v.maxForce;
    ImplOf(c).maxTorque = v.maxTorque;
    ImplOf(c).serialNumber = v.serialNumber;
    ImplOf(c).forceUnits = v.forceUnits;
    ImplOf(c).torqueUnits = v.torqueUnits;
    ImplOf(c).distanceUnits = v.distanceUnits;
    ImplOf(c).calInfoKnown = true;
  }
};

}  // namespace brellix
