// Both converters, end to end through the image store: files in, files
// out, compared byte for byte with pictures built from first principles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "codec/six_rn.h"
#include "imgconv/conv/converters.h"
#include "imgconv/tests/test_images.h"
#include "pc/dos/dos.h"

namespace imgconv::testing {
namespace {

// What the callback in Run returns once a converter has come back; any other code means the
// program was ended inside the converter.
constexpr int kNotEnded = -1000;

// Sets the depth alone and leaves the other options at their defaults.
TgaOptions Depth(int depth) {
  TgaOptions o;
  o.depth = depth;
  return o;
}

// A FIFO in place of an output file, read without waiting: Drain takes
// what has arrived and returns the bytes taken so far.
class DrainedFifo {
 public:
  explicit DrainedFifo(std::string path) : path_(std::move(path)) {
    // mkfifo fails on a path that already exists, so an output left by an earlier conversion has
    // to go first.
    std::filesystem::remove(path_);
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    // Opening for reading with O_NONBLOCK succeeds before there is a writer. With the reader in
    // place, the converter's own open for writing doesn't block either.
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader_, 0);
    // The converter writes and the test drains on the same thread, so a write that found the pipe
    // full would wait for ever.
    fcntl(reader_, F_SETPIPE_SZ, 1 << 20);  // room for any piece between two polls
  }
  ~DrainedFifo() {
    close(reader_);
    std::filesystem::remove(path_);
  }
  // A copy would close the same descriptor a second time and remove the path while the other
  // object still used it.
  DrainedFifo(const DrainedFifo&) = delete;
  DrainedFifo& operator=(const DrainedFifo&) = delete;

  uintmax_t Drain() {
    char bytes[65536];
    // The loop ends on 0, when no writer has the FIFO open, and on -1, when a writer has it open
    // but nothing is waiting.
    for (ssize_t n; (n = read(reader_, bytes, sizeof bytes)) > 0;) taken_ += uintmax_t(n);
    return taken_;
  }

 private:
  std::string path_;
  int reader_ = -1;
  uintmax_t taken_ = 0;
};

class ConversionTest : public ::testing::Test {
 protected:
  // Each test gets a directory of its own and starts with 4096 KB of extended memory; tests about
  // small memory call UseXms again.
  void SetUp() override {
    dir = TempDir();
    UseXms("4096");
  }
  void TearDown() override {
    // The environment belongs to the whole test process, so the setting is taken out again before
    // the next test.
    unsetenv("PC_XMS_KB");
    std::filesystem::remove_all(dir);
  }

  // Runs a converter; fails the test if it failed or ended the program.
  void Run(const std::function<korv::Status()>& convert) {
    // A converter can go wrong in two ways, told apart here: a failed Status is reported inside
    // the callback, and an ended program shows in the code that RunProgram returns.
    int code = pc::dos::RunProgram([&] {
      const korv::Status converted = convert();
      EXPECT_TRUE(converted) << converted.GetError().text;
      return kNotEnded;
    });
    // ASSERT_EQ leaves only this function; ToSixRn and ToTga still go on to read the output file.
    ASSERT_EQ(code, kNotEnded) << "the conversion ended the program";
  }
  std::vector<uint8_t> ToSixRn(const std::vector<uint8_t>& tga, bool encoded) {
    WriteFile(dir + "/in.tga", tga);
    // With the old output removed, a file found afterwards can only come from this conversion. The
    // refusal tests depend on that when they check that nothing was written.
    std::filesystem::remove(dir + "/out.6rn");
    Run([&] {
      if (encoded) return ConvertTgaToEncoded6rn(Path("/in.tga"), Path("/out.6rn"), ui);
      return ConvertTgaToPlain6rn(Path("/in.tga"), Path("/out.6rn"), ui);
    });
    return ReadFile(dir + "/out.6rn");
  }
  std::vector<uint8_t> ToTga(const std::vector<uint8_t>& sixRn, bool bits32) {
    WriteFile(dir + "/in.6rn", sixRn);
    std::filesystem::remove(dir + "/out.tga");
    Run([&] { return Convert6rnToTga(Path("/in.6rn"), Path("/out.tga"), bits32, ui); });
    return ReadFile(dir + "/out.tga");
  }

