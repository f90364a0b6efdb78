// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

/// @file
/// The form of the controller's data records as values with their rules: the data mode, the
/// data type, and the record format they make with the checksum, the enabled axes and the
/// field width of the controller's generation. Header-only: it adds nothing to the library's
/// exports.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "brellix/Controller.h"

namespace brellix {

/// How the controller sends data records (`Controller::DataMode`).
enum class DataMode : std::int16_t {
  Ascii = 0,   ///< lines of text
  Binary = 1,  ///< bytes
};

/// What a data record holds (`Controller::DataType`), by the letter the controller knows it by.
enum class DataType : std::int16_t {
  H = 0,  ///< data type "H": every axis, hexadecimal fields
  D = 1,  ///< data type "D": every axis, decimal fields
  R = 2,  ///< data type "R": the enabled axes only
};

/// The letters of the data types, in the order of their values.
inline constexpr std::array<std::string_view, 3> kDataTypeLetters = {"H", "D", "R"};

/// The data mode a `Controller::DataMode` value stands for; nothing for a value that is none.
constexpr std::optional<DataMode> DataModeOf(std::int32_t value) {
  if (value == 0) return DataMode::Ascii;
  if (value == 1) return DataMode::Binary;
  return std::nullopt;
}

/// The data type a `Controller::DataType` value stands for; nothing for a value that is none.
constexpr std::optional<DataType> DataTypeOf(std::int32_t value) {
  if (value < 0 || value >= static_cast<std::int32_t>(kDataTypeLetters.size())) {
    return std::nullopt;
  }
  return static_cast<DataType>(value);
}

/// The letter of a data type ("R"); empty for a value that is none.
constexpr std::string_view DataTypeLetter(DataType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < kDataTypeLetters.size() ? kDataTypeLetters[index] : std::string_view();
}

/// The value of a `Controller::DataMode` or `Controller::DataType` property.
constexpr std::int16_t ValueOf(DataMode mode) {
  return static_cast<std::int16_t>(mode);
}
/// The value of a `Controller::DataType` property.
constexpr std::int16_t ValueOf(DataType type) {
  return static_cast<std::int16_t>(type);
}

/// What decides the length and the fields of a data record on the line. A record length learnt
/// from the line holds for the format it was learnt in, and for no other.
struct RecordFormat {
  DataMode mode = DataMode::Ascii;  ///< ASCII lines or binary bytes
  DataType type = DataType::R;      ///< what a record holds
  bool checkSum = false;            ///< binary records end with a checksum byte
  std::uint8_t axes = 0x3F;         ///< the enabled axes FX..TZ, bit 0 = FX
  bool wide = false;                ///< the wide fields of a controller with a 16-bit matrix

  /// Whether the two formats give records of the same shape.
  bool operator==(const RecordFormat&) const = default;

  /// Records come as bytes.
  constexpr bool Binary() const { return mode == DataMode::Binary; }
  /// The status and the axis fields are hexadecimal (data type "H").
  constexpr bool HexFields() const { return type == DataType::H; }
  /// The number of axes FX..TZ enabled.
  constexpr std::size_t AxisCount() const {
    return static_cast<std::size_t>(std::popcount(static_cast<unsigned>(axes & 0x3Fu)));
  }
  /// Whether a record carries axis `axis` (0 = FX .. 5 = TZ): every axis, except that data type
  /// "R" carries the enabled ones only.
  constexpr bool Carries(int axis) const {
    return type != DataType::R || ((axes >> axis) & 1u) != 0;
  }
  /// The bytes of one axis in a binary record: 3 in the wide fields of data type "R", else 2.
  constexpr std::size_t BinaryFieldWidth() const { return wide && type == DataType::R ? 3 : 2; }
  /// A binary record's bytes without its checksum byte: the status byte, then the fields.
  constexpr std::size_t BinaryLength() const {
    if (type != DataType::R) return 13;
    return BinaryFieldWidth() * AxisCount() + 1;
  }
  /// A single ASCII record's characters after Ctrl-T, up to its carriage return; 0 for a data
  /// type that is none.
  constexpr std::size_t AsciiLength() const {
    switch (type) {
      case DataType::H:
        return 32;
      case DataType::D:
        return 45;
      case DataType::R:
        return (wide ? 9 : 7) * AxisCount() + 1;
    }
    return 0;
  }
  /// A streamed ASCII line, its terminator included (one more with line feeds on). Data type
  /// "D" lines carry all six axes in narrow fields whichever are enabled; a data type that is
  /// none is read as "R".
  constexpr std::size_t AsciiStreamLineLength(bool lineFeeds) const {
    std::size_t n = 0;
    switch (type) {
      case DataType::H:
        n = 32;
        break;
      case DataType::D:
        n = 7 * 6 + 2;
        break;
      default:
        n = (wide ? 9 : 7) * AxisCount() + 2;
        break;
    }
    return lineFeeds ? n + 1 : n;
  }
};

/// Whether `controller` works with a 16-bit matrix now (`Controller::ControllerVersion` 1),
/// which gives its records wide fields.
inline bool SixteenBitMatrixInUse(const Controller& controller) {
  return controller.ControllerVersion() != 0;
}

/// The record format `controller` assumes now, from its properties (no traffic).
inline RecordFormat RecordFormatOf(const Controller& controller) {
  static constexpr const char* kAxes[] = {"FX", "FY", "FZ", "TX", "TY", "TZ"};
  RecordFormat format;
  format.mode = DataModeOf(controller.DataMode()).value_or(DataMode::Ascii);
  format.type = static_cast<DataType>(controller.DataType());
  format.checkSum = controller.checkSum();
  format.axes = 0;
  for (int i = 0; i < 6; ++i) {
    if (controller.IsEnabled(kAxes[i])) {
      format.axes = static_cast<std::uint8_t>(format.axes | (1u << i));
    }
  }
  format.wide = SixteenBitMatrixInUse(controller);
  return format;
}

}  // namespace brellix
