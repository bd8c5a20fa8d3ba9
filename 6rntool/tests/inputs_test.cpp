// encode reads the TGAs and PNGs of today's tools: each file, written here
// byte by byte or through libpng, gives the 6RN of its uncompressed 24-bit
// twin, the one kind imgconv's encoders read themselves.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <sys/stat.h>

#include <csetjmp>
#include <functional>

#include "6rntool/tests/tool.h"

namespace sixrntool::testing {
namespace {

// Checks the encode command by comparing whole output files, so no expected 6RN bytes are written
// down here. A test builds a picture, writes it once as a plain 24-bit TGA and once in the form
// under test, encodes both and expects equal results. Encoded and Twin do this for small pictures
// in both layouts and share the names out.6rn and twin.tga, which later calls overwrite. The
// refusal tests compare the message and then the folder's listing, which shows that no output was
// left behind.
class InputsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }
  std::string At(const std::string& name) const { return dir + "/" + name; }

  // The 6RN files (encoded, plain) of the file at `name`.
  std::pair<Bytes, Bytes> Encoded(const std::string& name) {
    // The checks here are EXPECT, not ASSERT, because ASSERT returns without a value and this
    // function has to return one.
    Outcome o = RunTool(dir, {"encode", name, "out.6rn"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // Read before the second run, which writes its plain output over the same name. After this
    // function out.6rn holds the plain form.
    Bytes encoded = ReadFile(At("out.6rn"));
    EXPECT_EQ(RunTool(dir, {"encode", name, "out.6rn", "--plain"}).status, 0);
    return {encoded, ReadFile(At("out.6rn"))};
  }
  std::pair<Bytes, Bytes> Twin(const Picture& p) {
    // The twin takes the same path as the file under test, so any difference between the results
    // comes from reading the input.
    WriteFile(At("twin.tga"), MakeTga(p, 24));
    return Encoded("twin.tga");
  }

  std::string dir;
};

TEST_F(InputsTest, EveryTgaTypeGivesTheSixRnOfItsUncompressedTwin) {
  for (const TgaKind& c : EveryTgaKind()) {
    SCOPED_TRACE(c.what);
    const Picture picture = Levels(c.grey);
    // The twin's bytes are kept in memory, as encoding in.tga below writes over out.6rn.
    const auto twin = Twin(picture);
    WriteFile(At("in.tga"), WriteTga(picture, c.form));
    EXPECT_EQ(Encoded("in.tga"), twin);
  }
}

TEST_F(InputsTest, TgasThatCannotBeReadAreNamedAndLeaveNothing) {
  const Picture picture = Levels(false);
  Bytes cutRuns = WriteTga(picture, {10, 24});
  // Four bytes off the end break the run-length data in the last of the three stored rows, which
  // is the row the message names.
  cutRuns.resize(cutRuns.size() - 4);
  Bytes badIndex = WriteTga(picture, {1, 8});
  // The last byte of this file is the last pixel's index, so only that pixel points outside the
  // colour map.
  badIndex.back() = 200;
  Bytes cutMapped = WriteTga(picture, {1, 8});
  cutMapped.resize(cutMapped.size() - 1);
  Bytes type32 = WriteTga(picture, {2, 24});
  // Byte 2 of a TGA header is the image type and byte 16, changed below, the bits a pixel. The
  // pixel data stays as it was, so the header alone causes the refusal.
  type32[2] = 32;
  Bytes eightBitColour = WriteTga(picture, {2, 24});
  eightBitColour[16] = 8;
  const std::pair<Bytes, std::string> cases[] = {
      {cutRuns, "the run-length data ends in stored row 2 of 3"},
      {badIndex, "colour index 200 is not in the colour map"},
      {cutMapped, "File shorter than its header says"},
      {type32, "TGA image type 32 is not read (types 1, 2, 3, 9, 10, 11 are)"},
      {eightBitColour, "TGA of image type 2 with 8 bits a pixel is not read"},
      {Bytes(10, 1), "too short to be a picture (10 bytes)"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(message);
    WriteFile(At("in.tga"), file);
    Outcome o = RunTool(dir, {"encode", "in.tga", "out.6rn"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "6rntool: in.tga: " + message + "\n");
    // Only the input may be left: neither out.6rn nor a partly written file under another name.
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"in.tga"});
  }
}

// A PNG written through libpng: `rowOf` gives each row's bytes.
void WritePngFile(const std::string& path, uint32_t width, uint32_t height, int colourType,
                  int bitDepth, const std::function<Bytes(uint32_t)>& rowOf,
                  const std::vector<png_color>& palette = {}, const Bytes& transparency = {},
                  bool interlaced = false) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // ASSERT leaves only this helper. The calling test goes on and fails again at its own checks.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<Bytes> rows;
  // All rows are made before setjmp, so an error jump from libpng skips no destructor of theirs.
  // They also have to outlive png_write_image, which reads them through the pointers.
  for (uint32_t y = 0; y < height; ++y) rows.push_back(rowOf(y));
  std::vector<png_bytep> pointers;
  for (Bytes& r : rows) pointers.push_back(r.data());
  // With no error handlers given, libpng reports a failure by jumping back here with a value other
  // than 0, which leads to the else branch.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_check_for_invalid_index(png, 0);  // broken palettes are written on purpose
    // Has to come before the other png_set calls, which may depend on the depth and colour type
    // set here.
    png_set_IHDR(png, info, width, height, bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!transparency.empty()) {
      // For a palette picture these are alpha values, one for each entry from the first on. The
      // last argument is the single transparent colour of the other types and is not needed.
      png_set_tRNS(png, info, transparency.data(), int(transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // Takes the whole picture at once and makes the seven Adam7 passes itself when interlacing is
    // on, so callers give plain rows either way.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
  } else {
    ADD_FAILURE() << "libpng failed";
  }
  png_destroy_write_struct(&png, &info);
  // Closing flushes the file, so the tool run that follows sees all of it. Both the good and the
  // failed path come through here.
  std::fclose(file);
}

TEST_F(InputsTest, EveryPngColourTypeGivesTheSixRnOfTheSamePixels) {
  const Picture colour = Levels(false);
  // Grey of 1, 2 and 4 bits widens by repeating its bits: 1 -> 255, 2 -> 170.
  Picture grey{5, 3, {}};
  for (uint32_t i = 0; i < 15; ++i) {
    // Only black and white are used because each depth can hold both exactly: the highest level,
    // 1, 3 or 15, widens to 255. One twin therefore serves all the grey cases.
    const uint8_t v = i % 2 ? 255 : 0;
    grey.pixels.push_back({v, v, v});
  }
  auto pixel = [](const Picture& p, uint32_t x, uint32_t y) { return p.pixels[y * p.width + x]; };
  auto rgbRow = [&](int channels, int bytesEach) {
    // The returned lambda outlives this call, so the two parameters are captured by value; the
    // references reach only locals of the test, which live until its end.
    return [&, channels, bytesEach](uint32_t y) {
      Bytes row;
      for (uint32_t x = 0; x < 5; ++x) {
        const Rgb c = pixel(colour, x, y);
        for (int k = 0; k < channels; ++k) {
          // Alpha runs 0, 60, 120, 180, 240 across a row, so blending it in would change the
          // pixels and break the match with the twin.
          const uint8_t v = k < 3 ? c[k] : uint8_t(x * 60);  // alpha is dropped
          row.insert(row.end(), size_t(bytesEach), v);       // 16 bits: v * 257
        }
      }
      return row;
    };
  };
  auto greyRow = [&](int bits, bool alpha) {
    return [&, bits, alpha](uint32_t y) {
      Bytes row;
      uint32_t acc = 0, filled = 0;
      for (uint32_t x = 0; x < 5; ++x) {
        // White becomes the highest level of the depth: 1, 3, 15, 255 or 65535. At 16 bits both
        // bytes of it are 255, so repeating the low byte below is exact.
        const uint32_t level = pixel(grey, x, y)[0] == 255 ? (1u << bits) - 1 : 0;
        if (bits >= 8) {
          row.insert(row.end(), size_t(bits / 8), uint8_t(level));
          if (alpha) row.insert(row.end(), size_t(bits / 8), 0x40);
          continue;
        }
        // Pixels are packed from the high bits down. At 2 bits the first row 0 3 0 3 0 gives 0x33
        // once eight bits are filled, then 0x00 for the fifth pixel.
        acc = acc << bits | level;
        filled += bits;
        if (filled == 8) {
          row.push_back(uint8_t(acc));
          acc = filled = 0;
        }
      }
      // Five pixels of 1, 2 or 4 bits do not end on a byte, so the rest is moved to the high end.
      // At 1 bit the row 0 1 0 1 0 is 0x0A with 5 bits filled, and shifting by 3 gives 0x50.
      if (filled > 0) row.push_back(uint8_t(acc << (8 - filled)));
      return row;
    };
  };
  std::vector<png_color> palette;
  for (const Rgb& c : Palette(colour)) palette.push_back({c[0], c[1], c[2]});
  auto paletteRow = [&](uint32_t y) {
    Bytes row;
    const std::vector<Rgb> entries = Palette(colour);
    for (uint32_t x = 0; x < 5; ++x) {
      // The index is the colour's position in the palette, which has to hold every colour of the
      // picture: a missing one would give an index just past the end.
      row.push_back(uint8_t(std::find(entries.begin(), entries.end(), pixel(colour, x, y)) -
                            entries.begin()));
    }
    return row;
  };
  // Both twins are made once, before the loop, and kept as bytes, since each case writes out.6rn
  // anew.
  const auto colourTwin = Twin(colour);
  const auto greyTwin = Twin(grey);
  struct Case {
    const char* what;
    int type, depth;
    std::function<Bytes(uint32_t)> row;
    bool isGrey;
    // Left out of most rows and so false; only the 16-bit RGBA case is written interlaced.
    bool interlaced = false;
  };
  const Case cases[] = {
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8, rgbRow(3, 1), false},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16, rgbRow(3, 2), false},
      {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8, rgbRow(4, 1), false},
      {"RGBA 16, interlaced", PNG_COLOR_TYPE_RGBA, 16, rgbRow(4, 2), false, true},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, paletteRow, false},
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, greyRow(1, false), true},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2, greyRow(2, false), true},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4, greyRow(4, false), true},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, greyRow(8, false), true},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, greyRow(16, false), true},
      {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, greyRow(8, true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The palette case also gets alpha 0 and 128 for its first two entries. It is still compared
    // with the opaque twin, so transparency has to be dropped there too.
    WritePngFile(At("in.png"), 5, 3, c.type, c.depth, c.row,
                 c.type == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>{},
                 c.type == PNG_COLOR_TYPE_PALETTE ? Bytes{0, 128} : Bytes{}, c.interlaced);
    EXPECT_EQ(Encoded("in.png"), c.isGrey ? greyTwin : colourTwin);
  }
}

