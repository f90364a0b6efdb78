// Downloading a calibration file's matrix into the controller.
#include "brellix/Controller.h"
#include "link/Errors.h"

namespace brellix {

// The download itself is not part of this build: say so rather than pretend a repair happened.
void Controller::DownloadMatrix(const std::string&, std::int16_t) {
  throw errors::NotAvailable("DownloadMatrix");
}

void Controller::Download16BitMatrix(const std::string&, std::int16_t) {
  throw errors::NotAvailable("Download16BitMatrix");
}

}  // namespace brellix
