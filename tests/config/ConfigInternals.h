#pragma once

#include <array>
#include <string>

#include "brellix/Controller.h"
#include "config/CalInfoRecord.h"

namespace brellix {

// Reaches the configuration's private state and operations in tests.
struct ConfigInternals {
  static std::int16_t ParseAckValue(const Controller& c, const std::string& reply) {
    return c.ParseAckValue(reply, 2);
  }
  static void ApplyStartupSettings(Controller& c) { c.ApplyStartupSettings(); }
  static void ForgetConfiguration(Controller& c) { c.ForgetConfiguration(); }
  static std::string NextToken(std::string& text, char separator) {
    return Controller::NextToken(text, separator);
  }
  static void ForceMonitoringOff(Controller& c) { c.ForceMonitoringOff(); }
  static bool ReadMonitoringState(Controller& c) { return c.ReadMonitoringState(); }
  static std::uint32_t ScanStartupError(Controller& c, const std::string& line) {
    return c.ScanStartupError(line);
  }
  static std::string ResetAfterMicrocodeUpdate(Controller& c) { return c.ResetController(true); }
  static void ReadCalibrationInfo(Controller& c) { c.ReadCalibrationInfo(); }
  static void ReadCalInfoRecord(Controller& c, std::int16_t frame, CalInfoRecord& record) {
    c.ReadCalInfoRecord(frame, record);
  }
  static void StoreCalInfoRecord(Controller& c, std::int16_t frame, const CalInfoRecord& record) {
    c.StoreCalInfoRecord(frame, record);
  }

  // The data format and the generation.
  static std::int32_t DataMode(const Controller& c) { return c.dataMode; }
  static void SetDataMode(Controller& c, std::int32_t v) { c.dataMode = v; }
  static std::int32_t DataType(const Controller& c) { return c.dataType; }
  static void SetDataType(Controller& c, std::int32_t v) { c.dataType = v; }
  static bool CheckSumOn(const Controller& c) { return c.checkSumOn; }
  static void SetCheckSumOn(Controller& c, bool v) { c.checkSumOn = v; }
  static std::array<bool, 8> AxisEnabled(const Controller& c) { return c.axisEnabled; }
  static void SetAxisEnabled(Controller& c, std::array<bool, 8> v) { c.axisEnabled = v; }
  static std::int16_t EnabledAxisCount(const Controller& c) { return c.enabledAxisCount; }
  static void SetEnabledAxisCount(Controller& c, std::int16_t v) { c.enabledAxisCount = v; }
  static std::int32_t Supports16Bit(const Controller& c) { return c.supports16BitFlag; }
  static void SetSupports16Bit(Controller& c, std::int32_t v) { c.supports16BitFlag = v; }
  // As a restart would have told it.
  static void SetGenerationKnown(Controller& c) { c.generationKnown = true; }
  static std::int32_t ControllerVersionFlag(const Controller& c) { return c.controllerVersionFlag; }
  static void SetControllerVersionFlag(Controller& c, std::int32_t v) {
    c.controllerVersionFlag = v;
  }
  static std::int32_t CalInfoBaseAddress(const Controller& c) { return c.calInfoBaseAddress; }
  static void SetCalInfoBaseAddress(Controller& c, std::int32_t v) { c.calInfoBaseAddress = v; }
  static bool MicrocodeCorrupt(const Controller& c) { return c.microcodeCorrupt; }

  // The caches.
  static Known<bool>& SensorMonitoringCache(Controller& c) { return c.sensorMonitoring; }
  static Known<std::string>& StartUpBufferCache(Controller& c) { return c.startUpBuffer; }
  static Known<std::int16_t>& ActiveFrameCache(Controller& c) { return c.activeFrame; }
  static Known<std::string>& FrameNameCache(Controller& c) { return c.frameName; }
  static bool& ToolFrameDataKnown(Controller& c) { return c.toolFrameDataKnown; }
  static bool& CalMatrixKnown(Controller& c) { return c.calMatrixKnown; }
  static bool& CalInfoKnown(Controller& c) { return c.calInfoKnown; }
  static std::array<std::array<double, 8>, 6>& CalMatrix(Controller& c) { return c.calMatrix; }
  static std::array<std::int16_t, 6>& ToolFrameData(Controller& c) { return c.toolFrameData; }
  static bool LfEnabledKnown(const Controller& c) { return c.lfEnabledValue.known; }
  static Known<bool>& LfEnabledCache(Controller& c) { return c.lfEnabledValue; }

  // The calibration information fields.
  struct CalInfo {
    double countsPerForce = 0, countsPerTorque = 0, maxForce = 0, maxTorque = 0;
    std::string serialNumber, forceUnits, torqueUnits, distanceUnits;
  };
  static CalInfo CalInfoFields(const Controller& c) {
    return {c.countsPerForce, c.countsPerTorque, c.maxForce,    c.maxTorque,
            c.serialNumber,   c.forceUnits,      c.torqueUnits, c.distanceUnits};
  }
  static void SetCalInfo(Controller& c, const CalInfo& v) {
    c.countsPerForce = v.countsPerForce;
    c.countsPerTorque = v.countsPerTorque;
    c.maxForce = v.maxForce;
    c.maxTorque = v.maxTorque;
    c.serialNumber = v.serialNumber;
    c.forceUnits = v.forceUnits;
    c.torqueUnits = v.torqueUnits;
    c.distanceUnits = v.distanceUnits;
    c.calInfoKnown = true;
  }
};

}  // namespace brellix