// Palette pictures of fewer bits a pixel come in as their colours; an
// index beyond the palette is refused, as a TGA's is, and the older output
// stays.
TEST_F(InputsTest, PaletteIndexesBeyondThePaletteAreRefused) {
  const std::vector<png_color> four = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  const Picture expected{5, 1, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}, {255, 0, 0}}};
  // Two bits a pixel: 0 1 2 3 0.
  WritePngFile(
      At("in.png"), 5, 1, PNG_COLOR_TYPE_PALETTE, 2,
      [](uint32_t) {
        // 0x1B is 00 01 10 11, the first four indexes. The fifth pixel is the top two bits of the
        // second byte and the rest is padding.
        return Bytes{0x1B, 0x00};
      },
      four);
  const auto twin = Twin(expected);
  EXPECT_EQ(Encoded("in.png"), twin);
  // An interlaced picture is not complete until its last pass, so the index check is tried for
  // both ways of storing the rows.
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "row by row");
    // Four bits a pixel: 0 1 2 9 0.
    WritePngFile(
        At("in.png"), 5, 1, PNG_COLOR_TYPE_PALETTE, 4,
        [](uint32_t) {
          // Index 9 fits into four bits but not into a palette of four, whose last index is 3.
          return Bytes{0x01, 0x29, 0x00};
        },
        four, {}, interlaced);
    Outcome o = RunTool(dir, {"encode", "in.png", "out.6rn"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "6rntool: in.png: PNG: colour index 9 is not in the palette of 4 colours\n");
    // Encoded ran last with --plain on the good PNG, so the file already there equals the twin's
    // plain form. The refused run must not replace or remove it.
    EXPECT_EQ(ReadFile(At("out.6rn")), twin.second);
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.png", "out.6rn", "twin.tga"}));
  }
}

