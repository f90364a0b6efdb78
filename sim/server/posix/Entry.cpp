#include "SimProgram.h"

int main(int argc, char** argv) {
  return brellix::sim::RunSimServer(std::vector<std::string>(argv, argv + argc));
}
