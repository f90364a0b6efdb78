// Communication and data settings, and their cache.
#include "brellix/Controller.h"

namespace brellix {

void Controller::ForgetDataSettings() {}

}  // namespace brellix
