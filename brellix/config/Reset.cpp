#include "brellix/Controller.h"
#include "link/Errors.h"

namespace brellix {

std::string Controller::Reset() { throw errors::NotAvailable("Reset"); }

}  // namespace brellix
