#include "calvex/CalvexWriter.h"

#include <algorithm>

#include "automation/Error.h"

namespace calvex {

namespace {

// An index outside 0..count-1 is run-time error 9; nothing is read or stored.
std::size_t Checked(std::int16_t index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  }
  return static_cast<std::size_t>(index);
}

}  // namespace

CalvexWriter::CalvexWriter() = default;
CalvexWriter::~CalvexWriter() = default;

bool CalvexWriter::Supports(const automation::Identity& interfaceId) const noexcept {
  return automation::AnswersTo<CalvexWriterInterface>(interfaceId);
}

void CalvexWriter::UnbiasedVector(std::int16_t index, std::int16_t value) {
  unbiasedVector[Checked(index, unbiasedVector.size())] = value;
}
std::int16_t CalvexWriter::UnbiasedVector(std::int16_t index) const {
  return unbiasedVector[Checked(index, unbiasedVector.size())];
}

std::int16_t CalvexWriter::BiasVectorString(std::int16_t index) const {
  return biasVectorString[Checked(index, biasVectorString.size())];
}
void CalvexWriter::BiasVectorString(std::int16_t index, std::int16_t value) {
  biasVectorString[Checked(index, biasVectorString.size())] = value;
}

double CalvexWriter::BigRodLength(std::int16_t index) const {
  return bigRodLength[Checked(index, bigRodLength.size())];
}
double CalvexWriter::SmallRodLength(std::int16_t index) const {
  return smallRodLength[Checked(index, smallRodLength.size())];
}
void CalvexWriter::BigRodLength(std::int16_t index, double value) {
  bigRodLength[Checked(index, bigRodLength.size())] = value;
}
void CalvexWriter::SmallRodLength(std::int16_t index, double value) {
  smallRodLength[Checked(index, smallRodLength.size())] = value;
}

void CalvexWriter::CalibrationMatrix(std::int16_t row, std::int16_t col, double value) {
  auto& line = calibrationMatrix[Checked(row, calibrationMatrix.size())];
  line[Checked(col, line.size())] = value;
}
double CalvexWriter::CalibrationMatrix(std::int16_t row, std::int16_t col) const {
  const auto& line = calibrationMatrix[Checked(row, calibrationMatrix.size())];
  return line[Checked(col, line.size())];
}

void CalvexWriter::BiasSlope(std::int16_t index, std::int16_t value) {
  biasSlope[Checked(index, biasSlope.size())] = value;
}
std::int16_t CalvexWriter::BiasSlope(std::int16_t index) const {
  return biasSlope[Checked(index, biasSlope.size())];
}

double CalvexWriter::AxisRange(std::int16_t axis) const {
  return axisRange[Checked(axis, axisRange.size())];
}
void CalvexWriter::AxisRange(std::int16_t axis, double value) {
  axisRange[Checked(axis, axisRange.size())] = value;
}

void CalvexWriter::ResetValues() {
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
  axisRange.fill(1.0);
  // Only the six-gauge part of the matrix is cleared; columns 6 and 7 keep their values.
  for (auto& line : calibrationMatrix) std::fill(line.begin(), line.begin() + 6, 0.0);
  defaultResolution = 12;
}

}  // namespace calvex
