// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// A calibration file in memory: made and ended, loaded and saved, its values by their names in
// the calibration file model.
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "Handles.h"

using brellix::c::OnCalFile;
using brellix::c::OnThread;
using brellix::c::Required;
using brellix::c::RequiredText;
using calvex::CalvexWriter;

namespace {

// A number of the model, whichever type the model keeps it in.
struct Number {
  // A view, not a copy: the tables below pass string literals, which last as long as the program.
  std::string_view name;
  // Both directions use double, so one C function pair serves real, whole and switch values. A
  // getter widens to double, while a setter may throw before it touches the model when the double
  // does not fit the model's type.
  std::function<double(const CalvexWriter&)> get;
  std::function<void(CalvexWriter&, double)> set;
};

// Texts need no conversion, so plain member pointers are enough here where Number wraps lambdas.
struct Text {
  std::string_view name;
  // The model overloads one name as getter and setter. The type of each pointer picks the
  // overload, which is why an entry can give the same `&W::PartType` twice.
  std::string (CalvexWriter::*get)() const;
  void (CalvexWriter::*set)(const std::string&);
};

// An indexed number: the index is the model's own, which checks its range.
struct Indexed {
  std::string_view name;
  std::function<double(const CalvexWriter&, std::int16_t)> get;
  std::function<void(CalvexWriter&, std::int16_t, double)> set;
};

// A whole number the model keeps as a 16-bit integer: anything else is refused, not rounded.
std::int16_t ToInt16(double value) {
  // NaN and fractions, such as 2.5, stop here as a type mismatch. Infinity equals its own
  // truncation, so it passes this test and is refused as an overflow by the next one.
  if (std::isnan(value) || std::trunc(value) != value) {
    throw automation::RuntimeError(automation::runtime::kTypeMismatch)
        .WithDetail("a whole number is wanted, not " + std::to_string(value));
  }
  // This must come before the cast, since converting a double outside the target's range is
  // undefined in C++. 32767 passes and 32768 does not.
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw automation::RuntimeError(automation::runtime::kOverflow)
        .WithDetail("a whole number from -32768 to 32767 is wanted, not " + std::to_string(value));
  }
  return static_cast<std::int16_t>(value);
}

// Accepts exactly 0 and 1 instead of treating any nonzero number as true. NaN compares unequal to
// both, so it is refused too, and -0.0 equals 0.0 and gives false.
bool ToSwitch(double value) {
  if (value != 0.0 && value != 1.0) {
    throw automation::RuntimeError(automation::runtime::kTypeMismatch)
        .WithDetail("0 or 1 is wanted, not " + std::to_string(value));
  }
  return value == 1.0;
}

// The accessors are template arguments, so the lambdas capture nothing. The parameter types
// resolve the overloaded name: Get takes the const getter and Set the one that takes a value.
template <double (CalvexWriter::*Get)() const, void (CalvexWriter::*Set)(double)>
Number Real(std::string_view name) {
  return {name, [](const CalvexWriter& w) { return (w.*Get)(); },
          [](CalvexWriter& w, double v) { (w.*Set)(v); }};
}

// Every 16-bit integer is exact in a double, so a value read and set again comes back unchanged.
template <std::int16_t (CalvexWriter::*Get)() const, void (CalvexWriter::*Set)(std::int16_t)>
Number Whole(std::string_view name) {
  return {name, [](const CalvexWriter& w) { return static_cast<double>((w.*Get)()); },
          [](CalvexWriter& w, double v) { (w.*Set)(ToInt16(v)); }};
}

// A switch reads as 1.0 or 0.0, the same two values that ToSwitch accepts.
template <bool (CalvexWriter::*Get)() const, void (CalvexWriter::*Set)(bool)>
Number Switch(std::string_view name) {
  return {name, [](const CalvexWriter& w) { return (w.*Get)() ? 1.0 : 0.0; },
          [](CalvexWriter& w, double v) { (w.*Set)(ToSwitch(v)); }};
}

