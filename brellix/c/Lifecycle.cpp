// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// A controller handle: made and ended, its last failure and text, the port and its options, the
// answers to the library's questions, and plain command lines.
#include "Handles.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"

using brellix::c::GiveText;
using brellix::c::OnController;
using brellix::c::OnThread;
using brellix::c::Required;
using brellix::c::RequiredText;

namespace {

// Turns a null C string into an empty one, since building a std::string from a null pointer is
// undefined. brellix_open uses it for its options, so a host that passes null and one that passes
// "" hand OpenPort the same value.
std::string TextOrEmpty(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

extern "C" {

// Runs under OnThread and not OnController, since there is no handle yet whose error record could
// take a failure. On success the caller owns the handle and ends it with
// brellix_controller_destroy.
brellix_status brellix_controller_create(uint32_t flags, brellix_controller** controller) {
  return OnThread([&] {
    constexpr const char* kFunction = "brellix_controller_create";
    // The out pointer is checked before it is written, and then nulled before anything else can
    // fail, so a call that fails further down leaves the caller with null and not with a stale
    // handle.
    Required(controller, kFunction, "controller");
    *controller = nullptr;
    // Clearing the one known bit leaves the unknown ones: flags of 0 or BRELLIX_VIRTUAL_CLOCK
    // alone give 0 here and pass, while the same flag together with another bit leaves that bit
    // set and is refused.
    if ((flags & ~BRELLIX_VIRTUAL_CLOCK) != 0) {
      throw brellix::c::InvalidArgument(kFunction, "unknown flags " + std::to_string(flags));
    }
    // One clock goes to both the port and the controller below. Giving each its own virtual clock
    // would let their times drift apart.
    std::shared_ptr<brellix::Clock> clock;
    if ((flags & BRELLIX_VIRTUAL_CLOCK) != 0) {
      clock = std::make_shared<brellix::VirtualClock>();
    } else {
      clock = brellix::RealClock();
    }
    // Held by a unique_ptr until all parts are made, so an exception from any of the steps below
    // frees the half-built handle. Ownership passes to the caller only with release().
    auto handle = std::make_unique<brellix_controller>();
    // The interface is shared: the controller puts its questions to it, while the handle keeps its
    // own pointer so that the answer setters and the transfers' ProgressScope can change it
    // directly.
    handle->ui = std::make_shared<brellix::c::HostUserInterface>();
    handle->controller = std::make_unique<brellix::Controller>(
        std::make_unique<brellix::Port>(clock), clock, handle->ui);
    *controller = handle.release();
  });
}

// Null is accepted and does nothing. After the call the pointer is dangling, so no other call,
// brellix_interrupt on another thread included, may still be using the handle.
void brellix_controller_destroy(brellix_controller* controller) {
  if (controller == nullptr) return;
  // Closing the port may fail (a device gone); the object goes all the same.
  try {
    // Everything is caught because this function has no status to report a failure with, and an
    // exception must not leave through the C interface.
    controller->controller->ClosePort();
  } catch (...) {
  }
  delete controller;
}

// Reads the record without going through OnController, so asking leaves the stored failure as it
// is. A null handle has no record, and gives BRELLIX_E_INVALID_ARGUMENT as the number.
uint32_t brellix_last_error(const brellix_controller* controller) {
  return controller != nullptr ? controller->error.number : BRELLIX_E_INVALID_ARGUMENT;
}

brellix_status brellix_last_error_text(const brellix_controller* controller, int which,
                                       char* buffer, size_t size, size_t* needed) {
  // The status returned here is about this request for the text, not about the failure that the
  // text describes.
  if (controller == nullptr) return BRELLIX_E_INVALID_ARGUMENT;
  return controller->error.CopyText(which, buffer, size, needed);
}

// Copies the text that the handle holds and talks to no device, so a host whose buffer was too
// small can call again with a larger one at no cost.
brellix_status brellix_last_text(const brellix_controller* controller, char* buffer, size_t size,
                                 size_t* needed) {
  if (controller == nullptr) return BRELLIX_E_INVALID_ARGUMENT;
  return brellix::c::CopyOut(controller->lastText, buffer, size, needed)
             ? BRELLIX_OK
             : BRELLIX_E_BUFFER_TOO_SMALL;
}

brellix_status brellix_open(brellix_controller* controller, const char* port, const char* options) {
  return OnController(controller, "brellix_open", [&](brellix_controller& h) {
    // The port is required, but options may be null and then count as empty.
    h.controller->OpenPort(RequiredText(port, "brellix_open", "port"), TextOrEmpty(options));
  });
}

brellix_status brellix_close(brellix_controller* controller) {
  return OnController(controller, "brellix_close",
                      [&](brellix_controller& h) { h.controller->ClosePort(); });
}

brellix_status brellix_is_open(const brellix_controller* controller, int32_t* open) {
  return OnController(controller, "brellix_is_open", [&](const brellix_controller& h) {
    *Required(open, "brellix_is_open", "open") = h.controller->IsPortOpen() ? 1 : 0;
  });
}

brellix_status brellix_get_timeout(const brellix_controller* controller, double* seconds) {
  return OnController(controller, "brellix_get_timeout", [&](const brellix_controller& h) {
    *Required(seconds, "brellix_get_timeout", "seconds") = h.controller->TimeOut();
  });
}

brellix_status brellix_set_timeout(brellix_controller* controller, double seconds) {
  return OnController(controller, "brellix_set_timeout",
                      [&](brellix_controller& h) { h.controller->TimeOut(seconds); });
}

brellix_status brellix_get_reset_on_open(const brellix_controller* controller, int32_t* reset) {
  return OnController(controller, "brellix_get_reset_on_open", [&](const brellix_controller& h) {
    *Required(reset, "brellix_get_reset_on_open", "reset") = h.controller->ResetOnOpen() ? 1 : 0;
  });
}

// Any nonzero value switches the option on, so 2 or -1 does the same as 1; the other on/off
// setters of the handle follow the same rule.
brellix_status brellix_set_reset_on_open(brellix_controller* controller, int32_t reset) {
  return OnController(controller, "brellix_set_reset_on_open",
                      [&](brellix_controller& h) { h.controller->ResetOnOpen(reset != 0); });
}

brellix_status brellix_get_restore_memory(const brellix_controller* controller, int32_t* restore) {
  return OnController(controller, "brellix_get_restore_memory", [&](const brellix_controller& h) {
    *Required(restore, "brellix_get_restore_memory", "restore") =
        h.controller->RestoreMemory() ? 1 : 0;
  });
}

brellix_status brellix_set_restore_memory(brellix_controller* controller, int32_t restore) {
  return OnController(controller, "brellix_set_restore_memory",
                      [&](brellix_controller& h) { h.controller->RestoreMemory(restore != 0); });
}

// Sets the standing answer to questions. It has no effect on a message box while a message
// callback is set, since HostUserInterface::MessageBox then asks the callback instead.
brellix_status brellix_set_answer_yes(brellix_controller* controller, int32_t answer_yes) {
  return OnController(controller, "brellix_set_answer_yes",
                      [&](brellix_controller& h) { h.ui->AnswerYes(answer_yes != 0); });
}

brellix_status brellix_set_repair_file(brellix_controller* controller, const char* path) {
  return OnController(controller, "brellix_set_repair_file", [&](brellix_controller& h) {
    // Null clears the standing path, whereas "" is kept as a path that is present but empty. The
    // message callback plays no part here: OpenFile is answered from the standing answers even
    // when one is set.
    h.ui->RepairFile(path != nullptr ? std::optional<std::string>(path) : std::nullopt);
  });
}

// A null callback goes back to the standing answers and drops the user pointer as well. A given
// user pointer is stored as it is, so what it points to must stay valid until the callback is
// replaced or the handle is destroyed.
brellix_status brellix_set_message_callback(brellix_controller* controller,
                                            brellix_message_fn callback, void* user) {
  return OnController(controller, "brellix_set_message_callback",
                      [&](brellix_controller& h) { h.ui->MessageCallback(callback, user); });
}

brellix_status brellix_send_command(brellix_controller* controller, const char* command,
                                    double timeout, char* reply, size_t size, size_t* needed) {
  return OnController(controller, "brellix_send_command", [&](brellix_controller& h) {
    std::string line = RequiredText(command, "brellix_send_command", "command");
    // The command has already run when its reply is copied, so a host that repeats this call with
    // a larger buffer sends the command a second time.
    GiveText(h, h.controller->SendCommand(line, timeout), reply, size, needed);
  });
}

brellix_status brellix_purge(brellix_controller* controller) {
  return OnController(controller, "brellix_purge",
                      [&](brellix_controller& h) { h.controller->Purge(); });
}

brellix_status brellix_read_from_port(brellix_controller* controller, char* buffer, size_t size,
                                      size_t* needed) {
  return OnController(controller, "brellix_read_from_port", [&](brellix_controller& h) {
    // Each call reads the port afresh, so repeating it after a short buffer is a new read and not
    // another look at the same text.
    GiveText(h, h.controller->ReadFromPort(), buffer, size, needed);
  });
}

}  // extern "C"
