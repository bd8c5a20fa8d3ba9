// The TGA reader: every kind today's tools write against the pixels it
// holds, and each refusal with its text; damaged files of both formats.
#include "codec/tga_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "base/byte_order.h"
#include "codec/errors.h"
#include "codec/six_rn_reader.h"
#include "codec/tests/test_pictures.h"

namespace korv::codec::testing {
namespace {

// Opens the file and collects its rows into a Picture. An error from opening or from any row
// becomes the result, so a test can look at either in the same way.
Expected<Picture> Read(const Bytes& file, const Options& options = {},
                       PixelOrder order = PixelOrder::kRgb) {
  auto reader = TgaReader::Open(MemorySource(file.data(), file.size()), options);
  if (!reader) return reader.GetError();
  const uint32_t width = (*reader)->Width(), height = (*reader)->Height();
  Bytes rgb(size_t(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    KORV_TRY((*reader)->ReadRow(&rgb[size_t(y) * width * 3], order));
  }
  return FromRgb(width, height, rgb);
}

TEST(TgaReader, EveryKindGivesItsPixels) {
  for (const TgaKind& c : EveryTgaKind()) {
    SCOPED_TRACE(c.what);
    // Levels uses only values that 5 bits keep exactly, so even the 15- and 16-bit forms can be
    // compared without a tolerance.
    const Picture picture = Levels(c.grey);
    Expected<Picture> read = Read(WriteTga(picture, c.form));
    ASSERT_TRUE(read) << read.GetError().text;
    EXPECT_EQ(*read, picture);
  }
}

TEST(TgaReader, BgrRowsAreTheFileOrder) {
  const Picture p{1, 1, {{1, 2, 3}}};
  // FromRgb does not reorder, so the BGR row 3, 2, 1 shows up as a picture whose first channel is
  // the blue 3.
  EXPECT_EQ(*Read(WriteTga(p, {2, 24}), {}, PixelOrder::kBgr), (Picture{1, 1, {{3, 2, 1}}}));
}

TEST(TgaReader, WhatCannotBeReadIsNamed) {
  const Picture picture = Levels(false);
  Bytes cutRuns = WriteTga(picture, {10, 24});
  // The four bytes are the last pixel and one byte of the pixel before it. Both belong to the
  // third stored row, hence row 2 in the message.
  cutRuns.resize(cutRuns.size() - 4);
  Bytes badIndex = WriteTga(picture, {1, 8});
  // The map holds 15 colours from index 7 on, so 21 is the last valid index. The file opens
  // without complaint and fails only when the row is converted.
  badIndex.back() = 200;
  Bytes cutMapped = WriteTga(picture, {1, 8});
  // Uncompressed data has a length known from the header, so one missing byte is already refused
  // by Open.
  cutMapped.resize(cutMapped.size() - 1);
  Bytes type32 = WriteTga(picture, {2, 24});
  type32[2] = 32;
  Bytes eightBitColour = WriteTga(picture, {2, 24});
  eightBitColour[16] = 8;
  Bytes mapDepth = WriteTga(picture, {1, 8});
  mapDepth[7] = 8;
  Bytes noMap = WriteTga(picture, {1, 8});
  // The map's bytes stay in the file; only the header now denies them.
  noMap[1] = 0;
  struct Case {
    Bytes file;
    std::string message;
    ErrorCode code;
  };
  const Case cases[] = {
      {cutRuns, "the run-length data ends in stored row 2 of 3", ErrorCode::kFormat},
      {badIndex, "colour index 200 is not in the colour map", ErrorCode::kFormat},
      {cutMapped, "File shorter than its header says", ErrorCode::kFormat},
      {type32, "TGA image type 32 is not read (types 1, 2, 3, 9, 10, 11 are)",
       ErrorCode::kUnsupported},
      {eightBitColour, "TGA of image type 2 with 8 bits a pixel is not read",
       ErrorCode::kUnsupported},
      {mapDepth, "TGA colour map of 8 bits an entry is not read", ErrorCode::kUnsupported},
      {noMap, "colour-mapped TGA without a colour map", ErrorCode::kFormat},
      {Bytes(10, 1), "shorter than a TGA header", ErrorCode::kFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Expected<Picture> read = Read(c.file);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.GetError().text, c.message);
    EXPECT_EQ(read.GetError().code, int(c.code));
  }
}

TEST(TgaReader, TheBudgetRefusesBeforeTheRowsAreIndexed) {
  // A run-length header claiming 65535 x 65535 in 18 bytes.
  Bytes claim(18, 0);
  // Were the budget checked after indexing, the missing pixel data would be reported first, as
  // kFormat. The claim is about 4.29 billion pixels against a limit of 2^28.
  claim[2] = 10;
  WriteLe16(&claim[12], 65535);
  WriteLe16(&claim[14], 65535);
  claim[16] = 24;
  Expected<Picture> refused = Read(claim);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.GetError().code, int(ErrorCode::kTooLarge));
  EXPECT_EQ(refused.GetError().text,
            "the picture is 65535 x 65535, more than the 268435456 pixels allowed");
}

// A picture of no columns has rows all the same: each one is read, of nothing.
TEST(TgaReader, RowsOfNoPixelsAreRead) {
  // The width stays 0, so no pixel data is due and the 18 header bytes are a whole file. No pixel
  // is written either, which is why a null row will do.
  Bytes header(18, 0);
  header[2] = 3;  // grey
  WriteLe16(&header[14], 3);
  header[16] = 8;
  auto reader = TgaReader::Open(MemorySource(header.data(), header.size()));
  ASSERT_TRUE(reader) << reader.GetError().text;
  for (uint32_t y = 0; y < 3; ++y) EXPECT_TRUE((*reader)->ReadRow(nullptr)) << y;
}

// Damaged files of every kind, read to the end or to their first failure:
// every answer is a picture or an error, never a read out of bounds.
TEST(HostileInput, DamagedFilesAreReadOrRefused) {
  // A fixed seed makes a failing round repeat.
  std::mt19937 random(12);
  std::vector<std::pair<Bytes, bool>> files;  // the file, and whether it is a TGA
  for (const TgaForm& form :
       {TgaForm{10, 24}, TgaForm{9, 8}, TgaForm{1, 16, true}, TgaForm{2, 15}}) {
    files.push_back({WriteTga(Levels(false), form), true});
  }
  files.push_back({ExpectedSixRn(RandomPicture(9, 4, 13), true), false});
  files.push_back({ExpectedSixRn(RandomPicture(9, 4, 14), false), false});
  for (int round = 0; round < 3000; ++round) {
    // This copies the pair, so damage from one round does not carry over into the next.
    auto [file, tga] = files[random() % files.size()];
    for (int k = 1 + random() % 4; k > 0; --k) {
      // Mostly the header and its first data, where the lengths live.
      const size_t at =
          random() % 2 ? random() % std::min<size_t>(file.size(), 40) : random() % file.size();
      file[at] = uint8_t(random());
    }
    // In about a quarter of the rounds the file is also cut, to anything from nothing to one byte
    // short.
    if (random() % 4 == 0) file.resize(random() % file.size());
    std::unique_ptr<RowReader> reader;
    if (tga) {
      auto opened = TgaReader::Open(MemorySource(file.data(), file.size()));
      if (opened) reader = std::move(*opened);
    } else {
      auto opened = SixRnReader::Open(MemorySource(file.data(), file.size()));
      if (opened) reader = std::move(*opened);
    }
    // A refusal by Open is a valid outcome. What is left is read through the common RowReader
    // interface, whichever format it is.
    if (reader == nullptr) continue;
    // The three extra bytes keep the buffer from being empty when damage has made the width 0.
    Bytes row(size_t(reader->Width()) * 3 + 3);
    for (uint32_t y = 0; y < reader->Height(); ++y) {
      if (!reader->ReadRow(row.data())) break;
    }
  }
}

}  // namespace
}  // namespace korv::codec::testing
