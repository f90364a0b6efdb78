// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Versions and the restart, tool frames, and the calibration information of the active frame.
#include <algorithm>
#include <iterator>
#include <span>

#include "Handles.h"

using brellix::c::GiveText;
using brellix::c::OnController;
using brellix::c::Required;
using brellix::c::RequiredText;

extern "C" {

// Offers the controller's versions, frames and calibration information to C. Each function hands
// OnController a lambda, which runs only for a handle that is not null; inside it Required or
// RequiredText turns a NULL argument into an exception, the C++ controller does the work, and
// results leave through a pointer or GiveText. What the lambda throws comes back as the status and
// is kept in the handle's error, which is mutable so that the functions taking a const handle can
// record it too.
brellix_status brellix_firmware_version(const brellix_controller* controller, double* version) {
  return OnController(controller, "brellix_firmware_version", [&](const brellix_controller& h) {
    *Required(version, "brellix_firmware_version", "version") = h.controller->FirmwareVersion();
  });
}

brellix_status brellix_controller_generation(const brellix_controller* controller,
                                             int16_t* generation) {
  return OnController(controller, "brellix_controller_generation",
                      [&](const brellix_controller& h) {
                        *Required(generation, "brellix_controller_generation", "generation") =
                            h.controller->ControllerVersion();
                      });
}

brellix_status brellix_supports_16bit_matrix(const brellix_controller* controller,
                                             int32_t* supported) {
  return OnController(controller, "brellix_supports_16bit_matrix",
                      [&](const brellix_controller& h) {
                        *Required(supported, "brellix_supports_16bit_matrix", "supported") =
                            h.controller->Supports16BitMatrix() ? 1 : 0;
                      });
}

brellix_status brellix_reset(brellix_controller* controller, char* output, size_t size,
                             size_t* needed) {
  return OnController(controller, "brellix_reset", [&](brellix_controller& h) {
    // Reset has already run when the text is fitted. A NULL `output` still restarts the
    // controller, and a buffer that is too small is reported after the restart, with the text
    // already kept in the handle's lastText.
    GiveText(h, h.controller->Reset(), output, size, needed);
  });
}

// The right side of the assignment is evaluated first, so the controller is asked for its frame
// before a NULL `frame` is noticed.
brellix_status brellix_get_active_frame(brellix_controller* controller, int16_t* frame) {
  return OnController(controller, "brellix_get_active_frame", [&](brellix_controller& h) {
    *Required(frame, "brellix_get_active_frame", "frame") = h.controller->ActiveFrame();
  });
}

brellix_status brellix_select_frame(brellix_controller* controller, int16_t frame) {
  // ActiveFrame with an argument selects, and without one it reads. The number is passed on as it
  // came; no range is checked at this level.
  return OnController(controller, "brellix_select_frame",
                      [&](brellix_controller& h) { h.controller->ActiveFrame(frame); });
}

brellix_status brellix_frame_name(brellix_controller* controller, char* name, size_t size,
                                  size_t* needed) {
  return OnController(controller, "brellix_frame_name", [&](brellix_controller& h) {
    GiveText(h, h.controller->FrameName(), name, size, needed);
  });
}

brellix_status brellix_frame_transform(brellix_controller* controller, double transform[6]) {
  return OnController(controller, "brellix_frame_transform", [&](brellix_controller& h) {
    // Checked before the controller is asked, so a NULL pointer costs no exchange with it.
    Required(transform, "brellix_frame_transform", "transform");
    // The six values go into a local array first: if ToolFrameData throws, the caller's array
    // keeps what it held.
    double read[6];
    h.controller->ToolFrameData(std::span<double>(read));
    std::copy(std::begin(read), std::end(read), transform);
  });
}

brellix_status brellix_create_frame(brellix_controller* controller, int16_t index, const char* name,
                                    const double transform[6]) {
  return OnController(controller, "brellix_create_frame", [&](brellix_controller& h) {
    constexpr const char* kFunction = "brellix_create_frame";
    std::string text = RequiredText(name, kFunction, "name");
    // The [6] in the signature is only a pointer to the compiler, so the length cannot be checked:
    // the caller must supply six readable doubles.
    const double* t = Required(transform, kFunction, "transform");
    h.controller->CreateToolTransform(index, text, t[0], t[1], t[2], t[3], t[4], t[5]);
  });
}

brellix_status brellix_delete_frame(brellix_controller* controller, int16_t index) {
  return OnController(controller, "brellix_delete_frame",
                      [&](brellix_controller& h) { h.controller->DeleteToolFrame(index); });
}

brellix_status brellix_store_run_memory(brellix_controller* controller) {
  return OnController(controller, "brellix_store_run_memory",
                      [&](brellix_controller& h) { h.controller->StoreRunMemory(); });
}

brellix_status brellix_load_permanent_memory(brellix_controller* controller) {
  return OnController(controller, "brellix_load_permanent_memory",
                      [&](brellix_controller& h) { h.controller->LoadPermanentMemory(); });
}

brellix_status brellix_read_calibration_info(brellix_controller* controller,
                                             brellix_calibration_info* info) {
  return OnController(controller, "brellix_read_calibration_info", [&](brellix_controller& h) {
    Required(info, "brellix_read_calibration_info", "info");
    // Filled field by field and assigned whole at the end. Should MaxTorque throw after the other
    // three succeeded, *info is still as the caller left it.
    brellix_calibration_info read{};
    read.counts_per_force = h.controller->CountsPerForce();
    read.counts_per_torque = h.controller->CountsPerTorque();
    read.max_force = h.controller->MaxForce();
    read.max_torque = h.controller->MaxTorque();
    *info = read;
  });
}

brellix_status brellix_calibration_text(brellix_controller* controller, int which, char* text,
                                        size_t size, size_t* needed) {
  return OnController(controller, "brellix_calibration_text", [&](brellix_controller& h) {
    brellix::Controller& c = *h.controller;
    std::string value;
    switch (which) {
      case BRELLIX_INFO_SERIAL_NUMBER:
        value = c.SerialNumber();
        break;
      case BRELLIX_INFO_FORCE_UNITS:
        value = c.ForceUnits();
        break;
      case BRELLIX_INFO_TORQUE_UNITS:
        value = c.TorqueUnits();
        break;
      case BRELLIX_INFO_DISTANCE_UNITS:
        value = c.DistanceUnits();
        break;
      default:
        // Thrown before GiveText is reached, so an unknown `which` leaves the buffer, *needed and
        // the handle's lastText unchanged.
        throw brellix::c::InvalidArgument("brellix_calibration_text",
                                          "no text " + std::to_string(which));
    }
    // Passing the handle picks the overload that keeps the text in lastText before copying it out.
    GiveText(h, std::move(value), text, size, needed);
  });
}

brellix_status brellix_calibration_matrix(brellix_controller* controller, double matrix[48]) {
  return OnController(controller, "brellix_calibration_matrix", [&](brellix_controller& h) {
    Required(matrix, "brellix_calibration_matrix", "matrix");
    // Collected through 48 separate calls, any of which may throw; the caller's matrix is written
    // only once all of them have succeeded.
    double read[48];
    for (std::int16_t row = 0; row < 6; ++row) {
      for (std::int16_t gauge = 0; gauge < 8; ++gauge) {
        // Row by row, eight gauges to a row: row 2, gauge 3 lands at 2 * 8 + 3 = 19, and the last,
        // row 5, gauge 7, at 47.
        read[row * 8 + gauge] = h.controller->calibrationMatrix(row, gauge);
      }
    }
    std::copy(std::begin(read), std::end(read), matrix);
  });
}

brellix_status brellix_thermistor(brellix_controller* controller, int16_t* value) {
  return OnController(controller, "brellix_thermistor", [&](brellix_controller& h) {
    *Required(value, "brellix_thermistor", "value") = h.controller->thermistorValue();
  });
}

brellix_status brellix_store_calibration_from_file(brellix_controller* controller,
                                                   const char* path) {
  return OnController(
      controller, "brellix_store_calibration_from_file", [&](brellix_controller& h) {
        // RequiredText throws on a NULL path while the argument is being built, so SetCalvex is
        // not entered.
        h.controller->SetCalvex(RequiredText(path, "brellix_store_calibration_from_file", "path"));
      });
}

brellix_status brellix_store_calibration_info(brellix_controller* controller,
                                              const char* force_unit, const char* distance_unit,
                                              double counts_per_force, double counts_per_torque,
                                              const char* serial_number) {
  return OnController(controller, "brellix_store_calibration_info", [&](brellix_controller& h) {
    constexpr const char* kFunction = "brellix_store_calibration_info";
    // All three texts are checked before SetCalibrationInfo starts, so a NULL one stores nothing.
    // C++ does not fix the order in which arguments are evaluated, so with several NULL texts the
    // detail may name any of them. The two counts are passed on unchecked.
    h.controller->SetCalibrationInfo(RequiredText(force_unit, kFunction, "force_unit"),
                                     RequiredText(distance_unit, kFunction, "distance_unit"),
                                     counts_per_force, counts_per_torque,
                                     RequiredText(serial_number, kFunction, "serial_number"));
  });
}

}  // extern "C"
