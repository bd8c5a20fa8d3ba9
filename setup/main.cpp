// korv-setup: a personal installation of imgconv.
#include <string>
#include <vector>

#include "setup/korv_setup.h"

int main(int argc, char** argv) {
  return korv_setup::Main(std::vector<std::string>(argv + 1, argv + argc));
}
