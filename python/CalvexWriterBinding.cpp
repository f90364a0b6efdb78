// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix.CalvexWriter: the calibration file model, its properties, Load and Save.
//
// Its calls are quick and touch no port, so they keep the GIL, which also keeps one object to
// one caller at a time.
#include <pybind11/stl/filesystem.h>

#include <filesystem>

#include "Bindings.h"
#include "Conversions.h"
#include "calvex/CalvexWriter.h"

namespace brellix::python {

namespace {

using calvex::CalvexWriter;
using WriterClass = py::class_<CalvexWriter>;

// `Name()` / `Name(v)` as the property `Name`.
template <class T, class A>
void Scalar(WriterClass& cls, const char* name, T (CalvexWriter::*get)() const,
            void (CalvexWriter::*set)(A), const char* doc) {
  // The getter and the setter are overloads of one name; the parameter types of Scalar pick the
  // const one without arguments and the one that takes a value. The lambdas capture the member
  // pointers by value because they are called long after Scalar has returned.
  cls.def_property(
      name, [get](const CalvexWriter& w) { return Value<T>::Out((w.*get)()); },
      [set](CalvexWriter& w, ArgOf<A> v) { (w.*set)(In<A>(std::move(v))); }, doc);
}

// `Name(i)` / `Name(i, v)` as the methods `Name(i)` and `SetName(i, v)`.
template <class T, class A>
void Indexed(WriterClass& cls, const char* name, const char* setName,
             T (CalvexWriter::*get)(std::int16_t) const, void (CalvexWriter::*set)(std::int16_t, A),
             const char* index, const char* doc) {
  // The index comes in as long long so that a Python int too large for 16 bits still reaches
  // ToInt16; with an int16_t parameter pybind11 would turn it away with a TypeError of its own.
  cls.def(
      name,
      [get](const CalvexWriter& w, long long i) { return Value<T>::Out((w.*get)(ToInt16(i))); },
      py::arg(index), doc);
  // A Python property cannot take an index, so the writing overload gets a method name of its own:
  // w.BigRodLength(2) reads and w.SetBigRodLength(2, v) writes. Both show the same doc text.
  cls.def(
      setName,
      [set](CalvexWriter& w, long long i, ArgOf<A> v) {
        (w.*set)(ToInt16(i), In<A>(std::move(v)));
      },
      py::arg(index), py::arg("value"), doc);
}

// A raw string, so its line breaks reach Python's help as they stand here. The text must not
// contain a closing parenthesis directly followed by a double quote, which would end it.
constexpr const char* kWriterDoc =
    R"(The in-memory model of one transducer calibration file (a .dat text file).

Scalar values are properties of their own name (w.SerialNumber, w.CountsPerForce, ...);
indexed values are read by Name(index) and written by SetName(index, value), the matrix by
CalibrationMatrix(row, col) and SetCalibrationMatrix(row, col, value). An index outside its
range is error 9. Load fills the model from a file, Save writes one.)";

}  // namespace

