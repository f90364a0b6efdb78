// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The public CalvexWriter: a handle to its values (CalvexWriterImpl.h), to which every member
// goes on unchanged.
#include "CalvexWriterImpl.h"

namespace calvex {

// The one definition of the class identity, which a program may take the address of: on
// Windows it then imports it from calvex.dll, which exports only what it defines.
constexpr automation::Identity CalvexWriter::kClassId;

// The member functions here dereference impl without a null check, so a constructor has to leave
// it pointing at a values object, as this one and the copy constructor do.
CalvexWriter::CalvexWriter() : impl(std::make_unique<CalvexWriterImpl>()) {}
// Defaulted here rather than inline in the header because destroying the values needs
// CalvexWriterImpl to be a complete type, and this file includes its definition.
CalvexWriter::~CalvexWriter() = default;
// Makes a separate values object copied from the other one, so the two writers share no state: a
// later CountsPerForce(2.0) on the copy leaves the source as it was.
CalvexWriter::CalvexWriter(const CalvexWriter& other)
    : impl(std::make_unique<CalvexWriterImpl>(*other.impl)) {}
// Copies the values into the object already held instead of replacing it, so impl keeps its
// address and self-assignment changes nothing. The copy goes member by member, so if copying a
// string throws, the members before it have already changed.
CalvexWriter& CalvexWriter::operator=(const CalvexWriter& other) {
  *impl = *other.impl;
  return *this;
}

// The handle adds no identity of its own; the answer is that of the values object. As the function
// is noexcept, an exception from below would end the program.
bool CalvexWriter::Supports(const automation::Identity& interfaceId) const noexcept {
  return impl->Supports(interfaceId);
}
// Getter and setter share one name and are told apart by their arguments. The text comes back as a
// copy, so it stays valid after a later setter call or Load.
std::string CalvexWriter::PartType() const {
  return impl->PartType();
}
void CalvexWriter::PartType(const std::string& value) {
  impl->PartType(value);
}
double CalvexWriter::Time() const {
  return impl->Time();
}
void CalvexWriter::Time(double value) {
  impl->Time(value);
}
std::string CalvexWriter::SerialNumber() const {
  return impl->SerialNumber();
}
void CalvexWriter::SerialNumber(const std::string& value) {
  impl->SerialNumber(value);
}
// MissingValues in LoadFindings.cpp counts this value as present only when it is finite and above
// 0, so 0, a negative number, an infinity and NaN are all reported as missing after a Load.
double CalvexWriter::CountsPerForce() const {
  return impl->CountsPerForce();
}
void CalvexWriter::CountsPerForce(double value) {
  impl->CountsPerForce(value);
}
double CalvexWriter::CountsPerTorque() const {
  return impl->CountsPerTorque();
}
void CalvexWriter::CountsPerTorque(double value) {
  impl->CountsPerTorque(value);
}
std::string CalvexWriter::ForceUnits() const {
  return impl->ForceUnits();
}
// An empty text is accepted here, yet an empty force unit is what the check after a Load treats as
// missing; the same goes for the torque unit but not for the distance unit.
void CalvexWriter::ForceUnits(const std::string& value) {
  impl->ForceUnits(value);
}
std::string CalvexWriter::TorqueUnits() const {
  return impl->TorqueUnits();
}
void CalvexWriter::TorqueUnits(const std::string& value) {
  impl->TorqueUnits(value);
}
std::string CalvexWriter::DistanceUnits() const {
  return impl->DistanceUnits();
}
void CalvexWriter::DistanceUnits(const std::string& value) {
  impl->DistanceUnits(value);
}
// The version is a number and not a text, so trailing zeros do not survive: 1.10 and 1.1 are the
// same value.
double CalvexWriter::SoftwareVersion() const {
  return impl->SoftwareVersion();
}
void CalvexWriter::SoftwareVersion(double value) {
  impl->SoftwareVersion(value);
}
double CalvexWriter::MaxForce() const {
  return impl->MaxForce();
}
// Stores this one value and derives nothing from it: the ranges reached through AxisRange keep
// what they had, so a caller who changes the rating must set those too.
void CalvexWriter::MaxForce(double value) {
  impl->MaxForce(value);
}
double CalvexWriter::MaxTorque() const {
  return impl->MaxTorque();
}
void CalvexWriter::MaxTorque(double value) {
  impl->MaxTorque(value);
}
double CalvexWriter::Distance() const {
  return impl->Distance();
}
void CalvexWriter::Distance(double value) {
  impl->Distance(value);
}
std::int16_t CalvexWriter::ToolFrame() const {
  return impl->ToolFrame();
}
// A wider integer is narrowed to 16 bits at the call, before any code here sees it: on the usual
// two's complement platforms 40000 arrives as -25536.
void CalvexWriter::ToolFrame(std::int16_t value) {
  impl->ToolFrame(value);
}
std::int16_t CalvexWriter::NumGages() const {
  return impl->NumGages();
}
void CalvexWriter::NumGages(std::int16_t value) {
  impl->NumGages(value);
}
std::int16_t CalvexWriter::ToolNumber() const {
  return impl->ToolNumber();
}
void CalvexWriter::ToolNumber(std::int16_t value) {
  impl->ToolNumber(value);
}
std::string CalvexWriter::Description() const {
  return impl->Description();
}
void CalvexWriter::Description(const std::string& value) {
  impl->Description(value);
}
double CalvexWriter::CalLow() const {
  return impl->CalLow();
}
void CalvexWriter::CalLow(double value) {
  impl->CalLow(value);
}
double CalvexWriter::CalMid() const {
  return impl->CalMid();
}
void CalvexWriter::CalMid(double value) {
  impl->CalMid(value);
}
double CalvexWriter::CalHigh() const {
  return impl->CalHigh();
}
void CalvexWriter::CalHigh(double value) {
  impl->CalHigh(value);
}
double CalvexWriter::CalFZLow() const {
  return impl->CalFZLow();
}
void CalvexWriter::CalFZLow(double value) {
  impl->CalFZLow(value);
}
double CalvexWriter::CalFZHigh() const {
  return impl->CalFZHigh();
}
void CalvexWriter::CalFZHigh(double value) {
  impl->CalFZHigh(value);
}
double CalvexWriter::VerLow() const {
  return impl->VerLow();
}
void CalvexWriter::VerLow(double value) {
  impl->VerLow(value);
}
double CalvexWriter::VerMid() const {
  return impl->VerMid();
}
void CalvexWriter::VerMid(double value) {
  impl->VerMid(value);
}
double CalvexWriter::VerHigh() const {
  return impl->VerHigh();
}
void CalvexWriter::VerHigh(double value) {
  impl->VerHigh(value);
}
double CalvexWriter::VerFZLow() const {
  return impl->VerFZLow();
}
void CalvexWriter::VerFZLow(double value) {
  impl->VerFZLow(value);
}
double CalvexWriter::VerFZHigh() const {
  return impl->VerFZHigh();
}
void CalvexWriter::VerFZHigh(double value) {
  impl->VerFZHigh(value);
}
double CalvexWriter::CountGain() const {
  return impl->CountGain();
}
void CalvexWriter::CountGain(double value) {
  impl->CountGain(value);
}
std::int16_t CalvexWriter::ThermistorValue() const {
  return impl->ThermistorValue();
}
void CalvexWriter::ThermistorValue(std::int16_t value) {
  impl->ThermistorValue(value);
}
std::int16_t CalvexWriter::GainSlope() const {
  return impl->GainSlope();
}
void CalvexWriter::GainSlope(std::int16_t value) {
  impl->GainSlope(value);
}
// The index comes first and the value second. Both are std::int16_t, so swapped arguments compile
// without a message. The index goes on as given; turning it into an array slot is the work of the
// values object.
void CalvexWriter::UnbiasedVector(std::int16_t index, std::int16_t value) {
  impl->UnbiasedVector(index, value);
}
std::int16_t CalvexWriter::UnbiasedVector(std::int16_t index) const {
  return impl->UnbiasedVector(index);
}
std::int16_t CalvexWriter::BiasVectorString(std::int16_t index) const {
  return impl->BiasVectorString(index);
}
void CalvexWriter::BiasVectorString(std::int16_t index, std::int16_t value) {
  impl->BiasVectorString(index, value);
}
// The big and small rod lengths live in arrays of different sizes, three and two, so an index that
// suits this member may be out of range for SmallRodLength.
double CalvexWriter::BigRodLength(std::int16_t index) const {
  return impl->BigRodLength(index);
}
double CalvexWriter::SmallRodLength(std::int16_t index) const {
  return impl->SmallRodLength(index);
}
void CalvexWriter::BigRodLength(std::int16_t index, double value) {
  impl->BigRodLength(index, value);
}
void CalvexWriter::SmallRodLength(std::int16_t index, double value) {
  impl->SmallRodLength(index, value);
}
// Row comes before column, and the two have the same type, so the compiler does not notice a swap.
// The matrix is not square: it has 6 rows and 8 columns, so a valid pair may be invalid when
// turned round.
void CalvexWriter::CalibrationMatrix(std::int16_t row, std::int16_t col, double value) {
  impl->CalibrationMatrix(row, col, value);
}
double CalvexWriter::CalibrationMatrix(std::int16_t row, std::int16_t col) const {
  return impl->CalibrationMatrix(row, col);
}
// There are six of these, not eight as for UnbiasedVector and BiasVectorString, so a loop over
// those must not be reused here with the same bound.
void CalvexWriter::BiasSlope(std::int16_t index, std::int16_t value) {
  impl->BiasSlope(index, value);
}
std::int16_t CalvexWriter::BiasSlope(std::int16_t index) const {
  return impl->BiasSlope(index);
}
// Loading starts by resetting the values that a file provides, so values meant to override the
// file have to be set after this call, not before it.
void CalvexWriter::Load(const std::string& calFileName) {
  impl->Load(calFileName);
}
// A const handle does not by itself make the object behind impl const; it is the const on
// CalvexWriterImpl::Save that keeps saving from changing the values.
void CalvexWriter::Save(const std::string& fileName) const {
  impl->Save(fileName);
}
// Despite its name this writes nothing: it returns a stored flag, which is independent of the
// number held by CountGain.
bool CalvexWriter::WriteADCCountGain() const {
  return impl->WriteADCCountGain();
}
void CalvexWriter::WriteADCCountGain(bool value) {
  impl->WriteADCCountGain(value);
}
bool CalvexWriter::WriteTempCompInfo() const {
  return impl->WriteTempCompInfo();
}
void CalvexWriter::WriteTempCompInfo(bool value) {
  impl->WriteTempCompInfo(value);
}
double CalvexWriter::GainMultiplier() const {
  return impl->GainMultiplier();
}
// Kept apart from CountGain and GainSlope: setting one of the three does not recompute the others.
void CalvexWriter::GainMultiplier(double value) {
  impl->GainMultiplier(value);
}
bool CalvexWriter::HWTempComp() const {
  return impl->HWTempComp();
}
void CalvexWriter::HWTempComp(bool value) {
  impl->HWTempComp(value);
}
std::int16_t CalvexWriter::DefaultResolution() const {
  return impl->DefaultResolution();
}
void CalvexWriter::DefaultResolution(std::int16_t value) {
  impl->DefaultResolution(value);
}
double CalvexWriter::AxisRange(std::int16_t axis) const {
  return impl->AxisRange(axis);
}
void CalvexWriter::AxisRange(std::int16_t axis, double value) {
  impl->AxisRange(axis, value);
}

// Describes the last Load and is not recomputed by setters such as CountsPerForce, so a value
// supplied by hand afterwards can still be listed. CalvexMissingValues in Factory.cpp reaches this
// member by a dynamic_cast to CalvexWriter, and returns -1 for an object of another class.
std::string CalvexWriter::MissingValues() const {
  return impl->MissingValues();
}

}  // namespace calvex
