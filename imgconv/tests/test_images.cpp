/*
 * Builds test pictures, encodes them as TGA input or as the 6RN a conversion should give, and
 * plays the user's part. Both encoders read pixels through Picture::At with row 0 at the top, so
 * stored row order is settled only while writing. RecordingUi feeds scripted keys to a converter
 * and keeps what it was shown.
 */
#include "imgconv/tests/test_images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "codec/six_rn.h"
#include "pc/dos/dos.h"
#include "pc/xms/xms.h"

namespace imgconv::testing {

Picture OneColour(uint16_t width, uint16_t height, Rgb colour) {
  return {width, height, std::vector<Rgb>(size_t(width) * height, colour)};
}

Picture AllDifferent(uint16_t width, uint16_t height) {
  Picture p{width, height, {}};
  for (uint32_t i = 0; i < uint32_t(width) * height; ++i) {
    // The index is spread over three bytes, so colours repeat only after 2^24 pixels: pixel 258 is
    // (2, 1, 0).
    p.pixels.push_back({uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)});
  }
  return p;
}

Picture BandsAndNoise(uint16_t width, uint16_t height, uint32_t seed) {
  Picture p{width, height, {}};
  // The standard fixes this generator's sequence, so a seed gives the same picture everywhere.
  std::mt19937 random(seed);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (y < height / 2u) {
        // Green steps every 50 columns, which ends a run there: a row 300 wide holds six runs of
        // 50.
        p.pixels.push_back({uint8_t(y / 7 * 40), uint8_t(x / 50), 200});
      } else {
        // Few colours, so neighbours sometimes agree and runs of 2 and 3 occur.
        uint32_t r = random() % 4;
        p.pixels.push_back({uint8_t(r * 60), uint8_t(255 - r), uint8_t(r & 1)});
      }
    }
  }
  return p;
}

std::vector<uint8_t> MakeTga(const Picture& p, const TgaOptions& o) {
  std::vector<uint8_t> f(18, 0);
  // The length is a single byte, so imageId may have at most 255 characters.
  f[0] = uint8_t(o.imageId.size());
  f[2] = 2;
  f[12] = uint8_t(p.width);
  f[13] = uint8_t(p.width >> 8);
  f[14] = uint8_t(p.height);
  f[15] = uint8_t(p.height >> 8);
  f[16] = uint8_t(o.depth);
  // The low four bits count the alpha bits; 32 deep and top-left gives 0x28.
  f[17] = uint8_t((o.depth == 32 ? 8 : 0) | (o.topLeft ? 0x20 : 0) | (o.rightToLeft ? 0x10 : 0));
  for (char c : o.imageId) f.push_back(uint8_t(c));
  for (int row = 0; row < p.height; ++row) {
    int y = o.topLeft ? row : p.height - 1 - row;
    for (int column = 0; column < p.width; ++column) {
      Rgb c = p.At(o.rightToLeft ? p.width - 1 - column : column, y);
      f.push_back(c.blue);
      f.push_back(c.green);
      f.push_back(c.red);
      if (o.depth == 32) f.push_back(o.alpha);
    }
  }
  return f;
}

std::vector<uint8_t> Expected6rn(const Picture& p, bool encoded) {
  auto header = korv::six_rn::MakeHeader(p.height, p.width,
                                         encoded ? korv::six_rn::kEncoded : korv::six_rn::kPlain);
  std::vector<uint8_t> f(header.begin(), header.end());
  for (int line = 0; line < p.height; ++line) {
    int y = line;
    // The body advances x by the whole run, which is always 1 when not encoded.
    for (int x = 0; x < p.width;) {
      Rgb c = p.At(x, y);
      int run = 1;
      // Stopping at the row's end keeps runs within one line and within 16 bits.
      while (encoded && x + run < p.width && p.At(x + run, y).red == c.red &&
             p.At(x + run, y).green == c.green && p.At(x + run, y).blue == c.blue) {
        ++run;
      }
      f.insert(f.end(), {c.red, c.green, c.blue, 255});
      // Low byte first: a run of 300 is stored as 44, 1.
      if (encoded) f.insert(f.end(), {uint8_t(run), uint8_t(run >> 8)});
      x += run;
    }
  }
  return f;
}

std::string TempDir() {
  // Null outside a running test, so call this only from within one.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir =
      std::filesystem::temp_directory_path() /
      ("imgconv-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
  // A second call in the same test empties the folder again.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the return.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

void UseXms(const char* kb) {
  setenv("PC_XMS_KB", kb, 1);
  pc::xms::Reset();
}

void RecordingUi::ShowStatus(int16_t column, std::string_view text, bool clearFirst) {
  // Column 5 with "Done" is kept as "5|clear|Done" or "5|Done".
  statuses.push_back(std::to_string(column) + (clearFirst ? "|clear|" : "|") + std::string(text));
}

void RecordingUi::ShowBox(Box kind, std::string_view title, std::string_view line1,
                          std::string_view line2) {
  boxes.push_back({kind, std::string(title), std::string(line1), std::string(line2)});
}

bool RecordingUi::PollKey(uint8_t& key) {
  ++polls;
  // Runs before the queue is examined, so a key it adds can be returned by this same poll.
  if (onPoll) onPoll();
  // With pollsBeforeKeys at 2, the third poll is the first to return a key.
  if (polls <= pollsBeforeKeys || keys.empty()) return false;
  key = keys.front();
  keys.pop_front();
  return true;
}

void RecordingUi::DeleteStoppedOutput(std::string_view outputPath) {
  deleted.emplace_back(outputPath);
  pc::dos::Delete(outputPath);
}

}  // namespace imgconv::testing
