// Replacing the controller's microcode from an S-record file.
#include "brellix/Controller.h"
#include "link/Errors.h"

namespace brellix {

// The update itself is not part of this build: say so rather than pretend the microcode was
// replaced.
bool Controller::FlashMicrocode(const std::string&) {
  throw errors::NotAvailable("FlashMicrocode");
}

}  // namespace brellix
