#include "pc/xms/xms.h"

#include <cstdlib>

namespace pc::xms {

bool DriverInstalled() {
  const char* kb = std::getenv("PC_XMS_KB");
  return kb == nullptr || std::atol(kb) != 0;
}

}  // namespace pc::xms
