// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Settings: every one by the name the brellix command takes (the shared table of
// settings/SettingTable.h), and the common ones typed.
#include "Handles.h"
#include "SettingTable.h"

using brellix::Controller;
using brellix::c::GiveText;
using brellix::c::OnController;
using brellix::c::OnThread;
using brellix::c::Required;
using brellix::c::RequiredText;

namespace {

// Looks a setting up for brellix_get_setting and brellix_set_setting. It does not return for an
// unknown name but throws, so callers use the reference without a check; function is the name of
// the calling entry point, for the error text.
const brellix::settings::Setting& Named(const char* name, const char* function) {
  const std::string text = RequiredText(name, function, "name");
  const brellix::settings::Setting* setting = brellix::settings::Find(text);
  if (setting == nullptr) {
    // The message lists the valid names, so a host can show its user the choices without walking
    // the table.
    throw brellix::c::InvalidArgument(
        function,
        "no setting named '" + text + "'; the settings are " + brellix::settings::Names());
  }
  return *setting;
}

// A typed read: the value through `get` into *out, which must be given.
template <class Handle, class T, class Get>
brellix_status Read(Handle* controller, const char* function, T* out, Get get) {
  // Handle is deduced as const or plain from the caller's pointer; either way the getter receives
  // a Controller it may change, since constness of the handle does not reach through the pointer
  // it holds. T comes from the out pointer. In C++17 the right side of an assignment runs first,
  // so the value is fetched before the out pointer is checked.
  return OnController(controller, function, [&](Handle& h) {
    *Required(out, function, "value") = static_cast<T>(get(*h.controller));
  });
}

// The counterpart of Read for the typed setters. It checks nothing about the value itself, so
// limits on it are up to the controller's own setter.
template <class Set>
brellix_status Write(brellix_controller* controller, const char* function, Set set) {
  return OnController(controller, function, [&](brellix_controller& h) { set(*h.controller); });
}

}  // namespace

extern "C" {

// Valid indexes for brellix_setting_info run from 0 to one less than this.
size_t brellix_setting_count(void) {
  return brellix::settings::Table().size();
}

brellix_status brellix_setting_info(size_t index, int which, char* buffer, size_t size,
                                    size_t* needed) {
  // The table belongs to the library and not to a controller, so no handle is needed and a failure
  // goes to the calling thread's record.
  return OnThread([&] {
    constexpr const char* kFunction = "brellix_setting_info";
    const auto& table = brellix::settings::Table();
    // An index equal to the size is already out of range: with 20 settings the last is 19. A
    // host's -1 arrives as a huge size_t and is refused here too.
    if (index >= table.size()) {
      throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange)
          .WithDetail(std::string(kFunction) + ": there are " + std::to_string(table.size()) +
                      " settings, and no setting " + std::to_string(index));
    }
    const brellix::settings::Setting& setting = table[index];
    // The index is checked before the kind of text, so a call with both wrong reports the index.
    switch (which) {
      case BRELLIX_SETTING_NAME:
        return GiveText(setting.name, buffer, size, needed);
      case BRELLIX_SETTING_VALUES:
        return GiveText(setting.values, buffer, size, needed);
      case BRELLIX_SETTING_HELP:
        return GiveText(setting.help, buffer, size, needed);
      default:
        throw brellix::c::InvalidArgument(kFunction, "no text " + std::to_string(which));
    }
  });
}

brellix_status brellix_get_setting(brellix_controller* controller, const char* name, char* value,
                                   size_t size, size_t* needed) {
  return OnController(controller, "brellix_get_setting", [&](brellix_controller& h) {
    const auto& setting = Named(name, "brellix_get_setting");
    // The value comes back as text whatever its type, in the form the setting's own get function
    // gives it; the typed getters below return numbers instead.
    GiveText(h, setting.get(*h.controller), value, size, needed);
  });
}

brellix_status brellix_set_setting(brellix_controller* controller, const char* name,
                                   const char* value) {
  return OnController(controller, "brellix_set_setting", [&](brellix_controller& h) {
    constexpr const char* kFunction = "brellix_set_setting";
    const auto& setting = Named(name, kFunction);
    // Setting a value takes two steps: prepare turns the text into a ready write, and only then is
    // that write run on the controller. A value that does not parse therefore fails before the
    // controller is touched.
    brellix::settings::Write write;
    try {
      // Only ValueError is translated below. A null value fails in RequiredText with an error that
      // already names the function and argument, and passes through as it is.
      write = setting.prepare(RequiredText(value, kFunction, "value"));
    } catch (const brellix::settings::ValueError& e) {
      throw brellix::c::InvalidArgument(kFunction, e.what());
    }
    // Kept outside the try block, so a failure while writing reaches the host as what it is and
    // not as an invalid argument.
    write(*h.controller);
  });
}