  LongPath Path(const char* name) { return LongPath(std::string_view(dir + name)); }

  std::string dir;
  RecordingUi ui;
};

TEST_F(ConversionTest, TgaBecomesThe6rnOfItsRowsLastFirst) {
  struct Case {
    const char* what;
    Picture picture;
  };
  const Case cases[] = {
      {"one colour", OneColour(37, 5, {9, 8, 7})},
      {"all different", AllDifferent(41, 7)},
      {"bands and noise", BandsAndNoise(64, 30, 1)},
      {"one pixel", OneColour(1, 1, {1, 2, 3})},
  };
  for (const Case& c : cases) {
    for (bool encoded : {false, true}) {
      // One expected file serves all three inputs: neither the depth nor an image ID, which pushes
      // the pixels further into the TGA, may change the 6RN.
      auto expected = Expected6rn(c.picture, encoded);
      EXPECT_EQ(ToSixRn(MakeTga(c.picture, Depth(24)), encoded), expected)
          << c.what << (encoded ? " encoded" : " plain") << " from 24 bits";
      EXPECT_EQ(ToSixRn(MakeTga(c.picture, Depth(32)), encoded), expected)
          << c.what << (encoded ? " encoded" : " plain") << " from 32 bits";
      EXPECT_EQ(ToSixRn(MakeTga(c.picture, {24, "an image ID"}), encoded), expected)
          << c.what << " with an image ID";
    }
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ConversionTest, OneColourEncodesToOneRecordALine) {
  auto sixRn = ToSixRn(MakeTga(OneColour(300, 4, {5, 5, 5})), true);
  ASSERT_EQ(sixRn.size(), 1024u + 6 * 4);
  // A record is 6 bytes with its count in the last two, low byte first. A count of 300 needs both
  // bytes, and 4 lines make 24 bytes after the 1024-byte header.
  for (int line = 0; line < 4; ++line) EXPECT_EQ(korv::ReadLe16(&sixRn[1024 + 6 * line + 4]), 300);
}

// Whatever order the TGA stores its rows and pixels in, the 6RN is the
// picture upright; with 64 KB of extended memory the rows pass through
// many windows.
TEST_F(ConversionTest, EveryTgaOriginComesOutUpright) {
  // At 32 bits it is 116788 bytes, so at either depth the picture is larger than one 60180-byte
  // window.
  const Picture p = BandsAndNoise(301, 97, 3);  // 87591 bytes at 24 bits
  for (const char* kb : {"4096", "64"}) {
    UseXms(kb);
    for (int depth : {24, 32}) {
      // Top row first, right to left, and both together; the plain order, with neither flag, is
      // what the round-trip test covers.
      for (auto [topLeft, rightToLeft] : {std::pair{true, false}, {false, true}, {true, true}}) {
        TgaOptions o;
        o.depth = depth;
        o.imageId = "id";
        o.topLeft = topLeft;
        o.rightToLeft = rightToLeft;
        for (bool encoded : {false, true}) {
          EXPECT_EQ(ToSixRn(MakeTga(p, o), encoded), Expected6rn(p, encoded))
              << kb << " KB, " << depth << " bits, top first " << topLeft << ", right to left "
              << rightToLeft << (encoded ? ", encoded" : ", plain");
        }
      }
    }
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ConversionTest, StatusLineNamesTheFilesAndCountsLines) {
  ToSixRn(MakeTga(OneColour(3, 45, {1, 1, 1})), true);
  const std::string in = dir + "/in.tga", out = dir + "/out.6rn";
  // The first entry is the whole line at column 2 with the strip cleared; the later ones put a
  // count in its gap at column 7. The count appears every 20 lines, so 45 lines give 0, 20 and 40,
  // and 45 itself is not shown.
  std::vector<std::string> expected = {
      "2|clear|Line       " + in + " \x1A " + out + " Xres = 3 Yres = 45", "7|0", "7|20", "7|40"};
  EXPECT_EQ(ui.statuses, expected);
}

TEST_F(ConversionTest, PlainAndEncoded6rnGiveTheSameTga) {
  Picture p = BandsAndNoise(50, 40, 2);
  auto plain = ToSixRn(MakeTga(p), false);
  auto encoded = ToSixRn(MakeTga(p), true);
  for (bool bits32 : {false, true}) {
    auto fromPlain = ToTga(plain, bits32);
    EXPECT_EQ(ToTga(encoded, bits32), fromPlain) << bits32;
    // An 18-byte header and no more than the pixels: 6018 bytes at 24 bits and 8018 at 32.
    ASSERT_EQ(fromPlain.size(), 18u + 50 * 40 * (bits32 ? 4 : 3));
    EXPECT_EQ(fromPlain[16], bits32 ? 32 : 24);
    // The low bits of byte 17 give the number of alpha bits per pixel, so it has to change
    // together with the depth in byte 16.
    EXPECT_EQ(fromPlain[17], bits32 ? 8 : 0);
  }
}

TEST_F(ConversionTest, RoundTripReproducesABottomLeftTga) {
  for (int depth : {24, 32}) {
    Picture p = BandsAndNoise(33, 21, 3);
    // The decoder writes rows in this order with alpha 255 and no image ID, so only such a TGA can
    // come back byte for byte.
    auto tga = MakeTga(p, {depth, "", false, 255});
    for (bool encoded : {false, true}) {
      EXPECT_EQ(ToTga(ToSixRn(tga, encoded), depth == 32), tga) << depth << " " << encoded;
    }
  }
  // Any other alpha comes back as 255.
  auto back = ToTga(ToSixRn(MakeTga(OneColour(2, 2, {1, 2, 3}), {32, "", false, 7}), true), true);
  EXPECT_EQ(back, MakeTga(OneColour(2, 2, {1, 2, 3}), {32, "", false, 255}));
}

// 64 KB of extended memory: a capacity of 60180 bytes, so these pictures
// pass through many windows, with rows and encoded lines cut at their
// edges; the result must not depend on it.
TEST_F(ConversionTest, LittleMemoryGivesTheSameBytesAsPlenty) {
  // As a plain 6RN this is 333 x 211 x 4 = 281052 bytes, which takes at least five windows of
  // 60180 bytes.
  Picture p = BandsAndNoise(333, 211, 4);
  for (int depth : {24, 32}) {
    auto tga = MakeTga(p, {depth, "id"});
    UseXms("8192");
    auto plentyPlain = ToSixRn(tga, false);
    auto plentyEncoded = ToSixRn(tga, true);
    auto plentyBack = ToTga(plentyEncoded, depth == 32);
    auto plentyBackPlain = ToTga(plentyPlain, depth == 32);
    UseXms("64");
    EXPECT_EQ(ToSixRn(tga, false), plentyPlain) << depth;
    EXPECT_EQ(ToSixRn(tga, true), plentyEncoded) << depth;
    EXPECT_EQ(ToTga(plentyEncoded, depth == 32), plentyBack) << depth;
    EXPECT_EQ(ToTga(plentyPlain, depth == 32), plentyBackPlain) << depth;
    // Compared with the independently built file as well, since the two memory sizes could agree
    // on the same wrong bytes.
    EXPECT_EQ(plentyPlain, Expected6rn(p, false));
  }
  EXPECT_TRUE(ui.boxes.empty());
}

// The output is a FIFO, drained at every poll: a device or a pipe is given
// each piece as it comes.
TEST_F(ConversionTest, OutputGoesOutIn60000BytePiecesAfterTheHeader) {
  // No run of equal pixels can be joined, so encoding takes one 6-byte record for each of the
  // 60000 pixels and comes out larger than the plain file.
  Picture p = AllDifferent(200, 300);  // 240000 bytes plain, 360000 encoded
  WriteFile(dir + "/in.tga", MakeTga(p));
  for (bool encoded : {false, true}) {
    std::set<uintmax_t> sizes;
    DrainedFifo out(dir + "/out.6rn");
    // The callback refers to this pass's FIFO and set, which end with the pass, so it is cleared
    // after the loop before another conversion polls.
    ui.onPoll = [&] { sizes.insert(out.Drain()); };
    Run([&] {
      if (encoded) return ConvertTgaToEncoded6rn(Path("/in.tga"), Path("/out.6rn"), ui);
      return ConvertTgaToPlain6rn(Path("/in.tga"), Path("/out.6rn"), ui);
    });
    const uintmax_t total = out.Drain();
    // The header must already be out at the first poll: a size of 0 would wrap round in the
    // unsigned subtraction and leave a remainder.
    for (uintmax_t size : sizes) EXPECT_EQ((size - 1024) % 60000, 0u) << size;
    // The smaller output, the plain one, has 240000 bytes of pixels, which is four pieces.
    EXPECT_GT(sizes.size(), 3u);
    EXPECT_EQ(total, 1024u + 200 * 300 * (encoded ? 6 : 4));
  }
  // Back to TGA: pieces of 60000 bytes plus one pixel, then the rest.
  ui.onPoll = nullptr;
  WriteFile(dir + "/in.6rn", ToSixRn(MakeTga(p), false));
  std::set<uintmax_t> sizes;
  DrainedFifo out(dir + "/out.tga");
  ui.onPoll = [&] { sizes.insert(out.Drain()); };
  Run([&] { return Convert6rnToTga(Path("/in.6rn"), Path("/out.tga"), false, ui); });
  // 60003 bytes are 20001 whole pixels. The 180000 bytes of pixels go out as two such pieces and a
  // rest of 59994, so polls can see 18, 60021 and 120024 bytes.
  for (uintmax_t size : sizes) EXPECT_EQ((size - 18) % 60003, 0u) << size;
  EXPECT_GT(sizes.size(), 2u);
  EXPECT_EQ(out.Drain(), 18u + 200 * 300 * 3);
}

// A file on a disk gets the pieces gathered into writes of a megabyte,
// each starting at a megabyte boundary, and the same bytes in the end.
TEST_F(ConversionTest, AFileIsWrittenAMegabyteAtATime) {
  Picture p = AllDifferent(1000, 800);  // 3.2 MB plain, 2.4 MB as 24-bit TGA
  std::set<uintmax_t> sizes;
  ui.onPoll = [&] {
    for (const char* name : {"/out.6rn", "/out.tga"}) {
      // file_size throws for a missing file, and only one of the two outputs exists during a
      // conversion.
      if (Exists(dir + name)) sizes.insert(std::filesystem::file_size(dir + name));
    }
  };
  const auto sixRn = ToSixRn(MakeTga(p), false);
  // Size 0 is seen because even the header is held back until a megabyte has gathered. The file
  // ends at 3201024 bytes; the part beyond 3 MB is written after the last poll, so that size is
  // not in the set.
  EXPECT_EQ(sizes, (std::set<uintmax_t>{0, 1 << 20, 2 << 20, 3 << 20}));
  EXPECT_EQ(sixRn, Expected6rn(p, false));
  // Left in place, the finished 6RN would add its own size to the set at each poll of the next
  // conversion.
  std::filesystem::remove(dir + "/out.6rn");
  sizes.clear();
  EXPECT_EQ(ToTga(sixRn, false), MakeTga(p));
  EXPECT_EQ(sizes, (std::set<uintmax_t>{0, 1 << 20, 2 << 20}));
}

struct Refusal {
  const char* what;
  std::vector<uint8_t> file;
  std::string line1;
};

TEST_F(ConversionTest, TgaRefusalsShowTheErrorBoxAndWriteNothing) {
  // Takes the file by value, so the good one stays unchanged for the next case, and calls can be
  // nested to clear both bytes of a width or height.
  auto withByte = [](std::vector<uint8_t> f, size_t at, uint8_t v) {
    f[at] = v;
    return f;
  };
  const auto good = MakeTga(OneColour(4, 3, {1, 2, 3}));
  const std::string onlyTrueColour = "Only 24 or 32 bit images with no color maps allowed ";
  auto shortFile = good;
  // One byte short is enough: the size is checked against the header before any output is made.
  shortFile.pop_back();
  const Refusal cases[] = {
      {"colour-mapped", withByte(good, 1, 1), onlyTrueColour},
      {"run-length", withByte(good, 2, 10), onlyTrueColour},
      {"16 bits", withByte(good, 16, 16), onlyTrueColour},
      {"shorter than a header", {0, 0, 2}, onlyTrueColour},
      {"width 0", withByte(withByte(good, 12, 0), 13, 0), "Image has a width or height of 0 "},
      {"height 0", withByte(withByte(good, 14, 0), 15, 0), "Image has a width or height of 0 "},
      {"pixels missing", shortFile, "File shorter than its header says "},
      {"row beyond the row buffer", MakeTga(OneColour(21333, 1, {1, 1, 1})),
       "Image wider than 21332 pixels not allowed "},
  };
  for (const Refusal& c : cases) {
    ui.boxes.clear();
    auto out = ToSixRn(c.file, true);
    // The output must not even be created, so a refusal can't leave an empty file behind.
    EXPECT_FALSE(Exists(dir + "/out.6rn")) << c.what;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
    EXPECT_EQ(ui.boxes[0].kind, ConversionUi::Box::kRefusal);
    EXPECT_EQ(ui.boxes[0].title, "ERROR");
    EXPECT_EQ(ui.boxes[0].line1, c.line1) << c.what;
    EXPECT_EQ(ui.boxes[0].line2, " - can't convert");
  }
  // With 64 KB a row must also leave room in the 60180-byte window.
  UseXms("64");
  ui.boxes.clear();
  // 15044 pixels of 4 bytes are 60176 and fit into 60180; the 15046 used here need 60184. The same
  // width passes the 21332 limit, so the refusal comes from the memory alone.
  ToSixRn(MakeTga(OneColour(15046, 1, {1, 1, 1}), Depth(32)), false);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].line1, "Image wider than 15044 pixels not allowed ");
  EXPECT_FALSE(Exists(dir + "/out.6rn"));
}

// Nothing checks the records against the width and height, which lets the tests build files that
// contradict their own header. MakeHeader takes the height first, the other way round from this
// function.
std::vector<uint8_t> SixRn(uint16_t width, uint16_t height, uint8_t layout,
                           const std::vector<korv::six_rn::Record>& records) {
  auto h = korv::six_rn::MakeHeader(height, width, layout);
  std::vector<uint8_t> f(h.begin(), h.end());
  for (const auto& r : records) {
    f.resize(f.size() + 6);
    korv::six_rn::WriteRecord(&f[f.size() - 6], r);
  }
  return f;
}

TEST_F(ConversionTest, SixRnRefusalsShowABoxAndWriteNothing) {
  auto plainShort = SixRn(2, 2, korv::six_rn::kPlain, {});
  // A 2 x 2 plain picture needs 16 bytes of pixels, so this is one byte short.
  plainShort.resize(1024 + 15);
  auto partRecord = SixRn(2, 1, korv::six_rn::kEncoded, {{1, 2, 3, 255, 2}});
  // The record before it fills the line of 2 completely; the extra byte alone makes the file
  // wrong.
  partRecord.push_back(0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    ConversionUi::Box kind;
    std::string line1;
  };
  // The layout is judged before the size: with layout 0 and width 0 the box names the layout. A
  // file too short for its header counts as an input error, not as a refusal.
  const Case cases[] = {
      {"width 0", SixRn(0, 3, korv::six_rn::kEncoded, {}), ConversionUi::Box::kRefusal,
       "Image has a width or height of 0 "},
      {"height 0", SixRn(3, 0, korv::six_rn::kPlain, {}), ConversionUi::Box::kRefusal,
       "Image has a width or height of 0 "},
      {"plain data shorter than W x H", plainShort, ConversionUi::Box::kInputError,
       "ERROR IN INPUT FILE."},
      {"encoded data with a part record", partRecord, ConversionUi::Box::kInputError,
       "ERROR IN INPUT FILE."},
      {"no header", std::vector<uint8_t>(100, 0), ConversionUi::Box::kInputError,
       "ERROR IN INPUT FILE."},
      {"layout 5", SixRn(5, 5, 5, {{1, 2, 3, 255, 5}}), ConversionUi::Box::kRefusal,
       "6RN layout 5 not allowed (only 2 or 11) "},
      {"layout 0, width 0", SixRn(0, 5, 0, {}), ConversionUi::Box::kRefusal,
       "6RN layout 0 not allowed (only 2 or 11) "},
      {"layout 255", SixRn(3, 1, 255, {{1, 2, 3, 255, 3}}), ConversionUi::Box::kRefusal,
       "6RN layout 255 not allowed (only 2 or 11) "},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    ToTga(c.file, true);
    EXPECT_FALSE(Exists(dir + "/out.tga")) << c.what;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
    EXPECT_EQ(ui.boxes[0].kind, c.kind) << c.what;
    EXPECT_EQ(ui.boxes[0].line1, c.line1) << c.what;
    // Only refusals have the title and second line checked here; the empty ones of an input error
    // are checked with the bad encoded lines.
    if (c.kind == ConversionUi::Box::kRefusal) {
      EXPECT_EQ(ui.boxes[0].title, "ERROR") << c.what;
      EXPECT_EQ(ui.boxes[0].line2, " - can't convert") << c.what;
    }
  }
}

// Lines whose 4 x W is beyond 16 bits convert like any other.
TEST_F(ConversionTest, LinesWiderThan16383PixelsConvert) {
  // 4 x 16384 is 65536, which is 0 in 16 bits, and 65535 is the largest width the header can hold.
  for (uint16_t width : {uint16_t(16384), uint16_t(65535)}) {
    // The last pixel has a colour of its own, so a line that is cut short or shifted can't match.
    auto encoded = SixRn(width, 1, korv::six_rn::kEncoded,
                         {{1, 2, 3, 255, uint16_t(width - 1)}, {4, 5, 6, 255, 1}});
    auto plain = SixRn(width, 1, korv::six_rn::kPlain, {});
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t pixel[4] = {uint8_t(x + 1 < width ? 1 : 4), uint8_t(x + 1 < width ? 2 : 5),
                                uint8_t(x + 1 < width ? 3 : 6), 255};
      plain.insert(plain.end(), pixel, pixel + 4);
    }
    std::vector<uint8_t> expected(18 + 3 * size_t(width));
    for (uint32_t x = 0; x < width; ++x) {
      // TGA stores blue, green, red, so the bytes 1, 2, 3 of a 6RN pixel come out as 3, 2, 1.
      expected[18 + 3 * x] = x + 1 < width ? 3 : 6;
      expected[18 + 3 * x + 1] = x + 1 < width ? 2 : 5;
      expected[18 + 3 * x + 2] = x + 1 < width ? 1 : 4;
    }
    for (const auto& file : {encoded, plain}) {
      auto tga = ToTga(file, false);
      EXPECT_TRUE(ui.boxes.empty()) << width;
      ASSERT_EQ(tga.size(), expected.size()) << width;
      // The expected header was left as zeros, so the comparison starts at the pixels and the
      // width is checked separately.
      EXPECT_TRUE(std::equal(tga.begin() + 18, tga.end(), expected.begin() + 18)) << width;
      EXPECT_EQ(korv::ReadLe16(&tga[12]), width);
    }
  }
}

