// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Conversions.h"

#include <limits>

#include "automation/Error.h"

namespace brellix::python {

namespace {

// Turns a wide integer into a narrower one only if it fits, and decodes byte strings into Python
// text. Narrow compares before it casts, so ToInt16 passes 32767 through and raises the Overflow
// run-time error for 32768.
template <class T>
T Narrow(long long value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
    throw automation::RuntimeError(automation::runtime::kOverflow);
  }
  return static_cast<T>(value);
}

}  // namespace

std::int16_t ToInt16(long long value) {
  return Narrow<std::int16_t>(value);
}

std::int32_t ToInt32(long long value) {
  return Narrow<std::int32_t>(value);
}

py::str Latin1(const std::string& value) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeLatin1(value.data(), static_cast<Py_ssize_t>(value.size()), nullptr));
}

}  // namespace brellix::python