brellix_status brellix_get_data_mode(const brellix_controller* controller, int16_t* mode) {
  return Read(controller, "brellix_get_data_mode", mode,
              [](Controller& c) { return c.DataMode(); });
}
// The mode goes on as given, without a range check here; the same holds for the other int16_t
// setters below.
brellix_status brellix_set_data_mode(brellix_controller* controller, int16_t mode) {
  return Write(controller, "brellix_set_data_mode", [&](Controller& c) { c.DataMode(mode); });
}
brellix_status brellix_get_data_type(const brellix_controller* controller, int16_t* type) {
  return Read(controller, "brellix_get_data_type", type,
              [](Controller& c) { return c.DataType(); });
}
brellix_status brellix_set_data_type(brellix_controller* controller, int16_t type) {
  return Write(controller, "brellix_set_data_type", [&](Controller& c) { c.DataType(type); });
}
// On/off values cross the C interface as int32_t, 1 or 0, because the getter's bool is turned into
// a number before Read casts it.
brellix_status brellix_get_checksum(const brellix_controller* controller, int32_t* on) {
  return Read(controller, "brellix_get_checksum", on,
              [](Controller& c) { return c.checkSum() ? 1 : 0; });
}
// Any nonzero value means on, as in each on/off setter below.
brellix_status brellix_set_checksum(brellix_controller* controller, int32_t on) {
  return Write(controller, "brellix_set_checksum", [&](Controller& c) { c.checkSum(on != 0); });
}
// The handle is not const here, unlike in brellix_get_checksum; Read accepts both, so the
// signature alone decides what a host may pass.
brellix_status brellix_get_line_feeds(brellix_controller* controller, int32_t* on) {
  return Read(controller, "brellix_get_line_feeds", on,
              [](Controller& c) { return c.lfEnabled() ? 1 : 0; });
}
brellix_status brellix_set_line_feeds(brellix_controller* controller, int32_t on) {
  return Write(controller, "brellix_set_line_feeds", [&](Controller& c) { c.lfEnabled(on != 0); });
}
// Takes the controller's int16_t-sized answer through Read, which casts to the type of the out
// pointer; changing that type in the C signature would change the cast without a warning.
brellix_status brellix_get_sample_frequency(brellix_controller* controller, int16_t* frequency) {
  return Read(controller, "brellix_get_sample_frequency", frequency,
              [](Controller& c) { return c.SampleFrequency(); });
}
brellix_status brellix_set_sample_frequency(brellix_controller* controller, int16_t frequency) {
  return Write(controller, "brellix_set_sample_frequency",
               [&](Controller& c) { c.SampleFrequency(frequency); });
}
brellix_status brellix_get_averaging(brellix_controller* controller, int16_t* averaging) {
  return Read(controller, "brellix_get_averaging", averaging,
              [](Controller& c) { return c.SensorAveraging(); });
}
// The count is handed on unchanged, so a value that the controller does not accept shows up as a
// failure of its setter and not of this function.
brellix_status brellix_set_averaging(brellix_controller* controller, int16_t averaging) {
  return Write(controller, "brellix_set_averaging",
               [&](Controller& c) { c.SensorAveraging(averaging); });
}
brellix_status brellix_get_temp_comp(brellix_controller* controller, int32_t* on) {
  return Read(controller, "brellix_get_temp_comp", on,
              [](Controller& c) { return c.TempComp() ? 1 : 0; });
}
brellix_status brellix_set_temp_comp(brellix_controller* controller, int32_t on) {
  return Write(controller, "brellix_set_temp_comp", [&](Controller& c) { c.TempComp(on != 0); });
}
brellix_status brellix_get_monitoring(brellix_controller* controller, int32_t* on) {
  return Read(controller, "brellix_get_monitoring", on,
              [](Controller& c) { return c.SensorMonitoring() ? 1 : 0; });
}
brellix_status brellix_set_monitoring(brellix_controller* controller, int32_t on) {
  return Write(controller, "brellix_set_monitoring",
               [&](Controller& c) { c.SensorMonitoring(on != 0); });
}
brellix_status brellix_get_collect_peaks(brellix_controller* controller, int32_t* on) {
  return Read(controller, "brellix_get_collect_peaks", on,
              [](Controller& c) { return c.CollectPeaks() ? 1 : 0; });
}
// Switches collecting only; the peaks themselves are read and cleared by brellix_read_peaks and
// brellix_clear_peaks.
brellix_status brellix_set_collect_peaks(brellix_controller* controller, int32_t on) {
  return Write(controller, "brellix_set_collect_peaks",
               [&](Controller& c) { c.CollectPeaks(on != 0); });
}

brellix_status brellix_enable_axes(brellix_controller* controller, const char* axes) {
  return OnController(controller, "brellix_enable_axes", [&](brellix_controller& h) {
    // The text is passed on unparsed, so which axis names count, and how they are written
    // together, is decided by EnableAxes.
    h.controller->EnableAxes(RequiredText(axes, "brellix_enable_axes", "axes"));
  });
}

// Written out and not built on Read, because it has a second argument to check.
brellix_status brellix_is_axis_enabled(const brellix_controller* controller, const char* axis,
                                       int32_t* enabled) {
  return OnController(controller, "brellix_is_axis_enabled", [&](const brellix_controller& h) {
    // The axis is checked first, so when both pointers are null the error names the axis.
    std::string name = RequiredText(axis, "brellix_is_axis_enabled", "axis");
    *Required(enabled, "brellix_is_axis_enabled", "enabled") =
        h.controller->IsEnabled(name) ? 1 : 0;
  });
}

}  // extern "C"
