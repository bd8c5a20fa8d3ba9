// TGA files made by the tests, and the board pixels they should become,
// worked out from the pixel formats alone.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tgashow_test {

struct TgaPicture {
  uint8_t imageType = 2;
  uint8_t colorMapType = 0;
  uint16_t colorMapFirst = 0;
  uint16_t colorMapLength = 0;
  uint8_t colorMapEntryBits = 0;
  uint16_t xOrigin = 0, yOrigin = 0;
  uint16_t width = 0, height = 0;
  uint8_t pixelDepth = 24;
  uint8_t descriptor = 0;
  std::vector<uint8_t> id;
  std::vector<uint8_t> colorMap;  // the map's bytes as stored
  std::vector<uint8_t> pixels;    // width * height file pixels, unencoded
};

// The file: header, ID, colour map, then pixels (run-length encoded for
// types 9 to 11, with packets running on across rows).
std::vector<uint8_t> EncodeTga(const TgaPicture& picture);
std::vector<uint8_t> RleEncode(const std::vector<uint8_t>& pixels, int bytesPerPixel);

// Random pixel bytes with runs of repeated pixels mixed in.
std::vector<uint8_t> RandomPixels(std::mt19937& random, int count, int bytesPerPixel);

// The board pixel (1, 2 or 4 bytes as the window shows it) for a file pixel
// of `fileBytes` bytes on a board of `boardDepth` bits (8, 16, 24, 32).
std::vector<uint8_t> BoardPixel(const uint8_t* filePixel, int fileBytes, int boardDepth);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
// A fresh directory under the system's temporary folder (no '.' in its path).
std::string MakeTempDir();

}  // namespace tgashow_test
