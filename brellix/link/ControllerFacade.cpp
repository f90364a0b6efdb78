// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The public Controller: a handle to its implementation (link/ControllerImpl.h), to which every
// public member goes on unchanged. Nothing here decides anything; a member's behaviour is in the
// file of the subsystem that owns it.
#include "link/ControllerImpl.h"

namespace brellix {

// The one definition of the class identity, which a program may take the address of: on
// Windows it then imports it from brellix.dll, which exports only what it defines.
constexpr automation::Identity Controller::kClassId;

// The implementation is built together with the handle, so the members below use impl without
// testing it for null. Port, clock and user interface are left to ControllerImpl's default
// constructor.
Controller::Controller() : impl(std::make_unique<ControllerImpl>()) {}

// Ownership of the port passes to the implementation, while the clock and user interface may stay
// shared with the caller. A port that waits on a clock should be built with the same one: a
// VirtualClock moves just when someone waits on it, so two of them would drift apart.
Controller::Controller(std::unique_ptr<SerialPort> port, std::shared_ptr<Clock> clock,
                       std::shared_ptr<UserInterface> ui)
    : impl(std::make_unique<ControllerImpl>(std::move(port), std::move(clock), std::move(ui))) {}

// Defaulted here rather than in the class because deleting through the unique_ptr needs the
// complete ControllerImpl, which this file includes.
Controller::~Controller() = default;

// The reference is to the object the Controller owns, not a copy: changes made through it are seen
// by the members below, and it ends with the Controller.
ControllerImpl& ImplOf(Controller& controller) noexcept {
  return *controller.impl;
}
// A const unique_ptr still gives access to a mutable object, so it is the const in the return type
// that keeps callers from changing the state.
const ControllerImpl& ImplOf(const Controller& controller) noexcept {
  return *controller.impl;
}

bool Controller::Supports(const automation::Identity& interfaceId) const noexcept {
  return impl->Supports(interfaceId);
}
void Controller::OpenPort(const std::string& portName, const std::string& options) {
  impl->OpenPort(portName, options);
}
void Controller::ClosePort() {
  impl->ClosePort();
}
double Controller::TimeOut() const {
  return impl->TimeOut();
}
void Controller::TimeOut(double seconds) {
  impl->TimeOut(seconds);
}
void Controller::Purge() {
  impl->Purge();
}
std::string Controller::ReadFromPort() {
  return impl->ReadFromPort();
}
bool Controller::ResetOnOpen() const {
  return impl->ResetOnOpen();
}
void Controller::ResetOnOpen(bool value) {
  impl->ResetOnOpen(value);
}
bool Controller::RestoreMemory() const {
  return impl->RestoreMemory();
}
void Controller::RestoreMemory(bool value) {
  impl->RestoreMemory(value);
}
std::string Controller::SendCommand(const std::string& command, double timeOut) {
  return impl->SendCommand(command, timeOut);
}
bool Controller::IsPortOpen() const {
  return impl->IsPortOpen();
}
void Controller::Bias() {
  impl->Bias();
}
void Controller::UnBias() {
  impl->UnBias();
}
void Controller::DeleteAllBiases() {
  impl->DeleteAllBiases();
}
void Controller::QuickData() {
  impl->QuickData();
}
std::int32_t Controller::Fx(bool readFromController) {
  return impl->Fx(readFromController);
}
std::int32_t Controller::Fy(bool readFromController) {
  return impl->Fy(readFromController);
}
std::int32_t Controller::Fz(bool readFromController) {
  return impl->Fz(readFromController);
}
std::int32_t Controller::Tx(bool readFromController) {
  return impl->Tx(readFromController);
}
std::int32_t Controller::Ty(bool readFromController) {
  return impl->Ty(readFromController);
}
std::int32_t Controller::Tz(bool readFromController) {
  return impl->Tz(readFromController);
}
std::int16_t Controller::G0(bool readFromController) {
  return impl->G0(readFromController);
}
std::int16_t Controller::G1(bool readFromController) {
  return impl->G1(readFromController);
}
std::int16_t Controller::G2(bool readFromController) {
  return impl->G2(readFromController);
}
std::int16_t Controller::G3(bool readFromController) {
  return impl->G3(readFromController);
}
std::int16_t Controller::G4(bool readFromController) {
  return impl->G4(readFromController);
}
std::int16_t Controller::G5(bool readFromController) {
  return impl->G5(readFromController);
}
std::int16_t Controller::QueryErrorCode(bool readFromController) {
  return impl->QueryErrorCode(readFromController);
}
std::int32_t Controller::SensorDataRecord(std::int16_t index, bool readFromController) {
  return impl->SensorDataRecord(index, readFromController);
}
void Controller::StartStreaming() {
  impl->StartStreaming();
}
std::string Controller::ReadStreaming() {
  return impl->ReadStreaming();
}
void Controller::StopStreaming() {
  impl->StopStreaming();
}
std::int32_t Controller::PeakFTData(std::int16_t index, bool readFromController) {
  return impl->PeakFTData(index, readFromController);
}
void Controller::ReadPeakData() {
  impl->ReadPeakData();
}
std::int32_t Controller::MinFx(bool readFromController) {
  return impl->MinFx(readFromController);
}
std::int32_t Controller::MinFy(bool readFromController) {
  return impl->MinFy(readFromController);
}
std::int32_t Controller::MinFz(bool readFromController) {
  return impl->MinFz(readFromController);
}
std::int32_t Controller::MinTx(bool readFromController) {
  return impl->MinTx(readFromController);
}
std::int32_t Controller::MinTy(bool readFromController) {
  return impl->MinTy(readFromController);
}
std::int32_t Controller::MinTz(bool readFromController) {
  return impl->MinTz(readFromController);
}
std::int32_t Controller::MaxFx(bool readFromController) {
  return impl->MaxFx(readFromController);
}
std::int32_t Controller::MaxFy(bool readFromController) {
  return impl->MaxFy(readFromController);
}
std::int32_t Controller::MaxFz(bool readFromController) {
  return impl->MaxFz(readFromController);
}
std::int32_t Controller::MaxTx(bool readFromController) {
  return impl->MaxTx(readFromController);
}
std::int32_t Controller::MaxTy(bool readFromController) {
  return impl->MaxTy(readFromController);
}
std::int32_t Controller::MaxTz(bool readFromController) {
  return impl->MaxTz(readFromController);
}
void Controller::ClearPeaks() {
  impl->ClearPeaks();
}
std::int16_t Controller::DataMode() const {
  return impl->DataMode();
}
void Controller::DataMode(std::int16_t value) {
  impl->DataMode(value);
}
std::int16_t Controller::DataType() const {
  return impl->DataType();
}
void Controller::DataType(std::int16_t value) {
  impl->DataType(value);
}
bool Controller::checkSum() const {
  return impl->checkSum();
}
void Controller::checkSum(bool value) {
  impl->checkSum(value);
}
bool Controller::UseAnalog() {
  return impl->UseAnalog();
}
void Controller::UseAnalog(bool value) {
  impl->UseAnalog(value);
}
std::int16_t Controller::CommFastLevel() {
  return impl->CommFastLevel();
}
void Controller::CommFastLevel(std::int16_t value) {
  impl->CommFastLevel(value);
}
bool Controller::lfEnabled() {
  return impl->lfEnabled();
}
void Controller::lfEnabled(bool value) {
  impl->lfEnabled(value);
}
void Controller::EnableAxes(const std::string& axes) {
  impl->EnableAxes(axes);
}
bool Controller::IsEnabled(const std::string& axisName) const {
  return impl->IsEnabled(axisName);
}
std::string Controller::version() const {
  return impl->version();
}
double Controller::FirmwareVersion() const {
  return impl->FirmwareVersion();
}
std::int16_t Controller::ControllerVersion() const {
  return impl->ControllerVersion();
}
void Controller::ControllerVersion(std::int16_t value) {
  impl->ControllerVersion(value);
}
bool Controller::TempComp() {
  return impl->TempComp();
}
void Controller::TempComp(bool value) {
  impl->TempComp(value);
}
bool Controller::CollectPeaks() {
  return impl->CollectPeaks();
}
void Controller::CollectPeaks(bool value) {
  impl->CollectPeaks(value);
}
bool Controller::SensorMonitoring() {
  return impl->SensorMonitoring();
}
void Controller::SensorMonitoring(bool value) {
  impl->SensorMonitoring(value);
}
std::int16_t Controller::SampleFrequency() {
  return impl->SampleFrequency();
}
void Controller::SampleFrequency(std::int16_t value) {
  impl->SampleFrequency(value);
}
std::int16_t Controller::SensorAveraging() {
  return impl->SensorAveraging();
}
void Controller::SensorAveraging(std::int16_t value) {
  impl->SensorAveraging(value);
}
std::int16_t Controller::FilterClock() {
  return impl->FilterClock();
}
void Controller::FilterClock(std::int16_t value) {
  impl->FilterClock(value);
}
std::string Controller::StartUpBuffer() {
  return impl->StartUpBuffer();
}
void Controller::StartUpBuffer(const std::string& value) {
  impl->StartUpBuffer(value);
}
void Controller::EraseAllMonitorConditions() {
  impl->EraseAllMonitorConditions();
}
std::int16_t Controller::ActiveFrame() {
  return impl->ActiveFrame();
}
void Controller::ActiveFrame(std::int16_t value) {
  impl->ActiveFrame(value);
}
std::string Controller::FrameName() {
  return impl->FrameName();
}
void Controller::DeleteToolFrame(std::int16_t index) {
  impl->DeleteToolFrame(index);
}
void Controller::StoreRunMemory() {
  impl->StoreRunMemory();
}
void Controller::LoadPermanentMemory() {
  impl->LoadPermanentMemory();
}
void Controller::ToolFrameData(std::span<double> transData) {
  impl->ToolFrameData(transData);
}
void Controller::CreateToolTransform(std::int16_t index, const std::string& name, double transX,
                                     double transY, double transZ, double rotX, double rotY,
                                     double rotZ) {
  impl->CreateToolTransform(index, name, transX, transY, transZ, rotX, rotY, rotZ);
}
std::string Controller::Reset() {
  return impl->Reset();
}
double Controller::CountsPerForce() {
  return impl->CountsPerForce();
}
double Controller::CountsPerTorque() {
  return impl->CountsPerTorque();
}
std::int16_t Controller::MaxForce() {
  return impl->MaxForce();
}
std::int16_t Controller::MaxTorque() {
  return impl->MaxTorque();
}
std::string Controller::SerialNumber() {
  return impl->SerialNumber();
}
std::string Controller::ForceUnits() {
  return impl->ForceUnits();
}
std::string Controller::TorqueUnits() {
  return impl->TorqueUnits();
}
std::string Controller::DistanceUnits() {
  return impl->DistanceUnits();
}
double Controller::calibrationMatrix(std::int16_t row, std::int16_t col) {
  return impl->calibrationMatrix(row, col);
}
std::int16_t Controller::thermistorValue() {
  return impl->thermistorValue();
}
void Controller::SetCalvex(const std::string& fileName) {
  impl->SetCalvex(fileName);
}
void Controller::SetCalibrationInfo(const std::string& forceUnit, const std::string& distanceUnit,
                                    double forceCounts, double torqueCounts,
                                    const std::string& serial) {
  impl->SetCalibrationInfo(forceUnit, distanceUnit, forceCounts, torqueCounts, serial);
}
void Controller::DownloadMatrix(const std::string& fileName, std::int16_t toolFrame) {
  impl->DownloadMatrix(fileName, toolFrame);
}
void Controller::Download12BitMatrix(const std::string& fileName, std::int16_t toolFrame) {
  impl->Download12BitMatrix(fileName, toolFrame);
}
void Controller::Download16BitMatrix(const std::string& fileName, std::int16_t toolFrame) {
  impl->Download16BitMatrix(fileName, toolFrame);
}
bool Controller::Supports16BitMatrix() const {
  return impl->Supports16BitMatrix();
}
bool Controller::VerifyCalibration(const std::string& fileName) {
  return impl->VerifyCalibration(fileName);
}
const CalibrationResult& Controller::LastCalibrationResult() const {
  return impl->LastCalibrationResult();
}
bool Controller::FlashMicrocode(const std::string& fileName) {
  return impl->FlashMicrocode(fileName);
}
const FlashResult& Controller::LastFlashResult() const {
  return impl->LastFlashResult();
}
void Controller::Interrupt() noexcept {
  impl->Interrupt();
}
SerialPort& Controller::Port() {
  return impl->Port();
}
Clock& Controller::TheClock() {
  return impl->TheClock();
}
UserInterface& Controller::Ui() {
  return impl->Ui();
}
void Controller::Ui(std::shared_ptr<UserInterface> value) {
  impl->Ui(std::move(value));
}

}  // namespace brellix
