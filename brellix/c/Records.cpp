// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Records, biases, peaks and streams: a record into seven counts, or into six values in the
// active tool frame's calibrated units.
#include <array>

#include "CalibratedUnits.h"
#include "Handles.h"
#include "brellix/ErrorNumbers.h"

using brellix::Controller;
using brellix::c::CalibratedUnits;
using brellix::c::OnController;
using brellix::c::Required;

namespace {

// Copies elements 0 to 6 of the controller's current record, so the target needs room for seven
// values. The caller must have brought a record in first, with QuickData or ReadStreaming.
void LastRecord(Controller& c, int32_t* record) {
  for (std::int16_t i = 0; i < 7; ++i) record[i] = c.SensorDataRecord(i);
}

}  // namespace

extern "C" {

brellix_status brellix_read_record(brellix_controller* controller, int32_t record[7]) {
  return OnController(controller, "brellix_read_record", [&](brellix_controller& h) {
    // Checked ahead of QuickData, so a call with nowhere to put the record fails before one is
    // requested.
    Required(record, "brellix_read_record", "record");
    h.controller->QuickData();
    LastRecord(*h.controller, record);
  });
}

brellix_status brellix_read_calibrated(brellix_controller* controller, double values[6],
                                       int32_t* status_code) {
  return OnController(controller, "brellix_read_calibrated", [&](brellix_controller& h) {
    Required(values, "brellix_read_calibrated", "values");
    // The units are made before the record is requested, so nothing comes between QuickData and
    // the conversion that reads its record.
    const CalibratedUnits units(*h.controller);
    h.controller->QuickData();
    // status_code is optional and goes on unchecked; Values is also given null by the stream read
    // when the host wants no codes.
    units.Values(*h.controller, values, status_code);
  });
}

brellix_status brellix_bias(brellix_controller* controller) {
  return OnController(controller, "brellix_bias",
                      [&](brellix_controller& h) { h.controller->Bias(); });
}

brellix_status brellix_unbias(brellix_controller* controller) {
  return OnController(controller, "brellix_unbias",
                      [&](brellix_controller& h) { h.controller->UnBias(); });
}

brellix_status brellix_delete_all_biases(brellix_controller* controller) {
  return OnController(controller, "brellix_delete_all_biases",
                      [&](brellix_controller& h) { h.controller->DeleteAllBiases(); });
}

brellix_status brellix_read_peaks(brellix_controller* controller, int32_t minima[6],
                                  int32_t maxima[6]) {
  return OnController(controller, "brellix_read_peaks", [&](brellix_controller& h) {
    Required(minima, "brellix_read_peaks", "minima");
    Required(maxima, "brellix_read_peaks", "maxima");
    h.controller->ReadPeakData();
    // Collected in a local array first, so a failure part of the way through leaves both of the
    // caller's arrays untouched.
    std::array<int32_t, 12> peaks{};
    // PeakFTData counts from 1, with the six minima before the six maxima: i = 0 reads element 1
    // into minima[0] in the end, and i = 6 reads element 7, which becomes maxima[0].
    for (std::int16_t i = 0; i < 12; ++i) peaks[i] = h.controller->PeakFTData(i + 1);
    for (std::size_t i = 0; i < 6; ++i) {
      minima[i] = peaks[i];
      maxima[i] = peaks[i + 6];
    }
  });
}

brellix_status brellix_clear_peaks(brellix_controller* controller) {
  return OnController(controller, "brellix_clear_peaks",
                      [&](brellix_controller& h) { h.controller->ClearPeaks(); });
}

brellix_status brellix_stream_start(brellix_controller* controller) {
  return OnController(controller, "brellix_stream_start", [&](brellix_controller& h) {
    // The calibrated units of the stream, for brellix_stream_read_calibrated, or why there are
    // none: a host that reads counts has no need of them.
    h.streamUnits.reset();
    // Both are cleared so that nothing from an earlier stream survives; past the try block exactly
    // one of the two is set.
    h.streamUnitsError.reset();
    try {
      h.streamUnits.emplace(*h.controller);
    } catch (const automation::Error& e) {
      // Kept and not reported: the stream still starts, and brellix_stream_read_calibrated throws
      // this error when the host first asks for units. Other kinds of exception are not caught
      // here and end the call before streaming begins.
      h.streamUnitsError = e;
    }
    // Has to come after the units are made, because the controller cannot be asked for them once
    // it streams.
    h.controller->StartStreaming();
  });
}

brellix_status brellix_stream_read(brellix_controller* controller, int32_t* records, size_t count,
                                   size_t* read) {
  // Counted here and told once: the records stored before a failure are the caller's.
  size_t stored = 0;
  const brellix_status status =
      OnController(controller, "brellix_stream_read", [&](brellix_controller& h) {
        // With a count of 0 the buffer may be null: the loop does not run and *read becomes 0.
        if (count > 0) Required(records, "brellix_stream_read", "records");
        Controller& c = *h.controller;
        // stored moves on only once a record is fully copied. If the third of five reads fails, it
        // stands at 2, and the first 14 values in the buffer are good.
        for (; stored < count; ++stored) {
          c.ReadStreaming();
          // Records lie end to end, seven counts each, so record 2 starts at index 14 and the
          // buffer needs 7 * count values.
          LastRecord(c, records + 7 * stored);
        }
      });
  // Written outside the guarded call, so the host learns the number of stored records on failure
  // as well as on success.
  if (read != nullptr) *read = stored;
  return status;
}

brellix_status brellix_stream_read_calibrated(brellix_controller* controller, double* values,
                                              int32_t* status_codes, size_t count, size_t* read) {
  size_t stored = 0;
  const brellix_status status =
      OnController(controller, "brellix_stream_read_calibrated", [&](brellix_controller& h) {
        if (count > 0) Required(values, "brellix_stream_read_calibrated", "values");
        // The units of the stream's start: the controller cannot be asked while it streams.
        if (!h.streamUnits) {
          // The stream was started but its units could not be made, so the host gets the reason
          // recorded by brellix_stream_start. With neither units nor a reason, no stream has been
          // started on this handle since it was made or last stopped.
          if (h.streamUnitsError) throw *h.streamUnitsError;
          throw automation::Error(brellix::errc::kStreamingNotStarted, "Streaming not started yet");
        }
        Controller& c = *h.controller;
        for (; stored < count; ++stored) {
          c.ReadStreaming();
          // Six values a record, against seven counts in brellix_stream_read: record 2 goes to
          // values[12] onwards and its code to status_codes[2]. The codes are optional.
          h.streamUnits->Values(c, values + 6 * stored,
                                status_codes != nullptr ? status_codes + stored : nullptr);
        }
      });
  if (read != nullptr) *read = stored;
  return status;
}

brellix_status brellix_stream_stop(brellix_controller* controller) {
  return OnController(controller, "brellix_stream_stop", [&](brellix_controller& h) {
    // Dropped before the stop is sent, so even if StopStreaming fails, a later calibrated read
    // finds no units and reports that streaming is not started.
    h.streamUnits.reset();
    h.streamUnitsError.reset();
    h.controller->StopStreaming();
  });
}

}  // extern "C"