TEST_F(ConversionTest, BadEncodedLinesReportAnInputErrorAndKeepTheLinesDone) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    size_t tgaSize;  // the lines done before the bad one are kept
  };
  // The decoder starts from the end of the file, so the last line's records are read first. An
  // overshoot there leaves only the 18-byte header, while a short first line is met last, after
  // the other line has been written.
  const Case cases[] = {
      {"last line overshoots", SixRn(4, 2, 11, {{1, 1, 1, 255, 4}, {2, 2, 2, 255, 5}}), 18},
      {"first line falls short", SixRn(4, 2, 11, {{1, 1, 1, 255, 3}, {2, 2, 2, 255, 4}}),
       18 + 4 * 3},
      {"fewer lines than H", SixRn(4, 3, 11, {{1, 1, 1, 255, 4}, {2, 2, 2, 255, 4}}),
       18 + 2 * 4 * 3},
      // 5 + 65535 + 6 would make 10 in 16 bits.
      {"counts wrapping 16 bits",
       SixRn(10, 1, 11, {{1, 1, 1, 255, 6}, {2, 2, 2, 255, 65535}, {3, 3, 3, 255, 5}}), 18},
      {"no records at all", SixRn(4, 1, 11, {}), 18},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    auto tga = ToTga(c.file, false);
    // The output is kept with what was done, unlike a refusal, which makes no file at all.
    EXPECT_EQ(tga.size(), c.tgaSize) << c.what;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
    EXPECT_EQ(ui.boxes[0].kind, ConversionUi::Box::kInputError);
    EXPECT_EQ(ui.boxes[0].title, "");
    EXPECT_EQ(ui.boxes[0].line1, "ERROR IN INPUT FILE.");
    EXPECT_EQ(ui.boxes[0].line2, "");
  }
}

