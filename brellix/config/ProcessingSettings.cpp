// Sensor processing settings, the start-up buffer and monitoring.
#include "brellix/Controller.h"

namespace brellix {

void Controller::ForgetConfiguration() {}

}  // namespace brellix
