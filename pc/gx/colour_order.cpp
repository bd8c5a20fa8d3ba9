// Packing three colour bytes into a 24-bit pixel value through the
// colour-order record.
#include "pc/gx/kit_state.h"

namespace pc::gx {

// Counts and shifts, model by model (15-, 16-, 24-bit), component by
// component, count before shift.
const ColourOrder kDefaultColourOrder = {5, 10, 5, 5, 5, 0, 5, 11, 6, 5, 5, 0, 8, 16, 8, 8, 8, 0};

int16_t SetColourOrder(const ColourOrder& order) {
  uint8_t shifts[3] = {order[kFirstShift24], order[kSecondShift24], order[kThirdShift24]};
  // Each byte must sit whole inside the 24 bits, and no two may overlap.
  uint32_t taken = 0;
  for (uint8_t shift : shifts) {
    if (shift > 16) return kBadColourOrder;
    uint32_t bits = 0xFFu << shift;
    if (taken & bits) return kBadColourOrder;
    taken |= bits;
  }
  Kit().colourOrder = order;
  return kOk;
}

int16_t GetColourOrder(ColourOrder& order) {
  order = Kit().colourOrder;
  return kOk;
}

int16_t PackColour(uint8_t first, uint8_t second, uint8_t third, uint32_t& pixel) {
  const ColourOrder& order = Kit().colourOrder;
  pixel = (uint32_t(first) << order[kFirstShift24]) | (uint32_t(second) << order[kSecondShift24]) |
          (uint32_t(third) << order[kThirdShift24]);
  return kOk;
}

}  // namespace pc::gx
