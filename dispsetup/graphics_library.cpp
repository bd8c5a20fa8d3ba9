#include "dispsetup/graphics_library.h"

namespace dispsetup {

int16_t RegisterCgaDriver() {
  return 0;  // the CGA driver is the only one linked in
}

void RestoreTextMode() {}

}  // namespace dispsetup