// ToInt16 runs while the setter's arguments are evaluated, so a value that does not fit is
// reported before the model sees the index.
template <std::int16_t (CalvexWriter::*Get)(std::int16_t) const,
          void (CalvexWriter::*Set)(std::int16_t, std::int16_t)>
Indexed WholeAt(std::string_view name) {
  return {name, [](const CalvexWriter& w, std::int16_t i) { return double((w.*Get)(i)); },
          [](CalvexWriter& w, std::int16_t i, double v) { (w.*Set)(i, ToInt16(v)); }};
}

// The value goes to the model unchanged, with no test for NaN or infinity here.
template <double (CalvexWriter::*Get)(std::int16_t) const,
          void (CalvexWriter::*Set)(std::int16_t, double)>
Indexed RealAt(std::string_view name) {
  return {name, [](const CalvexWriter& w, std::int16_t i) { return (w.*Get)(i); },
          [](CalvexWriter& w, std::int16_t i, double v) { (w.*Set)(i, v); }};
}

const std::vector<Number>& Numbers() {
  using W = CalvexWriter;
  // Built on the first call, which C++ makes safe between threads, and constant afterwards, so
  // references from Find stay valid. A name listed here is at once readable, settable and part of
  // Find's error text. The wrapper must match the model's type: Real, Whole or Switch.
  static const std::vector<Number> numbers = {
      Real<&W::CountsPerForce, &W::CountsPerForce>("CountsPerForce"),
      Real<&W::CountsPerTorque, &W::CountsPerTorque>("CountsPerTorque"),
      Real<&W::MaxForce, &W::MaxForce>("MaxForce"),
      Real<&W::MaxTorque, &W::MaxTorque>("MaxTorque"),
      Real<&W::Distance, &W::Distance>("Distance"),
      Real<&W::SoftwareVersion, &W::SoftwareVersion>("SoftwareVersion"),
      Real<&W::Time, &W::Time>("Time"),
      Whole<&W::ToolFrame, &W::ToolFrame>("ToolFrame"),
      Whole<&W::NumGages, &W::NumGages>("NumGages"),
      Whole<&W::ToolNumber, &W::ToolNumber>("ToolNumber"),
      Whole<&W::DefaultResolution, &W::DefaultResolution>("DefaultResolution"),
      Real<&W::CalLow, &W::CalLow>("CalLow"),
      Real<&W::CalMid, &W::CalMid>("CalMid"),
      Real<&W::CalHigh, &W::CalHigh>("CalHigh"),
      Real<&W::CalFZLow, &W::CalFZLow>("CalFZLow"),
      Real<&W::CalFZHigh, &W::CalFZHigh>("CalFZHigh"),
      Real<&W::VerLow, &W::VerLow>("VerLow"),
      Real<&W::VerMid, &W::VerMid>("VerMid"),
      Real<&W::VerHigh, &W::VerHigh>("VerHigh"),
      Real<&W::VerFZLow, &W::VerFZLow>("VerFZLow"),
      Real<&W::VerFZHigh, &W::VerFZHigh>("VerFZHigh"),
      Real<&W::CountGain, &W::CountGain>("CountGain"),
      Whole<&W::ThermistorValue, &W::ThermistorValue>("ThermistorValue"),
      Whole<&W::GainSlope, &W::GainSlope>("GainSlope"),
      Real<&W::GainMultiplier, &W::GainMultiplier>("GainMultiplier"),
      Switch<&W::WriteADCCountGain, &W::WriteADCCountGain>("WriteADCCountGain"),
      Switch<&W::WriteTempCompInfo, &W::WriteTempCompInfo>("WriteTempCompInfo"),
      Switch<&W::HWTempComp, &W::HWTempComp>("HWTempComp"),
  };
  return numbers;
}

const std::vector<Text>& Texts() {
  using W = CalvexWriter;
  // A separate list from Numbers, so asking for "MaxForce" as a text fails and the error names
  // these entries only.
  static const std::vector<Text> texts = {
      {"PartType", &W::PartType, &W::PartType},
      {"SerialNumber", &W::SerialNumber, &W::SerialNumber},
      {"ForceUnits", &W::ForceUnits, &W::ForceUnits},
      {"TorqueUnits", &W::TorqueUnits, &W::TorqueUnits},
      {"DistanceUnits", &W::DistanceUnits, &W::DistanceUnits},
      {"Description", &W::Description, &W::Description},
  };
  return texts;
}

