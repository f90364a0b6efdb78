// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix.sim: a look at the simulated controller behind the last "sim:" port opened, for
// tests and demos that check what the Controller read against what was sent.
#include <pybind11/stl.h>

#include "Bindings.h"
#include "sim/SimBackend.h"

namespace brellix::python {

namespace {

// Becomes the __doc__ of the submodule.
constexpr const char* kSimDoc = R"(The simulated controller built into this module.

A Controller opens it by the port name "sim:OPTIONS", OPTIONS being name[=value] pairs
separated by commas, e.g. "sim:firmware=5.20,loaded,lf=0". LastSimModel() is the simulated
controller behind the last such port opened; use it between Controller calls, from the thread
that uses the Controller.)";

}  // namespace

void BindSim(py::module_& m) {
  // Makes the submodule and sets it as the attribute `sim` of the module; that alone serves
  // brellix.sim after "import brellix".
  py::module_ sim = m.def_submodule("sim", kSimDoc);
  // "import brellix.sim" finds it too.
  py::module_::import("sys").attr("modules")["brellix.sim"] = sim;

  // The shared_ptr holder lets a Python reference share ownership with the C++ side, so the model
  // stays usable after its port is closed. No constructor is bound, so scripts get a model only
  // from LastSimModel.
  py::class_<sim::ControllerModel, std::shared_ptr<sim::ControllerModel>> model(
      sim, "ControllerModel", "A simulated force/torque controller.");
  model.def(
      "CountsAt",
      [](const sim::ControllerModel& c, double t) {
        // Built as a tuple by hand; the automatic conversion of a std::array would give a list.
        const auto counts = c.CountsAt(t);
        return py::make_tuple(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
      },
      py::arg("t"),
      "The counts FX..TZ a record would carry at time t of the Controller's clock (bias and "
      "tool frame applied).");
  // pybind11/stl.h converts the argument, and a sequence that does not have exactly six numbers is
  // a TypeError.
  model.def("SetLoad", &sim::ControllerModel::SetLoad, py::arg("load"),
            "Puts a load on the sensor: FX, FY, FZ in force units, TX, TY, TZ in torque units.");
  // The return type is spelled out because the two returns, None and bytes, differ in type.
  model.def(
      "FlashBlock",
      [](const sim::ControllerModel& c, std::uint32_t base) -> py::object {
        const auto& flash = c.State().flash;
        // Matches the exact base only: an address inside a block does not find it.
        auto it = flash.find(base);
        if (it == flash.end()) return py::none();
        return py::bytes(reinterpret_cast<const char*>(it->second.data()), it->second.size());
      },
      py::arg("base"),
      "The 4096 bytes a microcode update wrote to the block at base since the flash was "
      "erased, or None.");
  // Bound after the class, so that the generated signature can show its Python name. A null
  // pointer arrives as None.
  sim.def("LastSimModel", &sim::LastSimModel,
          "The simulated controller behind the last \"sim:\" port opened, or None.");
}

}  // namespace brellix::python