TEST_F(ConversionTest, ShortEncodedFirstLineAcrossWindowsEndsInsteadOfRestarting) {
  // Far more than one window of good lines, then a first line that falls
  // short: the scan must not start over for ever.
  UseXms("64");
  // This record is the first line and is one pixel short. The decoder works backwards and reaches
  // it only after the 200000 records added below, 1.2 MB or about twenty windows.
  std::vector<korv::six_rn::Record> records = {{9, 9, 9, 255, 9}};  // W = 10
  for (int i = 0; i < 20000; ++i) {
    for (uint16_t n = 0; n < 10; ++n) records.push_back({uint8_t(n), 0, 0, 255, 1});
  }
  auto tga = ToTga(SixRn(10, 20001, 11, records), false);
  // All 20000 good lines are kept; only the short one is missing.
  EXPECT_EQ(tga.size(), 18u + 20000 * 10 * 3);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].line1, "ERROR IN INPUT FILE.");
}

TEST_F(ConversionTest, EnterStopsAndDeletesOtherKeysAreSwallowed) {
  Picture p = BandsAndNoise(40, 60, 5);
  auto tga = MakeTga(p);
  auto sixRn = Expected6rn(p, true);
  ui.pollsBeforeKeys = 10;
  // None of these is Enter, so the conversion must finish with the same bytes as if no key had
  // come.
  ui.keys = {'x', 0, 'z'};
  EXPECT_EQ(ToSixRn(tga, true), sixRn);
  EXPECT_EQ(ToTga(sixRn, true), ToTga(Expected6rn(p, false), true));
  EXPECT_TRUE(ui.deleted.empty());

  for (bool toSixRn : {true, false}) {
    ui.polls = 0;
    // The 'a' is read and dropped first, so Enter has to work as a later key too.
    ui.keys = {'a', 13};
    if (toSixRn) {
      ToSixRn(tga, false);
    } else {
      ToTga(sixRn, false);
    }
    const std::string out = dir + (toSixRn ? "/out.6rn" : "/out.tga");
    EXPECT_FALSE(Exists(out));
    // The output is deleted through the user interface, once and by its full path.
    ASSERT_EQ(ui.deleted.size(), 1u);
    EXPECT_EQ(ui.deleted[0], out);
    ui.deleted.clear();
  }
}

