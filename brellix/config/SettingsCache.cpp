// What InitDefaults forgets of the configuration the controller reported.
#include "brellix/Controller.h"

namespace brellix {

void Controller::ForgetDataSettings() {}

void Controller::ForgetConfiguration() {}

}  // namespace brellix