// A picture larger than 64 KB of extended memory reaches the encoders over
// many window fills, the rows read as the fills ask for them.
TEST_F(InputsTest, PicturesLargerThanTheStoreComeInOverManyFills) {
  const Picture picture = BandsAndNoise(150, 120, 5);
  // Given to the twin's run as well as to the runs under test, so the store is equally small for
  // both.
  const std::map<std::string, std::string> smallStore = {{"PC_XMS_KB", "64"}};
  WriteFile(At("twin.tga"), MakeTga(picture, 24));
  ASSERT_EQ(RunTool(dir, {"encode", "twin.tga", "twin.6rn"}, smallStore).status, 0);
  TgaForm runLength{10, 24};
  WriteFile(At("in.tga"), WriteTga(picture, runLength));
  WritePngFile(At("in.png"), 150, 120, PNG_COLOR_TYPE_RGB, 8, [&](uint32_t y) {
    Bytes row;
    for (uint32_t x = 0; x < 150; ++x) {
      const Rgb& c = picture.pixels[y * 150 + x];
      row.insert(row.end(), c.begin(), c.end());
    }
    return row;
  });
  for (const char* name : {"in.tga", "in.png"}) {
    SCOPED_TRACE(name);
    Outcome o = RunTool(dir, {"encode", name, "out.6rn"}, smallStore);
    // This has to stop the test: in the second turn the output of in.tga is still there and would
    // compare equal although in.png had failed.
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(At("out.6rn")), ReadFile(At("twin.6rn")));
  }
}

