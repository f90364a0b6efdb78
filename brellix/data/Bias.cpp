// The bias lives in the controller: these members only tell it what to do with it.
#include "brellix/Controller.h"

namespace brellix {

void Controller::Bias() {
  SendCommand("SB");
}

void Controller::UnBias() {
  SendCommand("SU");
}

void Controller::DeleteAllBiases() {
  SendCommand("SZ");
}

}  // namespace brellix