TEST_F(ConversionTest, QEndsAnEncodedDecodeAfterTheLineInProgress) {
  Picture p = OneColour(7, 50, {3, 4, 5});
  // One colour gives one record a line. Five polls find nothing and the sixth reads the q, so six
  // lines of 7 pixels are written.
  ui.pollsBeforeKeys = 5;  // one poll a record: q comes during line 6
  ui.keys = {'q'};
  auto tga = ToTga(Expected6rn(p, true), true);
  EXPECT_EQ(tga.size(), 18u + 6 * 7 * 4);
  EXPECT_EQ(korv::ReadLe16(&tga[14]), 50);  // the header still gives H
  EXPECT_TRUE(ui.deleted.empty());
  // The plain decode swallows it, and the q the decode above read does not
  // count for the next one.
  ui.polls = 0;
  ui.keys = {'q'};
  EXPECT_EQ(ToTga(Expected6rn(p, false), true).size(), 18u + 50 * 7 * 4);
  // No key is waiting this time, so a shortened result would mean that a q from an earlier run had
  // been remembered.
  EXPECT_EQ(ToTga(Expected6rn(p, true), true).size(), 18u + 50 * 7 * 4);
}

TEST_F(ConversionTest, OnlyTheLastKeyReadDecidesWhetherQEndsTheDecode) {
  const Picture p = AllDifferent(7, 50);  // seven records a line
  const struct {
    std::deque<uint8_t> keys;
    size_t lines;
  } cases[] = {{{'q', 'x'}, 50}, {{'x', 'q'}, 1}};
  for (const auto& c : cases) {
    ui.polls = 0;
    ui.pollsBeforeKeys = 2;  // both keys during line 0
    ui.keys = c.keys;
    EXPECT_EQ(ToTga(Expected6rn(p, true), true).size(), 18u + c.lines * 7 * 4) << c.keys[1];
  }
}