TEST_F(InputsTest, BrokenPngsAreNamedAndLeaveNothing) {
  auto row = [](uint32_t) { return Bytes(3 * 40, 7); };
  WritePngFile(At("good.png"), 40, 30, PNG_COLOR_TYPE_RGB, 8, row);
  Bytes cut = ReadFile(At("good.png"));
  // The header stays whole and the picture data breaks off, unlike the 40-byte cut below.
  cut.resize(cut.size() / 2);
  WriteFile(At("in.png"), cut);
  Outcome o = RunTool(dir, {"encode", "in.png", "out.6rn"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("6rntool: in.png: PNG: ", 0), 0u) << o.err;
  EXPECT_EQ(o.err, "6rntool: in.png: PNG: the file ends before its picture does\n");
  Bytes header = ReadFile(At("good.png"));
  // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so 7 bytes remain, too few for the
  // length and type that open the next chunk.
  header.resize(40);
  WriteFile(At("in.png"), header);
  o = RunTool(dir, {"encode", "in.png", "out.6rn"});
  EXPECT_EQ(o.status, 1);
  // Only the start of the message is fixed here, the tool, the file and the kind.
  EXPECT_EQ(o.err.rfind("6rntool: in.png: PNG: ", 0), 0u) << o.err;
  // An interlaced header promising 4000 x 4000 pixels in a file of a few
  // hundred bytes: refused before its memory is taken.
  WritePngFile(At("in.png"), 40, 30, PNG_COLOR_TYPE_RGB, 8, row, {}, {}, true);
  Bytes bomb = ReadFile(At("in.png"));
  auto putBe32 = [&](size_t at, uint32_t v) {
    // PNG numbers have the high byte first: 4000 is stored as 00 00 0F A0.
    for (int k = 0; k < 4; ++k) bomb[at + k] = uint8_t(v >> (24 - 8 * k));
  };
  putBe32(16, 4000);  // IHDR: width, height, then its CRC
  putBe32(20, 4000);
  // The CRC covers the chunk's type and its 13 data bytes, 17 bytes from offset 12. It is renewed
  // so that the size is what gets the file refused, not a wrong checksum.
  putBe32(29, uint32_t(crc32(0, &bomb[12], 17)));
  WriteFile(At("in.png"), bomb);
  o = RunTool(dir, {"encode", "in.png", "out.6rn"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "6rntool: in.png: PNG: the file is too short for the picture its header promises\n");
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"good.png", "in.png"}));
}

