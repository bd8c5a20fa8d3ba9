// make_sample_6rn FILE [TURN]: writes a colourful 640x480 encoded 6RN
// picture (a hue wheel on a sky-to-sea gradient, with a ring of bands), for
// the demo; TURN (0 to 23) turns the wheel by that many of its 24 hues, so
// a numbered series shows which picture is which.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "codec/six_rn.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb Hue(double turns, double brightness) {
  auto channel = [&](double offset) {
    double v = std::fabs(std::fmod(turns * 6 + offset, 6.0) - 3) - 1;
    return uint8_t(255 * brightness * std::fmin(1.0, std::fmax(0.0, v)));
  };
  return {channel(0), channel(4), channel(2)};
}

int turn = 0;

Rgb PixelAt(int x, int y) {
  double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0;
  double radius = std::sqrt(dx * dx + dy * dy);
  double angle = std::atan2(dy, dx) / (2 * M_PI) + 0.5;
  if (radius < 170) {
    // Quantised so the run-length encoding has runs to find.
    double turns = (std::floor(angle * 24) + turn) / 24;
    double shade = radius < 40 ? 1.0 : 0.55 + 0.45 * std::floor((170 - radius) / 26) / 5;
    return Hue(turns, shade);
  }
  if (radius < 185) return {255, 255, 255};
  int band = y * 16 / kHeight;
  return {uint8_t(10 + band * 4), uint8_t(30 + band * 8), uint8_t(90 + band * 10)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_sample_6rn FILE [TURN]\n");
    return 2;
  }
  if (argc == 3) turn = std::atoi(argv[2]) % 24;
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  korv::six_rn::Header header = korv::six_rn::MakeHeader(kHeight, kWidth, korv::six_rn::kEncoded);
  std::fwrite(header.data(), 1, header.size(), out);
  std::vector<uint8_t> record(korv::six_rn::kRecordSize);
  for (int y = 0; y < kHeight; ++y) {
    int x = 0;
    while (x < kWidth) {
      Rgb colour = PixelAt(x, y);
      int run = 1;
      while (x + run < kWidth && PixelAt(x + run, y) == colour) ++run;
      korv::six_rn::WriteRecord(
          record.data(), {colour.r, colour.g, colour.b, korv::six_rn::kAlpha, uint16_t(run)});
      std::fwrite(record.data(), 1, record.size(), out);
      x += run;
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
