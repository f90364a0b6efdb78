// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Records into NumPy arrays: many records in one call, the GIL released while they are read,
// instead of one Python call and seven accessors for every record.
#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "Bindings.h"
#include "automation/Error.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/RecordFormat.h"

namespace brellix::python {

namespace {

// The status code, then FX..TZ.
constexpr std::size_t kFields = 7;

// How a record becomes a row of an array.
struct RowForm {
  bool calibrated = false;
  double countsPerForce = 1, countsPerTorque = 1;
  std::array<bool, 6> present{};  // an axis the record carries (type R: the enabled ones)
};

RowForm FormOf(Controller& c, bool calibrated) {
  RowForm form;
  form.calibrated = calibrated;
  const RecordFormat format = RecordFormatOf(c);
  for (std::size_t i = 0; i < 6; ++i) form.present[i] = format.Carries(static_cast<int>(i));
  if (calibrated) {
    form.countsPerForce = c.CountsPerForce();
    form.countsPerTorque = c.CountsPerTorque();
    if (!(form.countsPerForce > 0) || !(form.countsPerTorque > 0)) {
      // Dividing by nothing would give infinities as forces: say what is wrong instead.
      throw automation::Error(automation::runtime::kDivisionByZero,
                              "The controller reports no counts per unit for the active tool "
                              "frame, so records cannot be given in calibrated units");
    }
  }
  return form;
}

// The kept record as a row: counts as the accessors give them, or forces and torques in the
// calibration's units with NaN for an axis the record does not carry (never a zero that looks
// like a reading).
template <class T>
void KeepRow(Controller& c, const RowForm& form, T* row) {
  row[0] = static_cast<T>(c.SensorDataRecord(0));
  for (std::size_t i = 0; i < 6; ++i) {
    const std::int32_t counts = c.SensorDataRecord(static_cast<std::int16_t>(i + 1));
    if constexpr (std::is_floating_point_v<T>) {
      row[i + 1] = !form.present[i] ? std::numeric_limits<double>::quiet_NaN()
                                    : counts / (i < 3 ? form.countsPerForce : form.countsPerTorque);
    } else {
      row[i + 1] = counts;
    }
  }
}

// One record: the next of the running stream, or, when no stream runs, one requested as
// QuickData requests it. Returns the record as received (empty for a requested one).
std::string NextRecord(Controller& c, bool& streaming) {
  if (streaming) {
    try {
      return c.ReadStreaming();
    } catch (const automation::Error& e) {
      if (e.Number() != errc::kStreamingNotStarted) throw;
      streaming = false;
    }
  }
  c.QuickData();
  return {};
}

// `rows` records into `values`, without the GIL.
template <class T>
void ReadRows(ControllerSession& s, bool calibrated, T* values, std::size_t rows) {
  WithController(s, [&](Controller& c) {
    const RowForm form = FormOf(c, calibrated);
    bool streaming = true;
    for (std::size_t r = 0; r < rows; ++r) {
      NextRecord(c, streaming);
      KeepRow(c, form, values + r * kFields);
    }
  });
}

template <class T>
py::array_t<T> ReadArray(ControllerSession& s, long long count, bool calibrated) {
  if (count < 0) throw automation::RuntimeError(automation::runtime::kInvalidArgument);
  const auto rows = static_cast<std::size_t>(count);
  py::array_t<T> array({rows, kFields});
  ReadRows(s, calibrated, array.mutable_data(), rows);
  return array;
}

// The iterator of stream_records: each step waits for the next record of the stream, then
// takes with it the records already waiting at the port, up to a bound.
class RecordBlocks {
 public:
  RecordBlocks(std::shared_ptr<ControllerSession> session, std::size_t maxRecords, bool calibrated)
      : session_(std::move(session)), maxRecords_(maxRecords), calibrated_(calibrated) {}

  py::array Next() {
    std::vector<std::int32_t> counts;
    std::vector<double> units;
    bool ended = false;
    WithController(*session_, [&](Controller& c) {
      const RowForm form = FormOf(c, calibrated_);
      std::string first;
      try {
        first = c.ReadStreaming();
      } catch (const automation::Error& e) {
        // A stream stopped (StopStreaming, or a report that ended it and was raised) ends the
        // iteration.
        if (e.Number() != errc::kStreamingNotStarted) throw;
        ended = true;
        return;
      }
      // What already waits at the port, in records of the first one's length: no more waits
      // than the one for the first.
      const std::size_t waiting = static_cast<std::size_t>(std::max(0, c.Port().InputCount()));
      const std::size_t rows =
          1 + std::min(maxRecords_ - 1, first.empty() ? 0 : waiting / first.size());
      counts.resize(calibrated_ ? 0 : rows * kFields);
      units.resize(calibrated_ ? rows * kFields : 0);
      for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) c.ReadStreaming();
        if (calibrated_) {
          KeepRow(c, form, units.data() + r * kFields);
        } else {
          KeepRow(c, form, counts.data() + r * kFields);
        }
      }
    });
    if (ended) throw py::stop_iteration();
    if (calibrated_) return Array(units);
    return Array(counts);
  }

 private:
  template <class T>
  static py::array_t<T> Array(const std::vector<T>& values) {
    py::array_t<T> array({values.size() / kFields, kFields});
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
  }

  std::shared_ptr<ControllerSession> session_;
  std::size_t maxRecords_;
  bool calibrated_;
};

}  // namespace

void BindBulkReads(py::module_& m, ControllerClass& cls) {
  py::class_<RecordBlocks>(
      m, "RecordBlocks",
      "The iterator of Controller.stream_records: each step gives the records that arrived as "
      "one NumPy array; the iteration ends when the stream is stopped.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &RecordBlocks::Next);

  cls.def(
      "read_records",
      [](ControllerSession& s, long long n) { return ReadArray<std::int32_t>(s, n, false); },
      py::arg("n"),
      "The next n records as an (n, 7) int32 NumPy array: the status code, then FX..TZ in "
      "counts, as Fx() .. Tz() give them. They come from the running stream (StartStreaming); "
      "when no stream runs, each is requested as QuickData requests it. The last one is kept "
      "like QuickData's. Other Python threads run while the records are read.");
  cls.def(
      "read_calibrated",
      [](ControllerSession& s, long long n) { return ReadArray<double>(s, n, true); }, py::arg("n"),
      "The next n records as read_records reads them, as an (n, 7) float64 NumPy array in the "
      "calibration's units: the status code, forces divided by CountsPerForce() and torques by "
      "CountsPerTorque() of the active tool frame (NaN for an axis the record does not carry). "
      "The counts per unit are those the restart read: asking for them during a stream would "
      "stop it.");
  cls.def(
      "stream_records",
      [](const std::shared_ptr<ControllerSession>& s, long long maxRecords, bool calibrated) {
        if (maxRecords < 1) {
          throw automation::RuntimeError(automation::runtime::kInvalidArgument);
        }
        return RecordBlocks(s, static_cast<std::size_t>(maxRecords), calibrated);
      },
      py::arg("maxRecords") = 4096, py::arg("calibrated") = false,
      "An iterator over the running stream (StartStreaming first): each step waits for the next "
      "record and gives it together with the records already waiting at the port, at most "
      "maxRecords, as a (k, 7) NumPy array: int32 counts as read_records gives them, or float64 "
      "as read_calibrated gives them when calibrated is true. It ends when the stream is "
      "stopped.");
}

}  // namespace brellix::python
