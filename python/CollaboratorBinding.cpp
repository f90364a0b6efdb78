// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Port(), TheClock() and Ui() of a Controller: the port, clock and user interface it works
// with. Each call holds the Controller's lock, since the Controller uses the same objects.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>

#include "Bindings.h"
#include "Conversions.h"

namespace brellix::python {

namespace {

// What Python holds as the port. It shares ownership of the session, so the port stays usable
// after the Python Controller object is gone, and it stores no reference to the port itself: each
// call asks the Controller for it again.
struct PortView {
  std::shared_ptr<ControllerSession> session;
};

// Built like PortView: a share of the session, with the clock looked up in each call.
struct ClockView {
  std::shared_ptr<ControllerSession> session;
};

// Built like PortView, for the user interface.
struct UiView {
  std::shared_ptr<ControllerSession> session;
};

// A progress view made by the user interface; it lives as long as the Python object.
struct ProgressHandle {
  // Declared before the view on purpose: members are destroyed in reverse order, so the view goes
  // first, while this share still keeps the session alive.
  std::shared_ptr<ControllerSession> session;
  // The unique_ptr makes the handle movable but not copyable, so a view has exactly one owner.
  std::unique_ptr<ProgressView> view;
};

// Runs body on the port inside WithController and passes its result on. The plain auto return type
// drops references, so a body that returns one gives its caller a copy made here.
template <class Body>
auto WithPort(PortView& v, Body&& body) {
  return WithController(*v.session, [&](Controller& c) { return body(c.Port()); });
}

template <class Body>
auto WithClock(ClockView& v, Body&& body) {
  return WithController(*v.session, [&](Controller& c) { return body(c.TheClock()); });
}

template <class Body>
auto WithUi(UiView& v, Body&& body) {
  return WithController(*v.session, [&](Controller& c) { return body(c.Ui()); });
}

// The body does not use the Controller, but going through WithController keeps a progress call
// from overlapping with the Controller's own work on the view.
template <class Body>
auto WithProgress(ProgressHandle& h, Body&& body) {
  return WithController(*h.session, [&](Controller&) { return body(*h.view); });
}

// The methods share one pattern. Integers come in as long long and are narrowed by ToInt32 before
// WithPort, so the conversion is over before the lock is taken; the lambdas may capture by
// reference because WithPort runs them before it returns.
void BindPort(py::module_& m) {
  py::class_<PortView> port(m, "SerialPort",
                            "The serial port of a Controller (Controller.Port()). Bytes pass "
                            "through unchanged; text arguments may be str or bytes.");
  port.def(
      "Open",
      [](PortView& v, const std::filesystem::path& name, WireText options) {
        return WithPort(v, [&](SerialPort& p) { return p.Open(name.string(), options.bytes); });
      },
      py::arg("name"), py::arg("options") = "",
      "1: opened; 0: failed; 2: opened, but another application may be using the port.");
  port.def(
      "Close", [](PortView& v) { WithPort(v, [](SerialPort& p) { p.Close(); }); },
      "Closes the port.");
  port.def(
      "PrepareOpen",
      [](PortView& v, long long value) {
        const std::int32_t n = ToInt32(value);
        WithPort(v, [&](SerialPort& p) { p.PrepareOpen(n); });
      },
      py::arg("value"), "Called just before every Open.");
  port.def(
      "SetBufferSizes",
      [](PortView& v, long long input, long long output) {
        const std::int32_t i = ToInt32(input), o = ToInt32(output);
        WithPort(v, [&](SerialPort& p) { p.SetBufferSizes(i, o); });
      },
      py::arg("input"), py::arg("output"), "Called once just after a successful Open.");
  port.def(
      "SetTimeout",
      [](PortView& v, long long milliseconds) {
        const std::int32_t ms = ToInt32(milliseconds);
        WithPort(v, [&](SerialPort& p) { p.SetTimeout(ms); });
      },
      py::arg("milliseconds"), "How long Read and ReadByte wait; 0 is the default of 350 ms.");
  port.def(
      "SetInputMode",
      [](PortView& v, long long mode) {
        const std::int32_t n = ToInt32(mode);
        WithPort(v, [&](SerialPort& p) { p.SetInputMode(n); });
      },
      py::arg("mode"),
      "Kept for the serial control's interface: every mode passes bytes unchanged.");
  port.def(
      "WriteString",
      [](PortView& v, WireText text) {
        WithPort(v, [&](SerialPort& p) { p.WriteString(text.bytes); });
      },
      py::arg("text"), "Sends text.");
  port.def(
      "WriteChars",
      [](PortView& v, WireText text, long long count) {
        const std::int32_t n = ToInt32(count);
        return WithPort(v, [&](SerialPort& p) { return p.WriteChars(text.bytes, n); });
      },
      py::arg("text"), py::arg("count"),
      "Sends the first count characters; nonzero when sent, 0 when it failed.");
  port.def(
      "WriteByte",
      [](PortView& v, long long code) {
        const std::int32_t n = ToInt32(code);
        WithPort(v, [&](SerialPort& p) { p.WriteByte(n); });
      },
      py::arg("code"), "Sends one byte.");
  port.def(
      "InputCount",
      [](PortView& v) { return WithPort(v, [](SerialPort& p) { return p.InputCount(); }); },
      "Bytes waiting to be read, without waiting.");
  port.def(
      "Read",
      [](PortView& v, long long count) {
        const std::int32_t n = ToInt32(count);
        // The lock stays held while Read waits, so another thread's call on this Controller waits
        // too, by default up to 350 ms when nothing arrives. The result goes through Bytes,
        // outside the lock, since pybind11 would otherwise decode a std::string as UTF-8.
        return Bytes(WithPort(v, [&](SerialPort& p) { return p.Read(n); }));
      },
      py::arg("count"),
      "Up to count bytes, waiting at most the time-out in all; fewer when they do not come.");
  port.def(
      "ReadByte",
      [](PortView& v) { return WithPort(v, [](SerialPort& p) { return p.ReadByte(); }); },
      "One received byte (0..255), or -1 when nothing arrives within the time-out.");
  port.def(
      "PurgeBuffers",
      [](PortView& v, long long flags) {
        const std::int32_t n = ToInt32(flags);
        WithPort(v, [&](SerialPort& p) { p.PurgeBuffers(n); });
      },
      py::arg("flags"), "Drops everything waiting in the buffers.");
}

void BindClock(py::module_& m) {
  py::class_<ClockView> clock(m, "Clock",
                              "The seconds clock of a Controller (Controller.TheClock()); with "
                              "virtual_clock=True it moves only when something waits.");
  clock.def(
      "Now", [](ClockView& v) { return WithClock(v, [](Clock& c) { return c.Now(); }); },
      "Seconds on a clock that never jumps back.");
  // The pause runs under the Controller's lock: on a real clock, Pause(2) keeps other threads off
  // this Controller for two seconds.
  clock.def(
      "Pause",
      [](ClockView& v, double seconds) { WithClock(v, [&](Clock& c) { c.Pause(seconds); }); },
      py::arg("seconds"),
      "Waits the given seconds (at once on the virtual clock, which moves on by as much).");
}

// Only a missing name becomes None; an empty one stays an empty str. The bytes are decoded with
// Python's file system encoding, so on POSIX even a name that is not valid text can be handed back
// to open().
py::object FileName(const std::optional<std::string>& name) {
  if (!name) return py::none();
  // The Python call returns a new reference, which the steal takes over; borrowing it would leak
  // one reference per call.
  return py::reinterpret_steal<py::object>(
      PyUnicode_DecodeFSDefaultAndSize(name->data(), static_cast<Py_ssize_t>(name->size())));
}

void BindUi(py::module_& m) {
  // The enums must be registered before MessageBox is defined, because its default arguments are
  // converted to Python objects at that moment and an unknown type would make the import fail.
  py::enum_<MessageButtons>(m, "MessageButtons", "The buttons of a message box.")
      .value("Ok", MessageButtons::Ok)
      .value("YesNo", MessageButtons::YesNo);
  // None is a reserved word in Python, so MessageIcon.None would be a syntax error; hence the
  // underscore.
  py::enum_<MessageIcon>(m, "MessageIcon", "The icon of a message box; None_ is the C++ None.")
      .value("None_", MessageIcon::None)
      .value("Critical", MessageIcon::Critical)
      .value("Exclamation", MessageIcon::Exclamation)
      .value("Information", MessageIcon::Information)
      .value("Question", MessageIcon::Question);
  py::enum_<MessageAnswer>(m, "MessageAnswer", "The button a message box was answered with.")
      .value("Ok", MessageAnswer::Ok)
      .value("Yes", MessageAnswer::Yes)
      .value("No", MessageAnswer::No);

  // There is no constructor for Python; a view comes from CreateProgressView. Registering the
  // class before that method lets its signature in the help show the Python name.
  py::class_<ProgressHandle> progress(m, "ProgressView", "How a long transfer shows its progress.");
  progress.def(
      "SetCaption",
      [](ProgressHandle& h, WireText text) {
        WithProgress(h, [&](ProgressView& p) { p.SetCaption(text.bytes); });
      },
      py::arg("caption"), "The title of the view.");
  progress.def(
      "SetLabel",
      [](ProgressHandle& h, WireText text) {
        WithProgress(h, [&](ProgressView& p) { p.SetLabel(text.bytes); });
      },
      py::arg("text"), "The line of text that says what is being done.");
  // The bar's values are single precision, so a Python 0.1 arrives as about 0.100000001.
  progress.def(
      "SetMinimum",
      [](ProgressHandle& h, float value) {
        WithProgress(h, [&](ProgressView& p) { p.SetMinimum(value); });
      },
      py::arg("value"), "The value of an empty bar.");
  progress.def(
      "SetMaximum",
      [](ProgressHandle& h, float value) {
        WithProgress(h, [&](ProgressView& p) { p.SetMaximum(value); });
      },
      py::arg("value"), "The value of a full bar.");
  progress.def(
      "SetValue",
      [](ProgressHandle& h, float value) {
        WithProgress(h, [&](ProgressView& p) { p.SetValue(value); });
      },
      py::arg("value"), "Moves the bar to value.");
  progress.def(
      "Value",
      [](ProgressHandle& h) { return WithProgress(h, [](ProgressView& p) { return p.Value(); }); },
      "Where the bar stands.");
  progress.def(
      "Close", [](ProgressHandle& h) { WithProgress(h, [](ProgressView& p) { p.Close(); }); },
      "Takes the view away; the transfer is over.");

  py::class_<UiView> ui(m, "UserInterface",
                        "The user interface of a Controller (Controller.Ui()): message boxes, "
                        "the open-file dialog and progress views.");
  // The lock is held until the box is answered, so other threads' calls on this Controller wait
  // for the user as well.
  ui.def(
      "MessageBox",
      [](UiView& v, WireText text, WireText title, MessageButtons buttons, MessageIcon icon) {
        return WithUi(v, [&](UserInterface& u) {
          return u.MessageBox(text.bytes, title.bytes, buttons, icon);
        });
      },
      py::arg("text"), py::arg("title") = "", py::arg("buttons") = MessageButtons::Ok,
      py::arg("icon") = MessageIcon::None, "Shows a message box; returns the answer.");
  ui.def(
      "OpenFile",
      [](UiView& v, WireText filter, WireText title, int flags) {
        // FileName runs after WithUi has returned, so the Python string is made outside the lock.
        return FileName(WithUi(
            v, [&](UserInterface& u) { return u.OpenFile(filter.bytes, title.bytes, flags); }));
      },
      py::arg("filter"), py::arg("title") = "", py::arg("flags") = 0,
      "The chosen file's name, or None. filter is \"Label|pattern\".");
  ui.def(
      "CreateProgressView",
      [](UiView& v) {
        auto view = WithUi(v, [](UserInterface& u) { return u.CreateProgressView(); });
        // The handle takes its own share of the session, so the progress view may outlive the
        // UserInterface object that made it.
        return ProgressHandle{v.session, std::move(view)};
      },
      "A new progress view.");
  ui.def(
      "Yield", [](UiView& v) { WithUi(v, [](UserInterface& u) { u.Yield(); }); },
      "Lets the host handle its own events.");
}

}  // namespace

// Registers the three classes before the methods that return them, so that the signatures in the
// help show their Python names instead of the C++ ones.
void BindCollaborators(py::module_& m, ControllerClass& controller) {
  BindPort(m);
  BindClock(m);
  BindUi(m);
  // Taking the shared_ptr works because ControllerClass uses it as its holder: the view shares
  // ownership with the Python object. Each call makes a new view, so c.Port() is c.Port() is false
  // in Python although both reach the same port.
  controller.def(
      "Port", [](std::shared_ptr<ControllerSession> s) { return PortView{std::move(s)}; },
      "The Controller's serial port.");
  controller.def(
      "TheClock", [](std::shared_ptr<ControllerSession> s) { return ClockView{std::move(s)}; },
      "The Controller's clock.");
  controller.def(
      "Ui", [](std::shared_ptr<ControllerSession> s) { return UiView{std::move(s)}; },
      "The Controller's user interface.");
}

}  // namespace brellix::python