void BindCalvexWriter(py::module_& m) {
  WriterClass cls(m, "CalvexWriter", kWriterDoc);
  cls.def(py::init<>());
  cls.def("__copy__", [](const CalvexWriter& w) { return CalvexWriter(w); });
  cls.def(
      "__deepcopy__", [](const CalvexWriter& w, py::dict) { return CalvexWriter(w); },
      py::arg("memo"));

  Scalar(cls, "PartType", &CalvexWriter::PartType, &CalvexWriter::PartType,
         "The transducer's "
         "type: the first field "
         "of the file's first "
         "line, up to its first "
         "comma.");
  Scalar(cls, "Time", &CalvexWriter::Time, &CalvexWriter::Time,
         "The date and time of the calibration, as an automation date: days since 30 December 1899 "
         "00:00, the fraction being the time of day. The file keeps it to the minute; Save raises "
         "error 6 (Overflow) for a date outside the years 100 to 9999.");
  Scalar(cls, "SerialNumber", &CalvexWriter::SerialNumber, &CalvexWriter::SerialNumber,
         "The transducer's serial number (\"Serial #:\" on the first line). Load drops the blanks "
         "in it.");
  Scalar(cls, "CountsPerForce", &CalvexWriter::CountsPerForce, &CalvexWriter::CountsPerForce,
         "Counts per force unit: what a record's force counts are divided by to give the force.");
  Scalar(
      cls, "CountsPerTorque", &CalvexWriter::CountsPerTorque, &CalvexWriter::CountsPerTorque,
      "Counts per torque unit: what a record's torque counts are divided by to give the torque.");
  Scalar(cls, "ForceUnits", &CalvexWriter::ForceUnits, &CalvexWriter::ForceUnits,
         "The name of the force unit, \"N\" or \"lbf\".");
  Scalar(cls, "TorqueUnits", &CalvexWriter::TorqueUnits, &CalvexWriter::TorqueUnits,
         "The name of the torque unit, in files the force unit, \"-\" and the distance unit "
         "(\"N-m\").");
  Scalar(cls, "DistanceUnits", &CalvexWriter::DistanceUnits, &CalvexWriter::DistanceUnits,
         "The name of the distance unit, \"m\" or \"in\". Load takes it from the torque unit, "
         "after its \"-\".");
  Scalar(cls, "SoftwareVersion", &CalvexWriter::SoftwareVersion, &CalvexWriter::SoftwareVersion,
         "The version of the software that wrote the calibration (\"Software Ver.\").");
  Scalar(cls, "MaxForce", &CalvexWriter::MaxForce, &CalvexWriter::MaxForce,
         "The rated force, in "
         "the force unit. Load "
         "also sets AxisRange 0 "
         "to 2 to it (an \"Axis "
         "Ranges\" line of the "
         "file then overrides "
         "them).");
  Scalar(cls, "MaxTorque", &CalvexWriter::MaxTorque, &CalvexWriter::MaxTorque,
         "The rated torque, "
         "in the torque "
         "unit. Load also "
         "sets AxisRange 3 "
         "to 5 to it.");
  Scalar(cls, "Distance", &CalvexWriter::Distance, &CalvexWriter::Distance,
         "A distance in the "
         "distance unit "
         "(\"Distance =\" on "
         "line 3).");
  Scalar(cls, "ToolFrame", &CalvexWriter::ToolFrame, &CalvexWriter::ToolFrame,
         "The tool frame the calibration is for; a download with tool frame -1 goes into this one. "
         "0 for older files that leave the line out.");
  Scalar(cls, "NumGages", &CalvexWriter::NumGages, &CalvexWriter::NumGages,
         "The number of strain gauges of the transducer; 6 for older files that leave the line "
         "out.");
  Scalar(cls, "ToolNumber", &CalvexWriter::ToolNumber, &CalvexWriter::ToolNumber,
         "The number of the calibration tool (\"Tool #\").");
  Scalar(cls, "Description", &CalvexWriter::Description, &CalvexWriter::Description,
         "The free text after the tool number.");
  Scalar(cls, "CalLow", &CalvexWriter::CalLow, &CalvexWriter::CalLow,
         "The low calibration load, "
         "in the force unit.");
  Scalar(cls, "CalMid", &CalvexWriter::CalMid, &CalvexWriter::CalMid,
         "The middle calibration "
         "load, in the force unit.");
  Scalar(cls, "CalHigh", &CalvexWriter::CalHigh, &CalvexWriter::CalHigh,
         "The high calibration "
         "load, in the force unit.");
  Scalar(cls, "CalFZLow", &CalvexWriter::CalFZLow, &CalvexWriter::CalFZLow,
         "The low calibration load of FZ, in the force unit.");
  Scalar(cls, "CalFZHigh", &CalvexWriter::CalFZHigh, &CalvexWriter::CalFZHigh,
         "The high calibration load of FZ, in the force unit.");
  Scalar(cls, "VerLow", &CalvexWriter::VerLow, &CalvexWriter::VerLow,
         "The low verification load, "
         "in the force unit.");
  Scalar(cls, "VerMid", &CalvexWriter::VerMid, &CalvexWriter::VerMid,
         "The middle verification "
         "load, in the force unit.");
  Scalar(cls, "VerHigh", &CalvexWriter::VerHigh, &CalvexWriter::VerHigh,
         "The high verification "
         "load, in the force unit.");
  Scalar(cls, "VerFZLow", &CalvexWriter::VerFZLow, &CalvexWriter::VerFZLow,
         "The low verification load of FZ, in the force unit.");
  Scalar(cls, "VerFZHigh", &CalvexWriter::VerFZHigh, &CalvexWriter::VerFZHigh,
         "The high verification load of FZ, in the force unit.");
  Scalar(cls, "CountGain", &CalvexWriter::CountGain, &CalvexWriter::CountGain,
         "The ADC/DAC count gain (\"ADC/DAC Countgain =\"); Save writes it only while "
         "WriteADCCountGain is true.");
  Scalar(cls, "ThermistorValue", &CalvexWriter::ThermistorValue, &CalvexWriter::ThermistorValue,
         "The thermistor reading at calibration, of the temperature compensation data; Save writes "
         "it only while WriteTempCompInfo is true.");
  Scalar(cls, "GainSlope", &CalvexWriter::GainSlope, &CalvexWriter::GainSlope,
         "The temperature "
         "gain slope, of the "
         "temperature "
         "compensation data; "
         "Save writes it "
         "only while "
         "WriteTempCompInfo "
         "is true.");
  Scalar(cls, "WriteADCCountGain", &CalvexWriter::WriteADCCountGain,
         &CalvexWriter::WriteADCCountGain,
         "Whether Save writes the count gain line. No value of "
         "the file: Load leaves it as it is (False for a new "
         "object).");
  Scalar(cls, "WriteTempCompInfo", &CalvexWriter::WriteTempCompInfo,
         &CalvexWriter::WriteTempCompInfo,
         "Whether Save writes the temperature compensation data (ThermistorValue, GainSlope, "
         "BiasSlope). No value of the file: Load leaves it as it is (False for a new object), so a "
         "load and a save of a file that has the data writes it without them unless this is set.");
  Scalar(cls, "GainMultiplier", &CalvexWriter::GainMultiplier, &CalvexWriter::GainMultiplier,
         "The gain multiplier (\"Gain Multiplier =\"), written with two decimals.");
  Scalar(cls, "HWTempComp", &CalvexWriter::HWTempComp, &CalvexWriter::HWTempComp,
         "Whether the hardware compensates temperature (\"HW Temp Comp = Yes\").");
  Scalar(cls, "DefaultResolution", &CalvexWriter::DefaultResolution,
         &CalvexWriter::DefaultResolution,
         "The resolution in bits of the calibration matrix when "
         "it is downloaded: 12, or 16 for a controller that "
         "takes a 16-bit matrix (Controller.DownloadMatrix sends "
         "16 bits unless this is 12). Load gives 12 to a file "
         "without the line; a new object holds 0.");

  Indexed(cls, "UnbiasedVector", "SetUnbiasedVector", &CalvexWriter::UnbiasedVector,
          &CalvexWriter::UnbiasedVector, "index",
          "The unbiased gauge vector, one value per gauge "
          "channel, index 0 to 7; another index is error "
          "9.");
  Indexed(cls, "BiasVectorString", "SetBiasVectorString", &CalvexWriter::BiasVectorString,
          &CalvexWriter::BiasVectorString, "index",
          "The bias vector, one value per gauge channel, "
          "index 0 to 7; older files hold only the first "
          "six, and Load leaves 6 and 7 at 0 then.");
  Indexed(cls, "BigRodLength", "SetBigRodLength", &CalvexWriter::BigRodLength,
          &CalvexWriter::BigRodLength, "index",
          "A length of the big calibration rod: lengths 1 to "
          "3, index 0 to 2.");
  Indexed(cls, "SmallRodLength", "SetSmallRodLength", &CalvexWriter::SmallRodLength,
          &CalvexWriter::SmallRodLength, "index",
          "A length of the small calibration rod: lengths "
          "1 and 2, index 0 and 1.");
  Indexed(cls, "BiasSlope", "SetBiasSlope", &CalvexWriter::BiasSlope, &CalvexWriter::BiasSlope,
          "index",
          "The temperature bias slopes, index 0 to 5, of the temperature compensation "
          "data; Save writes them only while WriteTempCompInfo is true.");
  Indexed(cls, "AxisRange", "SetAxisRange", &CalvexWriter::AxisRange, &CalvexWriter::AxisRange,
          "axis",
          "The range of each axis, axis 0 to 2 the forces, 3 to 5 the torques. Load sets "
          "them from MaxForce and MaxTorque, then from an \"Axis Ranges\" line when the "
          "file has one.");
  cls.def(
      "CalibrationMatrix",
      [](const CalvexWriter& w, long long row, long long col) {
        return w.CalibrationMatrix(ToInt16(row), ToInt16(col));
      },
      py::arg("row"), py::arg("col"),
      "The calibration matrix entry of axis row (0 to 5: FX, FY, "
      "FZ, TX, TY, TZ) and gauge col (0 to 7); other indexes are "
      "error 9.");
  cls.def(
      "SetCalibrationMatrix",
      [](CalvexWriter& w, long long row, long long col, double value) {
        w.CalibrationMatrix(ToInt16(row), ToInt16(col), value);
      },
      py::arg("row"), py::arg("col"), py::arg("value"),
      "Sets the calibration matrix entry of axis row (0 to 5) and gauge col (0 to 7); other "
      "indexes are error 9.");

  cls.def(
      "Load",
      [](CalvexWriter& w, const std::filesystem::path& calFileName) {
        w.Load(calFileName.string());
      },
      py::arg("calFileName"),
      "Fills the model from a calibration file: first resets the values a file provides, then "
      "reads the header's values in their order and the sections after it, found by their key "
      "words in any order; a section the file lacks keeps its reset value, so older files load "
      "too. Raises the platform's error of an open that failed (53 FileNotFound, 75, 76), 13 for a "
      "whole number that is not one, 6 for one out of range, 62 for a file that ends inside its "
      "header or a section, each with the file's name in .detail. The values read before a failure "
      "stay.");
  cls.def(
      "Save",
      [](const CalvexWriter& w, const std::filesystem::path& fileName) {
        w.Save(fileName.string());
      },
      py::arg("fileName"),
      "Writes the model to a calibration file in the current format: the whole text is written to "
      "a temporary file beside the target, which takes its place only once complete, so a Save "
      "that fails leaves an earlier file of that name as it was and nothing of its own behind. "
      "Raises 6 for a Time outside the years that can be written, and the platform's error of a "
      "folder that cannot be written (75, 76), a full disk (61) or a write that failed (57).");
  cls.def_property_readonly(
      "MissingValues", [](const CalvexWriter& w) { return Latin1(w.MissingValues()); },
      "What the last Load did not find of the values a download, a verification or a store of "
      "calibration information needs; empty when it found them all.");
  cls.def("__repr__", [](const CalvexWriter& w) {
    return py::str("<brellix.CalvexWriter {!r}>").format(Latin1(w.SerialNumber()));
  });
}

}  // namespace brellix::python
