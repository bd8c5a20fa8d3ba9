// The benchmarks' pictures, written as bottom-left TGAs row by row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace bench {

enum class Pattern { kBandsAndNoise, kPhotograph };

// The top half in flat bands, the bottom half noise of few colours; or a
// photograph's smooth gradients with a grain of a few levels, so runs are
// a pixel or two long.
inline void MakeTga(const std::string& path, int width, int height, int depth, Pattern pattern) {
  FILE* f = std::fopen(path.c_str(), "wb");
  uint8_t header[18] = {0, 0, 2};
  header[12] = uint8_t(width);
  header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height);
  header[15] = uint8_t(height >> 8);
  header[16] = uint8_t(depth);
  std::fwrite(header, 1, 18, f);
  std::mt19937 random(1);
  const int b = depth / 8;
  std::vector<uint8_t> row(size_t(width) * b);
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    int y = height - 1 - fileRow;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &row[size_t(x) * b];
      if (pattern == Pattern::kPhotograph) {
        const uint32_t grain = (x * 7 + y * 13) % 5 < 3 ? random() % 3 : 0;
        p[0] = uint8_t(x * 255 / width);
        p[1] = uint8_t(y * 255 / height);
        p[2] = uint8_t((x + y) / 40 + grain);
      } else if (y < height / 2) {
        p[0] = 200;
        p[1] = uint8_t(x / 400);
        p[2] = uint8_t(y / 64 * 30);
      } else {
        uint32_t r = random();
        p[0] = uint8_t(r);
        p[1] = uint8_t(r >> 8);
        p[2] = uint8_t(r >> 16);
      }
      if (b == 4) p[3] = 255;
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

}  // namespace bench
