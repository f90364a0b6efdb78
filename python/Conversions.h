// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// How values cross between Python and the libraries.
//
// Text the controller or a calibration file carries is one byte per character, so it crosses as
// Latin-1: every byte value maps to one character and back, and nothing is ever lost. Such text
// is accepted as str (characters up to U+00FF), bytes or bytearray. File and port names are
// names in the file system instead, and cross as os.PathLike or str in its encoding.
//
// 16- and 32-bit values are range-checked the way the libraries' own callers see it: a Python
// int that does not fit is the run-time error 6, Overflow.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace brellix::python {

namespace py = pybind11;

// Text one byte per character; see above.
struct WireText {
  std::string bytes;
};

// A Python int as a 16- or 32-bit value, or automation's Overflow error.
std::int16_t ToInt16(long long value);
std::int32_t ToInt32(long long value);

// How a value of type T of a library travels to Python and back: `Arg` is what a binding takes
// from Python, `In` makes the library's value of it, `Out` what a binding gives back.
template <class T>
struct Value {
  using Arg = T;
  static T In(Arg v) { return v; }
  static T Out(T v) { return v; }
};

template <>
struct Value<std::int16_t> {
  using Arg = long long;
  static std::int16_t In(Arg v) { return ToInt16(v); }
  static long long Out(std::int16_t v) { return v; }
};

template <>
struct Value<std::int32_t> {
  using Arg = long long;
  static std::int32_t In(Arg v) { return ToInt32(v); }
  static long long Out(std::int32_t v) { return v; }
};

template <>
struct Value<std::string> {
  using Arg = WireText;
  static std::string In(Arg v) { return std::move(v.bytes); }
  static WireText Out(std::string v) { return {std::move(v)}; }
};

// What a binding takes from Python for a library parameter of type T, and the library's value
// made of it.
template <class T>
using ArgOf = typename Value<std::decay_t<T>>::Arg;

template <class T>
std::decay_t<T> In(ArgOf<T> v) {
  return Value<std::decay_t<T>>::In(std::move(v));
}

// A library string whose bytes matter to the caller (replies, stream records) as bytes.
inline py::bytes Bytes(const std::string& value) {
  return py::bytes(value);
}

// Text as a Latin-1 str.
py::str Latin1(const std::string& value);

}  // namespace brellix::python

namespace pybind11::detail {

template <>
struct type_caster<brellix::python::WireText> {
  PYBIND11_TYPE_CASTER(brellix::python::WireText, const_name("str"));

  bool load(handle source, bool) {
    PyObject* object = source.ptr();
    if (PyUnicode_Check(object)) {
      PyObject* encoded = PyUnicode_AsLatin1String(object);
      // A character above U+00FF has no byte: the UnicodeEncodeError says which one.
      if (encoded == nullptr) throw error_already_set();
      value.bytes.assign(PyBytes_AS_STRING(encoded),
                         static_cast<std::size_t>(PyBytes_GET_SIZE(encoded)));
      Py_DECREF(encoded);
      return true;
    }
    if (PyBytes_Check(object)) {
      value.bytes.assign(PyBytes_AS_STRING(object),
                         static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
      return true;
    }
    if (PyByteArray_Check(object)) {
      value.bytes.assign(PyByteArray_AS_STRING(object),
                         static_cast<std::size_t>(PyByteArray_GET_SIZE(object)));
      return true;
    }
    return false;
  }

  static handle cast(const brellix::python::WireText& text, return_value_policy, handle) {
    return PyUnicode_DecodeLatin1(text.bytes.data(), static_cast<Py_ssize_t>(text.bytes.size()),
                                  nullptr);
  }
};

}  // namespace pybind11::detail
