// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <algorithm>

#include "CalvexWriterImpl.h"
#include "automation/Error.h"

namespace calvex {

namespace {

// An index outside 0..count-1 is run-time error 9; nothing is read or stored.
std::size_t Checked(std::int16_t index, std::size_t count) {
  // The sign is tested first, so the cast sees only 0 or more. With a count of 8, index 7 passes
  // while 8 and -1 throw.
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  }
  return static_cast<std::size_t>(index);
}

}  // namespace

// Does not call ResetValues, so a new object starts with whatever the member declarations give it.
CalvexWriterImpl::CalvexWriterImpl() = default;
CalvexWriterImpl::~CalvexWriterImpl() = default;

bool CalvexWriterImpl::Supports(const automation::Identity& interfaceId) const noexcept {
  return automation::AnswersTo<CalvexWriterInterface>(interfaceId);
}

void CalvexWriterImpl::UnbiasedVector(std::int16_t index, std::int16_t value) {
  // The limit is taken from the array itself, here and in the other accessors, so it follows a
  // change of the array's size. The check throws before the assignment, which leaves the old value
  // in place.
  unbiasedVector[Checked(index, unbiasedVector.size())] = value;
}
std::int16_t CalvexWriterImpl::UnbiasedVector(std::int16_t index) const {
  return unbiasedVector[Checked(index, unbiasedVector.size())];
}

std::int16_t CalvexWriterImpl::BiasVectorString(std::int16_t index) const {
  return biasVectorString[Checked(index, biasVectorString.size())];
}
// Takes one number, not text, despite the name; the file writer adds the index and colon.
void CalvexWriterImpl::BiasVectorString(std::int16_t index, std::int16_t value) {
  biasVectorString[Checked(index, biasVectorString.size())] = value;
}

double CalvexWriterImpl::BigRodLength(std::int16_t index) const {
  return bigRodLength[Checked(index, bigRodLength.size())];
}
double CalvexWriterImpl::SmallRodLength(std::int16_t index) const {
  return smallRodLength[Checked(index, smallRodLength.size())];
}
void CalvexWriterImpl::BigRodLength(std::int16_t index, double value) {
  bigRodLength[Checked(index, bigRodLength.size())] = value;
}
void CalvexWriterImpl::SmallRodLength(std::int16_t index, double value) {
  smallRodLength[Checked(index, smallRodLength.size())] = value;
}

void CalvexWriterImpl::CalibrationMatrix(std::int16_t row, std::int16_t col, double value) {
  // The row is checked before its line is touched, then the column against that line's own length;
  // either failure raises the same error.
  auto& line = calibrationMatrix[Checked(row, calibrationMatrix.size())];
  line[Checked(col, line.size())] = value;
}
double CalvexWriterImpl::CalibrationMatrix(std::int16_t row, std::int16_t col) const {
  const auto& line = calibrationMatrix[Checked(row, calibrationMatrix.size())];
  return line[Checked(col, line.size())];
}

void CalvexWriterImpl::BiasSlope(std::int16_t index, std::int16_t value) {
  biasSlope[Checked(index, biasSlope.size())] = value;
}
std::int16_t CalvexWriterImpl::BiasSlope(std::int16_t index) const {
  return biasSlope[Checked(index, biasSlope.size())];
}

double CalvexWriterImpl::AxisRange(std::int16_t axis) const {
  return axisRange[Checked(axis, axisRange.size())];
}
// The header reader fills axes 0 to 2 with the maximum force and 3 to 5 with the maximum torque.
void CalvexWriterImpl::AxisRange(std::int16_t axis, double value) {
  axisRange[Checked(axis, axisRange.size())] = value;
}

// Load calls this before it opens the file, so a section the file lacks leaves these defaults
// instead of values from an earlier file. Header values such as the part type and the rod lengths
// are not reset here; reading a header sets them.
void CalvexWriterImpl::ResetValues() {
  calLow = calMid = calHigh = calFZLow = calFZHigh = 0.0;
  verLow = verMid = verHigh = verFZLow = verFZHigh = 0.0;
  countGain = 0.0;
  gainMultiplier = 0.0;
  thermistorValue = 0;
  gainSlope = 0;
  hwTempComp = false;
  biasVectorString.fill(0);
  unbiasedVector.fill(0);
  biasSlope.fill(0);
  // A complete header overwrites all six ranges, so 1.0 remains only when loading fails before
  // that.
  axisRange.fill(1.0);
  // Only the six-gauge part of the matrix is cleared; columns 6 and 7 keep their values.
  for (auto& line : calibrationMatrix) std::fill(line.begin(), line.begin() + 6, 0.0);
  // Stays in force when the file has no "Default Resolution" section.
  defaultResolution = 12;
}

}  // namespace calvex
