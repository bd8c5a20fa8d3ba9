// Images: the kit's extended-memory manager and its pool, images of a
// display code, and copies between images and the screen.
#include <algorithm>
#include <climits>

#include "pc/gx/kit_state.h"
#include "pc/gx/screen.h"
#include "pc/xms/xms.h"

namespace pc::gx {

namespace {

// Unsigned arithmetic matters here: 32767 x 32767 pixels of 3 bytes are 3221028867 bytes, too many
// for a signed 32-bit number but not for this one.
uint32_t ImageBytes(const DisplayMode& mode, int width, int height) {
  return uint32_t(width) * uint32_t(height) * mode.bytesPerPixel;
}

// The pixels of an image record, or nullptr when it holds none.
uint8_t* ImagePixels(const Image& image) {
  // A described image's own memory comes first; otherwise the handle is looked up in the pool. The
  // pool pointer is good only until the image is freed or the manager stops.
  if (image.memory != nullptr) return image.memory;
  auto found = Kit().images.find(image.handle);
  return found == Kit().images.end() ? nullptr : found->second.data();
}

uint32_t ReadImagePixel(const uint8_t* pixels, const DisplayMode& mode, int width, int x, int y) {
  // Rows follow each other without padding, so width must be the image's full width, not that of
  // the rectangle being copied.
  const uint8_t* p = pixels + (size_t(y) * width + x) * mode.bytesPerPixel;
  return mode.bytesPerPixel == 1 ? p[0] : p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16);
}

void WriteImagePixel(uint8_t* pixels, const DisplayMode& mode, int width, int x, int y,
                     uint32_t value) {
  uint8_t* p = pixels + (size_t(y) * width + x) * mode.bytesPerPixel;
  // Lowest byte first, as ReadImagePixel expects: 0x123456 is stored as 56 34 12.
  for (int i = 0; i < mode.bytesPerPixel; ++i) p[i] = uint8_t(value >> (8 * i));
}

// A pixel value as 8-bit red, green, blue: 16-colour values through the
// conversion palette, 256-colour values through the default palette, 24-bit
// values through the colour order.
Rgb8 ToRgb(const DisplayMode& mode, uint32_t value) {
  if (mode.colours == 16) {
    const Rgb6& c = Kit().conversionPalette[value & 15];
    return {SixBitToEight(c.red), SixBitToEight(c.green), SixBitToEight(c.blue)};
  }
  if (mode.colours == 256) {
    auto c = DefaultPaletteEntry(int(value & 255));
    return {SixBitToEight(c[0]), SixBitToEight(c[1]), SixBitToEight(c[2])};
  }
  const ColourOrder& order = Kit().colourOrder;
  // Undoes PackColour, so it holds for pixels packed under the colour order now in force.
  return {uint8_t(value >> order[kFirstShift24]), uint8_t(value >> order[kSecondShift24]),
          uint8_t(value >> order[kThirdShift24])};
}

// A colour count of 0 marks the 24-bit format, which is packed directly. Otherwise the palette
// entry with the smallest squared distance wins, and on a tie the lowest index. The largest
// distance, 3 * 255 * 255 = 195075, fits an int.
uint32_t FromRgb(const DisplayMode& mode, Rgb8 c) {
  if (mode.colours == 0) {
    uint32_t pixel = 0;
    PackColour(c.red, c.green, c.blue, pixel);
    return pixel;
  }
  uint32_t best = 0;
  int bestDistance = INT_MAX;
  for (uint32_t i = 0; i < mode.colours; ++i) {
    Rgb8 candidate = ToRgb(mode, i);
    int dr = candidate.red - c.red, dg = candidate.green - c.green, db = candidate.blue - c.blue;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

uint32_t Convert(const DisplayMode& from, const DisplayMode& to, uint32_t value) {
  // Between equal formats the value passes unchanged. A trip through RGB could turn an index into
  // another one if two palette entries have the same colour.
  if (from.colours == to.colours) return value;
  return FromRgb(to, ToRgb(from, value));
}

struct Rectangle {
  int left, top, right, bottom;
};

// Corners may come in either order. The results are ints, so the width of the widest rectangle,
// 65536, does not overflow.
Rectangle Normalised(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The image a screen rectangle of this size can be copied to or from.
int16_t CheckCopy(const Image& image, const Rectangle& r, uint8_t*& pixels,
                  const DisplayMode*& mode) {
  // This check comes first because both copy functions dereference the adapter's mode once
  // CheckCopy succeeds.
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  pixels = ImagePixels(image);
  mode = FindDisplay(image.display);
  if (pixels == nullptr || mode == nullptr) return kBadImage;
  // Corners are inclusive, so 0 to 9 needs an image 10 wide.
  if (r.right - r.left + 1 > image.width || r.bottom - r.top + 1 > image.height) {
    return kImageTooSmall;
  }
  return kOk;
}

}  // namespace

int16_t CheckXmsDriver() {
  return pc::xms::DriverInstalled() ? kOk : kNoXmsDriver;
}

int16_t StartMemoryManager(void* workArea, uint32_t size) {
  if (int16_t status = CheckXmsDriver(); status != kOk) return status;
  // The work area is only checked, not kept or written to; the pixels live in the kit's image map.
  if (workArea == nullptr || size < kMinMemoryManagerArea) return kBadArgument;
  Kit().memoryManagerOn = true;
  return kOk;
}

int16_t StopMemoryManager() {
  if (int16_t status = CheckXmsDriver(); status != kOk) return status;
  KitState& kit = Kit();
  // Image records still held by the program keep their handles, but these no longer match
  // anything, so copies with them return kBadImage.
  kit.images.clear();
  kit.poolUsed = 0;
  kit.memoryManagerOn = false;
  return kOk;
}

int16_t GetFreeExtendedMemory(uint32_t& bytes) {
  if (int16_t status = CheckXmsDriver(); status != kOk) return status;
  bytes = kImagePoolSize - Kit().poolUsed;
  return kOk;
}

int16_t CreateImage(Image& image, int16_t display, int16_t width, int16_t height) {
  KitState& kit = Kit();
  if (int16_t status = CheckXmsDriver(); status != kOk) return status;
  if (!kit.memoryManagerOn) return kNoMemoryManager;
  const DisplayMode* mode = FindDisplay(display);
  if (mode == nullptr) return kBadDisplay;
  if (width < 1 || height < 1) return kBadArgument;
  uint32_t bytes = ImageBytes(*mode, width, height);
  // The pool holds 4194304 bytes. A 640x480 image at 3 bytes a pixel takes 921600, so four fit and
  // a fifth is refused.
  if (bytes > kImagePoolSize - kit.poolUsed) return kOutOfImageMemory;
  int32_t handle = kit.nextImageHandle++;
  kit.images[handle].assign(bytes, 0);
  kit.poolUsed += bytes;
  // The record is written only on success. A pool image it held before is not freed by this and
  // still counts against the pool.
  image = Image{display, width, height, handle, nullptr};
  return kOk;
}

int16_t DescribeImage(Image& image, int16_t display, int16_t width, int16_t height, void* memory,
                      uint32_t size) {
  const DisplayMode* mode = FindDisplay(display);
  if (mode == nullptr) return kBadDisplay;
  if (width < 1 || height < 1 || memory == nullptr) return kBadArgument;
  // The block stays the caller's and must outlive the record's use, since copies go straight to
  // it.
  if (size < ImageBytes(*mode, width, height)) return kImageTooSmall;
  image = Image{display, width, height, 0, static_cast<uint8_t*>(memory)};
  return kOk;
}

int16_t FreeImage(Image& image) {
  KitState& kit = Kit();
  // Only pool images give memory back; for a described image just the record is cleared. A record
  // with neither is refused.
  if (image.memory == nullptr) {
    auto found = kit.images.find(image.handle);
    if (found == kit.images.end()) return kBadImage;
    // The size has to be read before the erase, which invalidates the iterator.
    kit.poolUsed -= uint32_t(found->second.size());
    kit.images.erase(found);
  }
  image = Image{};
  return kOk;
}

// Pixels of the rectangle outside the screen are kept as 0 in the image.
int16_t ScreenToImage(Image& image, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Rectangle r = Normalised(x1, y1, x2, y2);
  uint8_t* pixels = nullptr;
  const DisplayMode* mode = nullptr;
  if (int16_t status = CheckCopy(image, r, pixels, mode); status != kOk) return status;
  const VideoAdapter& adapter = Kit().adapter;
  const DisplayMode& screen = *adapter.mode();
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      // The test is against the screen, not the clip rectangle, so clipped-off parts of the
      // picture are still copied.
      bool onScreen = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
      uint32_t value = onScreen ? Convert(screen, *mode, adapter.Read(x, y)) : 0;
      WriteImagePixel(pixels, *mode, image.width, x - r.left, y - r.top, value);
    }
  }
  return kOk;
}

// Images are copied whatever the write mode, within the clip rectangle.
int16_t ImageToScreen(const Image& image, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Rectangle r = Normalised(x1, y1, x2, y2);
  uint8_t* pixels = nullptr;
  const DisplayMode* mode = nullptr;
  if (int16_t status = CheckCopy(image, r, pixels, mode); status != kOk) return status;
  VideoAdapter& adapter = Kit().adapter;
  const DisplayMode& screen = *adapter.mode();
  ClipRectangle area = DrawableArea();
  // Only the loop bounds are clipped; image positions still count from the rectangle's corner.
  // With the left side at -3, screen column 0 shows image column 3 instead of a shifted picture.
  for (int y = std::max(r.top, area.y1); y <= std::min(r.bottom, area.y2); ++y) {
    for (int x = std::max(r.left, area.x1); x <= std::min(r.right, area.x2); ++x) {
      uint32_t value = ReadImagePixel(pixels, *mode, image.width, x - r.left, y - r.top);
      // The loops already stay within the drawable area, so this writes directly; false turns XOR
      // off.
      adapter.Write(x, y, Convert(*mode, screen, value), false);
    }
  }
  screen::Changed();
  return kOk;
}

}  // namespace pc::gx