const std::vector<Indexed>& IndexedValues() {
  using W = CalvexWriter;
  // The position in this list has no meaning for callers, who select by name. It only sets the
  // order in which an error lists the names.
  static const std::vector<Indexed> indexed = {
      WholeAt<&W::UnbiasedVector, &W::UnbiasedVector>("UnbiasedVector"),
      WholeAt<&W::BiasVectorString, &W::BiasVectorString>("BiasVectorString"),
      WholeAt<&W::BiasSlope, &W::BiasSlope>("BiasSlope"),
      RealAt<&W::BigRodLength, &W::BigRodLength>("BigRodLength"),
      RealAt<&W::SmallRodLength, &W::SmallRodLength>("SmallRodLength"),
      RealAt<&W::AxisRange, &W::AxisRange>("AxisRange"),
  };
  return indexed;
}

// The entry of that name in a list, or error 5 naming the list's names.
template <class Entry>
const Entry& Find(const std::vector<Entry>& list, const char* name, const char* function,
                  const char* kind) {
  // Held as a std::string so that the comparison below is by content, not by pointer. Case counts:
  // "maxforce" does not find "MaxForce".
  const std::string wanted = RequiredText(name, function, "name");
  std::string names;
  for (const Entry& entry : list) {
    // The result refers into `list`, so the list must outlive it. The static tables do, but a
    // temporary one would not.
    if (entry.name == wanted) return entry;
    // Names are gathered during the search, so on a miss the list is complete without a second
    // pass. The separator is left out before the first one, giving "PartType, SerialNumber" and so
    // on.
    names += (names.empty() ? "" : ", ") + std::string(entry.name);
  }
  throw brellix::c::InvalidArgument(
      function, "no " + std::string(kind) + " value named '" + wanted + "'; they are " + names);
}

}  // namespace

