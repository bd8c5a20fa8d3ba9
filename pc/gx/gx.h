// The GX graphics kit as the suite's programs call it: set-up, displays,
// drawing state, drawing, images in the kit's extended memory, and the
// 24-bit colour order. Every operation returns a status: kOk (0) or a
// negative number naming the refusal. Coordinates are screen pixels, origin
// top left, y downward; rectangles are given by two corners, both inclusive.
//
// Set-up order: SetWorkBuffer, optionally SelectVesaDriver, Initialise,
// SetDisplay, SetGraphicsMode. Drawing needs an initialised kit and a
// selected display; the picture lives in the kit's video memory and is shown
// by the screen (see screen.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc::gx {

// ---- Status numbers --------------------------------------------------------
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kNoWorkBuffer = -1;       // missing or smaller than kMinWorkBuffer
inline constexpr int16_t kNotInitialised = -2;     // Initialise has not succeeded
inline constexpr int16_t kNoScreen = -3;           // PC_SCREEN=window and no window opens
inline constexpr int16_t kBadDisplay = -4;         // unknown display code
inline constexpr int16_t kNoDisplay = -5;          // no display selected yet
inline constexpr int16_t kBadArgument = -6;        // a value outside its range
inline constexpr int16_t kBadDriver = -7;          // a driver record the kit does not know
inline constexpr int16_t kNoXmsDriver = -8;        // no XMS driver installed
inline constexpr int16_t kNoMemoryManager = -9;    // StartMemoryManager has not succeeded
inline constexpr int16_t kOutOfImageMemory = -10;  // the image does not fit the kit's pool
inline constexpr int16_t kBadImage = -11;          // an image record that holds no image
inline constexpr int16_t kImageTooSmall = -12;     // rectangle larger than the image
inline constexpr int16_t kBadColourOrder = -13;    // shifts that overlap or leave 24 bits

// ---- Set-up ----------------------------------------------------------------
inline constexpr uint32_t kMinWorkBuffer = 4096;

// The kit keeps `buffer` (at least kMinWorkBuffer bytes) until the program
// ends; Initialise refuses to run without it.
int16_t SetWorkBuffer(void* buffer, uint32_t size);

// Driver selection record: five words, -1 keeps a setting. Word 1 picks the
// display driver; kVesaBiosDriver is the only driver there is.
using DriverRecord = std::array<int16_t, 5>;
inline constexpr int16_t kKeepSetting = -1;
inline constexpr int16_t kVesaBiosDriver = 7;
inline constexpr DriverRecord kVesaDriverRecord = {kKeepSetting, kVesaBiosDriver, kKeepSetting,
                                                   kKeepSetting, kKeepSetting};
int16_t SelectDriver(const DriverRecord& record);

// Opens the screen (PC_SCREEN) and resets the drawing state. With
// PC_SCREEN=window and no window to be had it returns kNoScreen.
int16_t Initialise();

// The screen's hooks for this program. Once wired, the screen Initialise
// opens pumps its window's events through pc/input, takes the input
// script's snapshots ("snap FILE") and the one at the program's end
// (PC_SNAPSHOT), and text written while a window is up is shown there.
// Without it the screen installs none of them.
void WireScreenHooks();

// ---- Displays --------------------------------------------------------------
inline constexpr int16_t kEga640x350x16 = 5;
inline constexpr int16_t kVga640x480x16 = 7;
inline constexpr int16_t kVga320x200x256 = 8;
inline constexpr int16_t kVesa640x480x256 = 37;
inline constexpr int16_t kVesa1024x768x256 = 40;
inline constexpr int16_t kVesa640x480x24 = 56;  // 3 bytes a pixel

// Selecting a display clears its video memory and loads the default palette.
int16_t SetDisplay(int16_t display);
int16_t GetDisplay(int16_t& display);

// 1 switches graphics on (clearing video memory), 0 back to text.
int16_t SetGraphicsMode(int16_t graphics);
int16_t GetGraphicsMode(int16_t& graphics);
int16_t SetPage(int16_t page);  // only page 0 exists

// 16 entries of 6-bit red, green, blue (0..63).
struct Rgb6 {
  uint8_t red = 0, green = 0, blue = 0;
};
using Palette = std::array<Rgb6, 16>;
// The standard 16-colour palette; also what SetDisplay loads.
extern const Palette kStandardPalette;
int16_t SetHardwarePalette(const Palette& palette);
// The palette the kit converts colours through when an image of one pixel
// format is put on a screen of another.
int16_t SetConversionPalette(const Palette& palette);

// ---- Drawing state ---------------------------------------------------------
// Colours are pixel values: a palette index on 16- and 256-colour displays,
// a packed 24-bit value (PackColour) on display 56.
int16_t SetColour(uint32_t colour);
int16_t GetColour(uint32_t& colour);
int16_t SetBackgroundColour(uint32_t colour);

