// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "ControllerSession.h"

namespace brellix::python {

namespace py = pybind11;

using ControllerClass = py::class_<ControllerSession, std::shared_ptr<ControllerSession>>;

// Each adds its part of the module to `m`.
void BindError(py::module_& m);
void BindController(py::module_& m);
// Port(), TheClock() and Ui() of the Controller, and the classes they return.
void BindCollaborators(py::module_& m, ControllerClass& controller);
// Controller.LastFlashResult, CheckMicrocode and the upload log's folder.
void BindMicrocode(py::module_& m, ControllerClass& controller);
// Controller.read_records, read_calibrated and stream_records: records into NumPy arrays.
void BindBulkReads(py::module_& m, ControllerClass& controller);
void BindCalvexWriter(py::module_& m);
void BindPortList(py::module_& m);
void BindSim(py::module_& m);

}  // namespace brellix::python
