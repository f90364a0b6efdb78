// brellix.Error: every automation::Error of the libraries, with its number, description and
// detail.
#include <pybind11/eval.h>

#include "Bindings.h"
#include "Conversions.h"
#include "automation/Error.h"

namespace brellix::python {

namespace {

// The class is written in Python, so that it is an ordinary exception class: it pickles, can be
// raised and subclassed by scripts, and its number and description are plain attributes.
constexpr const char* kErrorClass = R"(
class Error(Exception):
    """An error of the controller, the calibration file library or the platform.

    number is the error's number: 0x80040000 + n for the component's own errors (for example
    0x800409AD, "The Controller is Off or Not Responding"; the controller's own error code c is
    n = 2470 + c), or the platform's run-time number (6 Overflow, 9 Subscript out of range, 53
    File not found, ...). description is its text. detail says more about why where the library
    knows it (the file or device concerned, the system's reason, another program holding the
    port), and is empty otherwise; str() shows it after the description.
    """

    def __init__(self, number, description, detail=""):
        super().__init__(number, description, detail)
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
)";

// The class lives as long as the process: the module is never unloaded.
PyObject* errorClass = nullptr;

}  // namespace

void BindError(py::module_& m) {
  py::dict scope;
  scope["__builtins__"] = py::module_::import("builtins");
  scope["__name__"] = m.attr("__name__");
  py::exec(kErrorClass, scope);
  py::object type = scope["Error"];
  m.attr("Error") = type;
  errorClass = type.release().ptr();

  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const automation::Error& e) {
      py::object error = py::reinterpret_borrow<py::object>(errorClass)(
          static_cast<unsigned long long>(e.Number()), Latin1(e.Description()), Latin1(e.Detail()));
      PyErr_SetObject(errorClass, error.ptr());
    }
  });
}

}  // namespace brellix::python