inline constexpr int16_t kReplace = 0;
inline constexpr int16_t kXor = 3;
int16_t SetWriteMode(int16_t mode);
int16_t GetWriteMode(int16_t& mode);

// Fill patterns 0..11 (8x8 bit patterns). Set bits take the fill colour;
// clear bits take the background colour, or stay as they are when the fill
// is transparent.
enum FillPattern : int16_t {
  kEmptyFill = 0,
  kSolidFill = 1,
  kHorizontalLinesFill = 2,
  kLightSlashFill = 3,
  kHeavySlashFill = 4,
  kHeavyBackslashFill = 5,
  kLightBackslashFill = 6,
  kGridFill = 7,
  kCrossHatchFill = 8,
  kInterleaveFill = 9,
  kSparseDotFill = 10,
  kDenseDotFill = 11,
};
int16_t SetFillStyle(int16_t pattern, uint32_t colour, bool transparent);

// Text: the 8x8 character set of code page 437; each character is 8 pixels
// wide. Transparent text leaves the pixels around the strokes alone, opaque
// text paints them in the background colour.
inline constexpr int16_t kFont8x8 = 1;
int16_t SetTextFont(int16_t font);
int16_t SetTextTransparent(bool transparent);

// Drawing outside the clip rectangle (when clipping is on) or outside the
// screen (always) changes nothing.
int16_t SetClipRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t SetClipping(bool on);
int16_t GetMaxXY(int16_t& maxX, int16_t& maxY);

int16_t MoveTo(int16_t x, int16_t y);
int16_t GetPosition(int16_t& x, int16_t& y);

// ---- Drawing -----------------------------------------------------------------
// Text with its top left corner at the current position, in the current
// colour; the position moves 8 pixels right per character.
int16_t DrawText(std::string_view cp437);

enum RectangleMode : int16_t { kOutline = 1, kFill = 2, kOutlineAndFill = 3 };
// Outline in the current colour, fill in the fill style.
int16_t DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode);

struct Point {
  int16_t x = 0, y = 0;
};
// Fills the polygon (interior and edges, even-odd rule) in `colour`: every
// pixel is written once, so two XOR fills cancel out.
int16_t FillPolygon(const Point* points, int16_t count, uint32_t colour);

int16_t DrawPixel(int16_t x, int16_t y, uint32_t colour);
int16_t GetPixel(int16_t x, int16_t y, uint32_t& colour);

// ---- Images ------------------------------------------------------------------
// An image record. Created images live in the kit's extended-memory pool
// (apart from the XMS memory programs take for themselves); described images
// are a caller's memory block seen as an image.
struct Image {
  int16_t display = 0;
  int16_t width = 0;
  int16_t height = 0;
  int32_t handle = 0;         // pool image; 0 when none
  uint8_t* memory = nullptr;  // described image
};

// Bytes the kit's pool holds for images.
inline constexpr uint32_t kImagePoolSize = 4u << 20;
inline constexpr uint32_t kMinMemoryManagerArea = 4096;

// The kit's extended-memory manager works in an area of the caller's
// (kept until StopMemoryManager). Both refuse without an XMS driver.
int16_t StartMemoryManager(void* workArea, uint32_t size);
// Stops the manager; images still in the pool are freed with it.
int16_t StopMemoryManager();
int16_t CheckXmsDriver();
// Free bytes of the kit's image pool.
int16_t GetFreeExtendedMemory(uint32_t& bytes);

int16_t CreateImage(Image& image, int16_t display, int16_t width, int16_t height);
// A caller's block of at least width x height pixels of `display`.
int16_t DescribeImage(Image& image, int16_t display, int16_t width, int16_t height, void* memory,
                      uint32_t size);
// Screen rectangle to the image at (0, 0), and back; colours are converted
// when the image's display has another pixel format than the screen's.
int16_t ScreenToImage(Image& image, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t ImageToScreen(const Image& image, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t FreeImage(Image& image);

// ---- 24-bit colour ---------------------------------------------------------
// Colour-order record: for the 15-, 16- and 24-bit pixel models, a bit count
// and a bit shift for each of three colour bytes. Only the 24-bit shifts are
// used: PackColour puts the first, second and third byte at those shifts.
using ColourOrder = std::array<uint8_t, 18>;
inline constexpr int kFirstShift24 = 13;
inline constexpr int kSecondShift24 = 15;
inline constexpr int kThirdShift24 = 17;
// The default puts the first byte (red) in video memory byte 2 and the third
// (blue) in byte 0.
extern const ColourOrder kDefaultColourOrder;
int16_t SetColourOrder(const ColourOrder& order);
int16_t GetColourOrder(ColourOrder& order);
int16_t PackColour(uint8_t first, uint8_t second, uint8_t third, uint32_t& pixel);

// Forgets everything (tests): the kit as at program start.
void Reset();

}  // namespace pc::gx
