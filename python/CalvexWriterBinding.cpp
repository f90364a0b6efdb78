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
  cls.def_property(
      name, [get](const CalvexWriter& w) { return Value<T>::Out((w.*get)()); },
      [set](CalvexWriter& w, ArgOf<A> v) { (w.*set)(In<A>(std::move(v))); }, doc);
}

// `Name(i)` / `Name(i, v)` as the methods `Name(i)` and `SetName(i, v)`.
template <class T, class A>
void Indexed(WriterClass& cls, const char* name, const char* setName,
             T (CalvexWriter::*get)(std::int16_t) const, void (CalvexWriter::*set)(std::int16_t, A),
             const char* index, const char* doc) {
  cls.def(
      name,
      [get](const CalvexWriter& w, long long i) { return Value<T>::Out((w.*get)(ToInt16(i))); },
      py::arg(index), doc);
  cls.def(
      setName,
      [set](CalvexWriter& w, long long i, ArgOf<A> v) {
        (w.*set)(ToInt16(i), In<A>(std::move(v)));
      },
      py::arg(index), py::arg("value"), doc);
}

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

  Scalar(cls, "PartType", &CalvexWriter::PartType, &CalvexWriter::PartType, "The part type.");
  Scalar(cls, "Time", &CalvexWriter::Time, &CalvexWriter::Time,
         "The calibration's date: days since 30 December 1899 00:00, the fraction being the "
         "time of day.");
  Scalar(cls, "SerialNumber", &CalvexWriter::SerialNumber, &CalvexWriter::SerialNumber,
         "The transducer's serial number.");
  Scalar(cls, "CountsPerForce", &CalvexWriter::CountsPerForce, &CalvexWriter::CountsPerForce,
         "Counts per force unit.");
  Scalar(cls, "CountsPerTorque", &CalvexWriter::CountsPerTorque, &CalvexWriter::CountsPerTorque,
         "Counts per torque unit.");
  Scalar(cls, "ForceUnits", &CalvexWriter::ForceUnits, &CalvexWriter::ForceUnits,
         "The force unit.");
  Scalar(cls, "TorqueUnits", &CalvexWriter::TorqueUnits, &CalvexWriter::TorqueUnits,
         "The torque unit.");
  Scalar(cls, "DistanceUnits", &CalvexWriter::DistanceUnits, &CalvexWriter::DistanceUnits,
         "The distance unit.");
  Scalar(cls, "SoftwareVersion", &CalvexWriter::SoftwareVersion, &CalvexWriter::SoftwareVersion,
         "The version of the software that wrote the calibration.");
  Scalar(cls, "MaxForce", &CalvexWriter::MaxForce, &CalvexWriter::MaxForce, "The rated force.");
  Scalar(cls, "MaxTorque", &CalvexWriter::MaxTorque, &CalvexWriter::MaxTorque, "The rated torque.");
  Scalar(cls, "Distance", &CalvexWriter::Distance, &CalvexWriter::Distance, "The distance.");
  Scalar(cls, "ToolFrame", &CalvexWriter::ToolFrame, &CalvexWriter::ToolFrame,
         "The tool frame the calibration belongs to.");
  Scalar(cls, "NumGages", &CalvexWriter::NumGages, &CalvexWriter::NumGages,
         "The number of gauges.");
  Scalar(cls, "ToolNumber", &CalvexWriter::ToolNumber, &CalvexWriter::ToolNumber,
         "The tool number.");
  Scalar(cls, "Description", &CalvexWriter::Description, &CalvexWriter::Description,
         "The description.");
  Scalar(cls, "CalLow", &CalvexWriter::CalLow, &CalvexWriter::CalLow, "Calibration, low.");
  Scalar(cls, "CalMid", &CalvexWriter::CalMid, &CalvexWriter::CalMid, "Calibration, mid.");
  Scalar(cls, "CalHigh", &CalvexWriter::CalHigh, &CalvexWriter::CalHigh, "Calibration, high.");
  Scalar(cls, "CalFZLow", &CalvexWriter::CalFZLow, &CalvexWriter::CalFZLow,
         "Calibration of FZ, low.");
  Scalar(cls, "CalFZHigh", &CalvexWriter::CalFZHigh, &CalvexWriter::CalFZHigh,
         "Calibration of FZ, high.");
  Scalar(cls, "VerLow", &CalvexWriter::VerLow, &CalvexWriter::VerLow, "Verification, low.");
  Scalar(cls, "VerMid", &CalvexWriter::VerMid, &CalvexWriter::VerMid, "Verification, mid.");
  Scalar(cls, "VerHigh", &CalvexWriter::VerHigh, &CalvexWriter::VerHigh, "Verification, high.");
  Scalar(cls, "VerFZLow", &CalvexWriter::VerFZLow, &CalvexWriter::VerFZLow,
         "Verification of FZ, low.");
  Scalar(cls, "VerFZHigh", &CalvexWriter::VerFZHigh, &CalvexWriter::VerFZHigh,
         "Verification of FZ, high.");
  Scalar(cls, "CountGain", &CalvexWriter::CountGain, &CalvexWriter::CountGain,
         "The ADC count gain.");
  Scalar(cls, "ThermistorValue", &CalvexWriter::ThermistorValue, &CalvexWriter::ThermistorValue,
         "The thermistor value.");
  Scalar(cls, "GainSlope", &CalvexWriter::GainSlope, &CalvexWriter::GainSlope, "The gain slope.");
  Scalar(cls, "WriteADCCountGain", &CalvexWriter::WriteADCCountGain,
         &CalvexWriter::WriteADCCountGain, "Whether Save writes the ADC count gain.");
  Scalar(cls, "WriteTempCompInfo", &CalvexWriter::WriteTempCompInfo,
         &CalvexWriter::WriteTempCompInfo,
         "Whether Save writes the temperature compensation information.");
  Scalar(cls, "GainMultiplier", &CalvexWriter::GainMultiplier, &CalvexWriter::GainMultiplier,
         "The gain multiplier.");
  Scalar(cls, "HWTempComp", &CalvexWriter::HWTempComp, &CalvexWriter::HWTempComp,
         "Hardware temperature compensation.");
  Scalar(cls, "DefaultResolution", &CalvexWriter::DefaultResolution,
         &CalvexWriter::DefaultResolution, "The default resolution of the matrix.");

  Indexed(cls, "UnbiasedVector", "SetUnbiasedVector", &CalvexWriter::UnbiasedVector,
          &CalvexWriter::UnbiasedVector, "index", "The unbiased gauge reading of gauge index.");
  Indexed(cls, "BiasVectorString", "SetBiasVectorString", &CalvexWriter::BiasVectorString,
          &CalvexWriter::BiasVectorString, "index", "The bias of gauge index.");
  Indexed(cls, "BigRodLength", "SetBigRodLength", &CalvexWriter::BigRodLength,
          &CalvexWriter::BigRodLength, "index", "A big rod length.");
  Indexed(cls, "SmallRodLength", "SetSmallRodLength", &CalvexWriter::SmallRodLength,
          &CalvexWriter::SmallRodLength, "index", "A small rod length.");
  Indexed(cls, "BiasSlope", "SetBiasSlope", &CalvexWriter::BiasSlope, &CalvexWriter::BiasSlope,
          "index", "The bias slope of an axis.");
  Indexed(cls, "AxisRange", "SetAxisRange", &CalvexWriter::AxisRange, &CalvexWriter::AxisRange,
          "axis", "The range of an axis.");
  cls.def(
      "CalibrationMatrix",
      [](const CalvexWriter& w, long long row, long long col) {
        return w.CalibrationMatrix(ToInt16(row), ToInt16(col));
      },
      py::arg("row"), py::arg("col"), "The calibration matrix entry of axis row, gauge col.");
  cls.def(
      "SetCalibrationMatrix",
      [](CalvexWriter& w, long long row, long long col, double value) {
        w.CalibrationMatrix(ToInt16(row), ToInt16(col), value);
      },
      py::arg("row"), py::arg("col"), py::arg("value"),
      "Sets the calibration matrix entry of axis row, gauge col.");

  cls.def(
      "Load",
      [](CalvexWriter& w, const std::filesystem::path& calFileName) {
        w.Load(calFileName.string());
      },
      py::arg("calFileName"),
      "Resets the values a file provides, then reads the file. On failure the values read so "
      "far stay.");
  cls.def(
      "Save",
      [](const CalvexWriter& w, const std::filesystem::path& fileName) {
        w.Save(fileName.string());
      },
      py::arg("fileName"),
      "Writes the file; a failed Save leaves an earlier file of that name as it was.");
  cls.def_property_readonly(
      "MissingValues", [](const CalvexWriter& w) { return Latin1(w.MissingValues()); },
      "What the last Load did not find of the values a download, a verification or a store of "
      "calibration information needs; empty when it found them all.");
  cls.def("__repr__", [](const CalvexWriter& w) {
    return py::str("<brellix.CalvexWriter {!r}>").format(Latin1(w.SerialNumber()));
  });
}

}  // namespace brellix::python
