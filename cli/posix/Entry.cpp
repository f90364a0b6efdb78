#include "Program.h"

int main(int argc, char** argv) {
  return brellix::cli::Main(std::vector<std::string>(argv, argv + argc));
}