// A user that knows when its next key comes: the polls before it are made
// at once, as a batch, and counted the same.
class ForeseeingUi : public RecordingUi {
 public:
  // How many of the next polls are certain to find no key. It drops to 0 once a key is due, which
  // sends the converter back to real polls.
  uint32_t QuietPolls() override {
    if (keys.empty()) return UINT32_MAX;
    return polls < pollsBeforeKeys ? uint32_t(pollsBeforeKeys - polls) : 0;
  }
  // Moves the count on as if the polls had been made singly, so pollsBeforeKeys still refers to
  // the same moment. Only calls that really cover some polls count as batches.
  void CountQuietPolls(uint32_t n) override {
    polls += int(n);
    batches += n > 0;
  }
  int batches = 0;
};

TEST_F(ConversionTest, PollsKnownToFindNoKeyAreCountedAtOnce) {
  std::vector<korv::six_rn::Record> records;
  for (int line = 0; line < 40; ++line) {
    for (uint8_t x = 0; x < 9; ++x) records.push_back({x, uint8_t(line), 1, 255, 1});
  }
  const auto sixRn = SixRn(9, 40, korv::six_rn::kEncoded, records);
  const auto expected = ToTga(sixRn, false);
  const int pollsOneByOne = ui.polls;
  // One poll for each of the 360 records; the batched run must reach exactly this number.
  EXPECT_EQ(pollsOneByOne, 40 * 9);

  ForeseeingUi foreseeing;
  Run([&] {
    WriteFile(dir + "/in.6rn", sixRn);
    return Convert6rnToTga(Path("/in.6rn"), Path("/out.tga"), false, foreseeing);
  });
  EXPECT_EQ(ReadFile(dir + "/out.tga"), expected);
  EXPECT_EQ(foreseeing.polls, pollsOneByOne);
  // Without this the test would also pass for a converter that never asks for quiet polls.
  EXPECT_GT(foreseeing.batches, 0);

  // A q due at the 50th poll still ends the decode after line 6.
  ForeseeingUi withQ;
  // Polls 46 to 54 belong to the sixth line. A batch may cover the first 49 at most; the 50th
  // reads the q and the line is finished, which gives 54 polls.
  withQ.pollsBeforeKeys = 49;
  withQ.keys = {'q'};
  Run([&] { return Convert6rnToTga(Path("/in.6rn"), Path("/out.tga"), false, withQ); });
  // The complete TGA of the run before, 1098 bytes, was still there, so a size of 180 also shows
  // that the old file is replaced and not written over in part.
  EXPECT_EQ(ReadFile(dir + "/out.tga").size(), 18u + 6 * 9 * 3);
  EXPECT_EQ(withQ.polls, 6 * 9);
}

}  // namespace
}  // namespace imgconv::testing
