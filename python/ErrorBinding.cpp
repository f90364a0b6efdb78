// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix.Error: every automation::Error of the libraries, with its number, description and
// detail; the platform's run-time errors also derive from the matching built-in exception.
#include <pybind11/eval.h>

#include "Bindings.h"
#include "Conversions.h"
#include "automation/Error.h"

namespace brellix::python {

namespace {

// The classes are written in Python, so that they are ordinary exception classes: they pickle,
// can be raised and subclassed by scripts, and their number and description are plain
// attributes.
constexpr const char* kErrorClass = R"(
class Error(Exception):
    """An error of the controller, the calibration file library or the platform.

    number is the error's number: 0x80040000 + n for the component's own errors (for example
    0x800409AD, "The Controller is Off or Not Responding"; the controller's own error code c is
    n = 2470 + c), or the platform's run-time number (6 Overflow, 9 Subscript out of range, 53
    File not found, ...). description is its text. detail says more about why where the library
    knows it (the file or device concerned, the system's reason, another program holding the
    port), and is empty otherwise; str() shows it after the description.

    The platform's run-time errors are also instances of the matching built-in exception, so
    that both `except brellix.Error` and `except FileNotFoundError` catch a missing file:

        5 InvalidArgument (ValueError)        53 FileNotFound (FileNotFoundError)
        6 Overflow (OverflowError)            57 DeviceIOError (OSError)
        9 SubscriptOutOfRange (IndexError)    61 DiskFull (OSError)
        11 DivisionByZero (ZeroDivisionError) 62 InputPastEndOfFile (EOFError)
        13 TypeMismatch (TypeError)           75 PathFileAccessError (PermissionError)
                                              76 PathNotFound (FileNotFoundError)

    brellix.Error(number, description) makes the class of its number, as OSError does with its
    errno. The OSError ones leave errno, strerror and filename empty: number is the platform's
    run-time number, not the system's errno, and detail says the rest.
    """

    def __new__(cls, number=0, description="", detail="", *args, **kwargs):
        if cls is Error:
            cls = _RUNTIME_ERRORS.get(number, Error)
        # No arguments for the built-in's constructor: OSError's would take the number for
        # errno. __init__ gives the exception its arguments.
        return super().__new__(cls)

    def __init__(self, number, description, detail=""):
        # Exception's own initialiser, not OSError's, for the same reason.
        Exception.__init__(self, number, description, detail)
        self.number = number
        self.description = description
        self.detail = detail

    @property
    def message(self):
        """The description, then the detail unless the description ends with it already; after
        a description that is a sentence, the detail is a sentence of its own."""
        if not self.detail or self.description.endswith(self.detail):
            return self.description
        if not self.description.endswith("."):
            return "%s: %s" % (self.description, self.detail)
        return "%s %s%s" % (self.description, self.detail[0].upper(), self.detail[1:])

    def __str__(self):
        if self.number >= 0x10000:
            return "error 0x%08X: %s" % (self.number, self.message)
        return "error %d: %s" % (self.number, self.message)


def _runtime_error(name, number, builtin, text):
    cls = type(name, (Error, builtin), {
        "__doc__": "Run-time error %d, %s; caught as brellix.Error or as %s."
                   % (number, text, builtin.__name__),
        "__module__": __name__,
    })
    _RUNTIME_ERRORS[number] = cls
    return cls


_RUNTIME_ERRORS = {}
InvalidArgument = _runtime_error("InvalidArgument", 5, ValueError, "Invalid procedure call or argument")
Overflow = _runtime_error("Overflow", 6, OverflowError, "Overflow")
SubscriptOutOfRange = _runtime_error("SubscriptOutOfRange", 9, IndexError, "Subscript out of range")
DivisionByZero = _runtime_error("DivisionByZero", 11, ZeroDivisionError, "Division by zero")
TypeMismatch = _runtime_error("TypeMismatch", 13, TypeError, "Type mismatch")
FileNotFound = _runtime_error("FileNotFound", 53, FileNotFoundError, "File not found")
DeviceIOError = _runtime_error("DeviceIOError", 57, OSError, "Device I/O error")
DiskFull = _runtime_error("DiskFull", 61, OSError, "Disk full")
InputPastEndOfFile = _runtime_error("InputPastEndOfFile", 62, EOFError, "Input past end of file")
PathFileAccessError = _runtime_error("PathFileAccessError", 75, PermissionError, "Path/File access error")
PathNotFound = _runtime_error("PathNotFound", 76, FileNotFoundError, "Path not found")
)";

// The class lives as long as the process: the module is never unloaded.
PyObject* errorClass = nullptr;

}  // namespace

// Runs the Python source once while the module is being set up, publishes the classes it defines,
// then installs the translator that turns a thrown automation::Error into one of them. The steps
// depend on each other: the source must have run before its names can be read from the scope, and
// errorClass must be set before the translator can be called.
void BindError(py::module_& m) {
  // The functions in the source keep this dict as their globals, so it outlives the local
  // variable. Error.__new__ looks up _RUNTIME_ERRORS here at each call, which is why the table may
  // be filled after the class is defined.
  py::dict scope;
  scope["__builtins__"] = py::module_::import("builtins");
  // A class statement takes its __module__ from this name, and _runtime_error passes it on to the
  // classes it makes. Pickle finds a class again by module and name, so it has to be the name of
  // the module the classes are published in.
  scope["__name__"] = m.attr("__name__");
  py::exec(kErrorClass, scope);
  py::object type = scope["Error"];
  m.attr("Error") = type;
  // Publishes each run-time class under its own __name__, so the entry for 53 becomes the module's
  // FileNotFound. A new _runtime_error line in the source is exported by this loop without a
  // change here. The table is keyed by number, so a second class with the same number would
  // replace the first and only the later one would be published.
  for (auto [number, cls] : py::dict(scope["_RUNTIME_ERRORS"])) {
    m.attr(cls.attr("__name__")) = cls;
  }
  // release() gives up the reference without decreasing its count, so the raw pointer owns it. The
  // class therefore stays valid for the translator even if a script deletes the module's Error
  // attribute, and no destructor touches a Python object at process exit.
  errorClass = type.release().ptr();

  // pybind11 takes a translator as a plain function pointer, so the lambda can't capture anything
  // and reaches the class through errorClass. An exception of another type leaves the lambda again
  // by the rethrow, which is how pybind11 knows to try the next translator. The Python object is
  // built here from number, description and detail; the two texts go through Latin1, so no byte
  // value in them can fail to decode.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const automation::Error& e) {
      // Error(...) gives the class of the number: brellix.FileNotFound for 53.
      py::object error = py::reinterpret_borrow<py::object>(errorClass)(
          static_cast<unsigned long long>(e.Number()), Latin1(e.Description()), Latin1(e.Detail()));
      // The type is read from the object because Error.__new__ may have chosen a subclass: number
      // 53 yields a FileNotFound, and an except FileNotFoundError clause must see that type, not
      // plain Error. PyErr_SetObject takes its own references, so the local one may be dropped
      // afterwards.
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    }
  });
}

}  // namespace brellix::python
