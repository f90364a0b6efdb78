// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The brellix Python module: Controller and CalvexWriter of the Brellix and Calvex libraries.
#include <pybind11/pybind11.h>

#include "Bindings.h"
#include "brellix/Controller.h"
#include "sim/SimBackend.h"

namespace {

// Assembles the Python module at import: it sets the help text, registers the simulated backend,
// and lets each binding function add its part to the same module object. Everything runs once, in
// the order written. The errors are bound ahead of the classes and functions whose failures they
// report, and the version is read last from a short-lived Controller.
constexpr const char* kModuleDoc =
    R"(Drive a six-axis force/torque sensor controller, and read and write calibration files.

    import brellix
    with brellix.Controller() as c:
        c.OpenPort("/dev/ttyUSB0", "9600,n,8,1")   # restarts the controller (ResetOnOpen)
        c.Bias()
        c.QuickData()
        print(c.Fx(), c.Fy(), c.Fz())

The port name "sim:OPTIONS" opens the simulated controller built into this module; with
brellix.Controller(virtual_clock=True) it runs at once (see brellix.sim).

Naming. Members keep their C++ names. A C++ property pair, Name() to read and Name(v) to
write, is the Python property Name (c.DataMode = 1, c.SampleFrequency); accessors that take
readFromController stay methods (c.Fx(readFromController=True)), and so do readers without a
writer (c.FirmwareVersion(), c.version()). An indexed CalvexWriter value is read by
Name(index) and written by SetName(index, value): w.CalibrationMatrix(row, col),
w.SetCalibrationMatrix(row, col, value).

Values. Replies and stream records can hold any byte, so SendCommand, ReadStreaming,
ReadFromPort and Reset return bytes. Other text of the controller and of calibration files is
one byte per character and is given as str decoded as Latin-1; text arguments take str (up to
U+00FF) or bytes. File and port names take str or os.PathLike. An int that does not fit a
16-bit argument is brellix.Error 6, Overflow. Records in bulk come as NumPy arrays, one row
a record (the status code, then FX..TZ): read_records(n), read_calibrated(n) and the
iterator stream_records().

Errors. Every failure of the libraries raises brellix.Error, with .number, .description and
.detail. The platform's run-time errors are also the matching built-in exception: 53 File not
found is a brellix.FileNotFound, caught by except brellix.Error and by except
FileNotFoundError alike (see help(brellix.Error) for the list).

Threads. Calls that wait on the port let other Python threads run. One Controller serves one
call at a time: a second thread's call waits until the first one's is done.)";

}  // namespace

// The name given here becomes part of the init function that Python looks up on import, so it must
// match the file name of the built extension.
PYBIND11_MODULE(brellix, m) {
  namespace bp = brellix::python;
  m.doc() = kModuleDoc;
  // Registered during import, so a script can't reach its first OpenPort with a "sim:" name before
  // the backend is there.
  brellix::sim::RegisterSimBackend();
  bp::BindError(m);
  bp::BindController(m);
  bp::BindCalvexWriter(m);
  bp::BindPortList(m);
  bp::BindSim(m);
  // The version is asked of a temporary Controller that is destroyed at the end of the statement,
  // so the attribute is a fixed value, not a live call. An exception from it would make the import
  // fail.
  m.attr("version") = brellix::Controller().version();
}