// A picture of a million pixels or more is decoded on a thread of its own,
// ahead of the encoders: the same 6RN, and a file that breaks off half way
// fails at the row where it does, with libpng's words.
TEST_F(InputsTest, ALargePngDecodedAheadGivesTheSameSixRnAndFailsWhereItBreaks) {
  // 1,100,000 pixels, just over the million from which the separate thread is used.
  constexpr uint32_t kWidth = 1100, kHeight = 1000;
  const Picture picture = BandsAndNoise(kWidth, kHeight, 11);
  WriteFile(At("twin.tga"), MakeTga(picture, 24));
  ASSERT_EQ(RunTool(dir, {"encode", "twin.tga", "twin.6rn"}).status, 0);
  WritePngFile(At("in.png"), kWidth, kHeight, PNG_COLOR_TYPE_RGB, 8, [&](uint32_t y) {
    Bytes row;
    for (uint32_t x = 0; x < kWidth; ++x) {
      const Rgb& c = picture.pixels[size_t(y) * kWidth + x];
      row.insert(row.end(), c.begin(), c.end());
    }
    return row;
  });
  Outcome o = RunTool(dir, {"encode", "in.png", "out.6rn"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(At("out.6rn")), ReadFile(At("twin.6rn")));
  Bytes cut = ReadFile(At("in.png"));
  // Three fifths keeps the header and many rows, so the failure comes after encoding has begun and
  // there is unfinished output to clean up.
  cut.resize(cut.size() * 3 / 5);
  WriteFile(At("cut.png"), cut);
  // A separate output name keeps the good out.6rn apart, so the listing below can show that
  // cut.6rn was not left.
  o = RunTool(dir, {"encode", "cut.png", "cut.6rn"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("6rntool: cut.png: PNG: ", 0), 0u) << o.err;
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"cut.png", "in.png", "out.6rn", "twin.6rn",
                                                        "twin.tga"}));
}

// A TGA run needs nothing but the tool; a PNG run needs its module, and
// without it says so and leaves nothing.
TEST_F(InputsTest, WithoutItsPngAndJpegModuleTheToolStillConvertsTgasAndNamesWhatIsMissing) {
#ifdef KORV_PNG_JPEG_LINKED_IN
  GTEST_SKIP() << "a sanitized 6rntool has the module's code linked in";
#endif
  // The folder holds a copy of the tool and nothing else, so no module lies beside it.
  const std::string alone = At("alone");
  ASSERT_EQ(mkdir(alone.c_str(), 0755), 0);
  WriteFile(alone + "/6rntool", ReadFile(std::string(KORV_BIN) + "/6rntool"));
  // The copy is written as plain data and needs its execute permission before it can be run.
  ASSERT_EQ(chmod((alone + "/6rntool").c_str(), 0755), 0);
  const Picture p = BandsAndNoise(40, 30, 5);
  WriteFile(At("in.tga"), MakeTga(p, 24));
  WritePngFile(At("in.png"), 40, 30, PNG_COLOR_TYPE_RGB, 8, [](uint32_t) { return Bytes(120, 9); });
  Outcome o = RunTool(dir, {"encode", "in.tga", "tga.6rn"}, {}, alone + "/6rntool");
  EXPECT_EQ(o.status, 0) << o.err;
  // Twin runs the usual tool, not the copy, and leaves out.6rn and twin.tga in the folder. Its
  // first result is compared because the copy ran without --plain.
  EXPECT_EQ(ReadFile(At("tga.6rn")), Twin(p).first);
  // Tries both directions, reading a PNG and writing one. The second run takes the tga.6rn made
  // above, so its input is good and only the module is lacking.
  for (const std::vector<std::string>& run :
       {std::vector<std::string>{"encode", "in.png", "png.6rn"}, {"png", "tga.6rn", "out.png"}}) {
    o = RunTool(dir, run, {}, alone + "/6rntool");
    EXPECT_EQ(o.status, 1) << run[0];
    // The message has to name the folder of the copy, which shows that the module is looked for
    // beside the running tool.
    EXPECT_NE(o.err.find(": the PNG and JPEG module " + alone + "/"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("6rntool-png-jpeg.so cannot be loaded: "), std::string::npos) << o.err;
  }
  // out.6rn comes from Twin above; neither png.6rn nor out.png may appear.
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"alone", "in.png", "in.tga", "out.6rn",
                                                        "tga.6rn", "twin.tga"}));
}

}  // namespace
}  // namespace sixrntool::testing