extern "C" {

brellix_status brellix_calfile_create(brellix_calfile** file) {
  return OnThread([&] {
    // The output is cleared before the allocation, so if that throws the caller is left with null
    // and not an old pointer.
    Required(file, "brellix_calfile_create", "file");
    *file = nullptr;
    *file = new brellix_calfile();
  });
}

// Null is accepted, as delete ignores it. The handle and its stored error are gone afterwards.
void brellix_calfile_destroy(brellix_calfile* file) {
  delete file;
}

// Reads the error stored in the handle. A null handle has none, so the answer is the invalid
// argument code itself.
uint32_t brellix_calfile_last_error(const brellix_calfile* file) {
  return file != nullptr ? file->error.number : BRELLIX_E_INVALID_ARGUMENT;
}

brellix_status brellix_calfile_last_error_text(const brellix_calfile* file, int which, char* buffer,
                                               size_t size, size_t* needed) {
  if (file == nullptr) return BRELLIX_E_INVALID_ARGUMENT;
  return file->error.CopyText(which, buffer, size, needed);
}

brellix_status brellix_calfile_load(brellix_calfile* file, const char* path) {
  // RequiredText and the model can report by throwing, so the work stays inside the function given
  // to OnCalFile and not in the C function's own body.
  return OnCalFile(file, "brellix_calfile_load", [&](CalvexWriter& w) {
    w.Load(RequiredText(path, "brellix_calfile_load", "path"));
  });
}

brellix_status brellix_calfile_save(const brellix_calfile* file, const char* path) {
  return OnCalFile(file, "brellix_calfile_save", [&](const CalvexWriter& w) {
    w.Save(RequiredText(path, "brellix_calfile_save", "path"));
  });
}

brellix_status brellix_calfile_get_number(const brellix_calfile* file, const char* name,
                                          double* value) {
  return OnCalFile(file, "brellix_calfile_get_number", [&](const CalvexWriter& w) {
    // The name is looked up first, so an unknown name is reported even when `value` is null as
    // well.
    const Number& number = Find(Numbers(), name, "brellix_calfile_get_number", "number");
    *Required(value, "brellix_calfile_get_number", "value") = number.get(w);
  });
}

brellix_status brellix_calfile_set_number(brellix_calfile* file, const char* name, double value) {
  return OnCalFile(file, "brellix_calfile_set_number", [&](CalvexWriter& w) {
    // The entry's own setter checks the value: 2.5 for "ToolFrame" is refused by ToInt16, while
    // "MaxForce" takes it as it is.
    Find(Numbers(), name, "brellix_calfile_set_number", "number").set(w, value);
  });
}

brellix_status brellix_calfile_get_text(const brellix_calfile* file, const char* name, char* text,
                                        size_t size, size_t* needed) {
  return OnCalFile(file, "brellix_calfile_get_text", [&](const CalvexWriter& w) {
    const Text& entry = Find(Texts(), name, "brellix_calfile_get_text", "text");
    // The getter returns a temporary string, which lives until this statement ends, so it must be
    // used up within the call.
    brellix::c::GiveText((w.*entry.get)(), text, size, needed);
  });
}

brellix_status brellix_calfile_set_text(brellix_calfile* file, const char* name, const char* text) {
  return OnCalFile(file, "brellix_calfile_set_text", [&](CalvexWriter& w) {
    // Both the name and the text pointer are checked before the setter runs, so a bad argument
    // leaves the model's text as it was.
    const Text& entry = Find(Texts(), name, "brellix_calfile_set_text", "text");
    (w.*entry.set)(RequiredText(text, "brellix_calfile_set_text", "text"));
  });
}

brellix_status brellix_calfile_get_indexed(const brellix_calfile* file, const char* name,
                                           int16_t index, double* value) {
  return OnCalFile(file, "brellix_calfile_get_indexed", [&](const CalvexWriter& w) {
    const Indexed& entry = Find(IndexedValues(), name, "brellix_calfile_get_indexed", "indexed");
    *Required(value, "brellix_calfile_get_indexed", "value") = entry.get(w, index);
  });
}

brellix_status brellix_calfile_set_indexed(brellix_calfile* file, const char* name, int16_t index,
                                           double value) {
  return OnCalFile(file, "brellix_calfile_set_indexed", [&](CalvexWriter& w) {
    Find(IndexedValues(), name, "brellix_calfile_set_indexed", "indexed").set(w, index, value);
  });
}

// The C array parameter is only a pointer, so its length cannot be checked: the caller must
// provide room for 48 doubles.
brellix_status brellix_calfile_get_matrix(const brellix_calfile* file, double matrix[48]) {
  return OnCalFile(file, "brellix_calfile_get_matrix", [&](const CalvexWriter& w) {
    Required(matrix, "brellix_calfile_get_matrix", "matrix");
    for (std::int16_t row = 0; row < 6; ++row) {
      for (std::int16_t gauge = 0; gauge < 8; ++gauge) {
        // Row by row, eight gauges to a row: row 2, gauge 3 is element 2 * 8 + 3 = 19, and the
        // last is 5 * 8 + 7 = 47. brellix_calfile_set_matrix uses the same layout, so a matrix
        // read here can be passed back unchanged.
        matrix[row * 8 + gauge] = w.CalibrationMatrix(row, gauge);
      }
    }
  });
}

brellix_status brellix_calfile_set_matrix(brellix_calfile* file, const double matrix[48]) {
  return OnCalFile(file, "brellix_calfile_set_matrix", [&](CalvexWriter& w) {
    // Checked once before the loops, so a null matrix changes nothing in the model.
    Required(matrix, "brellix_calfile_set_matrix", "matrix");
    for (std::int16_t row = 0; row < 6; ++row) {
      for (std::int16_t gauge = 0; gauge < 8; ++gauge) {
        // Elements go straight into the model one at a time, in the order of the array.
        w.CalibrationMatrix(row, gauge, matrix[row * 8 + gauge]);
      }
    }
  });
}

}  // extern "C"
