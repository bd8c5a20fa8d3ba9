// The 6RN reader: both layouts to their pixels, each fault with its text,
// the oddities imgconv converts all the same, the budget, and the sources.
#include "codec/six_rn_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "codec/errors.h"
#include "codec/six_rn.h"
#include "codec/tests/test_pictures.h"

namespace korv::codec::testing {
namespace {

using six_rn::kEncoded;
using six_rn::kPlain;

// Feeds 6RN files built in memory or written to disk to SixRnReader, and checks the pixels, fault
// texts, error codes and facts that come back. The Decode helpers serve the tests that need only a
// picture or an error: they open a source, read its rows from the top into one RGB buffer and
// return the first error met. They never call Index, so they also show that ReadRow works without
// it. Tests that look at facts() open a reader themselves and call Index first.
Expected<Picture> Decode(std::unique_ptr<Source> source, const Options& options = {}) {
  auto reader = SixRnReader::Open(std::move(source), options);
  if (!reader) return reader.GetError();
  const uint32_t width = (*reader)->Width(), height = (*reader)->Height();
  Bytes rgb(size_t(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) KORV_TRY((*reader)->ReadRow(&rgb[size_t(y) * width * 3]));
  return FromRgb(width, height, rgb);
}

Expected<Picture> Decode(const Bytes& file, const Options& options = {}) {
  return Decode(MemorySource(file.data(), file.size()), options);
}

TEST(SixRnReader, DecodesBothLayoutsToTheirPixels) {
  const Bytes encoded =
      MakeSixRn(3, 2, kEncoded, Records({{1, 2, 3, 2}, {4, 5, 6, 1}, {7, 8, 9, 3}}));
  const Picture known{3, 2, {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {7, 8, 9}, {7, 8, 9}}};
  EXPECT_EQ(*Decode(encoded), known);
  for (const Picture& p :
       {RandomPicture(37, 5, 1), RandomPicture(1, 1, 2), RandomPicture(300, 2, 3)}) {
    EXPECT_EQ(*Decode(ExpectedSixRn(p, true)), p);
    EXPECT_EQ(*Decode(ExpectedSixRn(p, false)), p);
  }
}

TEST(SixRnReader, BgrRowsSwapRedAndBlue) {
  // The file is a temporary that is gone after this statement, so the source must own its bytes;
  // MemorySource would go on reading the caller's.
  auto reader = SixRnReader::Open(OwnedMemorySource(MakeSixRn(1, 1, kPlain, {1, 2, 3, 255})));
  uint8_t bgr[3];
  ASSERT_TRUE((*reader)->ReadRow(bgr, PixelOrder::kBgr));
  EXPECT_EQ(Bytes(bgr, bgr + 3), (Bytes{3, 2, 1}));
}

TEST(SixRnReader, EachFaultIsNamed) {
  const std::pair<Bytes, std::string> cases[] = {
      {Bytes(100, 0), "the file has 100 bytes, fewer than its 1024-byte header"},
      {MakeSixRn(3, 2, kPlain, Bytes(20, 0)), "plain data of 20 bytes, not 4 x 3 x 2 = 24"},
      {MakeSixRn(3, 1, kEncoded, Bytes(8, 1)),
       "encoded data of 8 bytes is not a whole number of 6-byte records"},
      {MakeSixRn(3, 1, kEncoded, Records({{1, 1, 1, 2}, {2, 2, 2, 2}})),
       "line 0 adds up to 4, not 3"},
      {MakeSixRn(3, 2, kEncoded, Records({{1, 1, 1, 1}, {2, 2, 2, 3}})),
       "the data ends in line 0 with 1 of 3 pixels found"},
      {MakeSixRn(3, 3, kEncoded, Records({{1, 1, 1, 3}, {2, 2, 2, 3}})),
       "2 records cannot make 3 lines"},
      {MakeSixRn(3, 1, 5, Bytes(12, 0)), "unknown layout 5"},
  };
  for (const auto& [file, fault] : cases) {
    SCOPED_TRACE(fault);
    auto reader = SixRnReader::Open(MemorySource(file.data(), file.size()));
    // Open succeeds even for the file of 100 bytes; its fault comes from Index.
    ASSERT_TRUE(reader);
    const Status indexed = (*reader)->Index();
    ASSERT_FALSE(indexed);
    EXPECT_EQ(indexed.GetError().text, fault);
    EXPECT_EQ(indexed.GetError().code, int(ErrorCode::kFormat));
    EXPECT_EQ((*reader)->facts().fault, fault);
    uint8_t row[9];
    // After a failed Index, a read gives the same fault again, not a row.
    EXPECT_EQ((*reader)->ReadRow(row).GetError().text, fault);
  }
}

// Indexing in pieces on several threads finds what the one walk finds:
// the lines, the oddities, and the fault nearest the data's end, over
// random records of random counts (most files faulty, some sound).
TEST(SixRnReader, IndexingInPiecesFindsWhatTheWalkFinds) {
  // A fixed seed gives the same 400 files on each run, so a failing trial number can be repeated.
  std::mt19937 random(11);
  int sound = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const uint16_t width = uint16_t(1 + random() % 6), height = uint16_t(1 + random() % 20);
    // Random counts; every other file's last lines made sound, runs of
    // count 0 among them, and every fourth file nothing in front of them.
    std::vector<ColourRun> runs;
    const uint32_t records = trial % 4 == 0 ? 0 : height + random() % (4 * height + 4);
    for (uint32_t k = 0; k < records; ++k) {
      const uint16_t count = uint16_t(random() % 4 == 0 ? 0 : 1 + random() % width);
      // The third colour byte is 7 here and 2 in the sound lines below, so a row made from the
      // wrong records shows in the picture.
      runs.push_back({uint8_t(k), uint8_t(k >> 8), 7, count});
    }
    if (trial % 2 == 0) {
      for (uint32_t y = 0; y < height; ++y) {
        // A count is at most what is left, so each line adds up to exactly the width. A count of 0
        // leaves the rest unchanged and the loop goes round again: width 5 may become 2, 0, 3.
        for (uint16_t left = width; left > 0;) {
          const uint16_t count = uint16_t(random() % 5 == 0 ? 0 : 1 + random() % left);
          runs.push_back({uint8_t(y), 1, 2, count});
          left = uint16_t(left - count);
        }
      }
    }
    const Bytes file = MakeSixRn(width, height, kEncoded, Records(runs));
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", trial " +
                 std::to_string(trial));
    Options one;
    one.threads = 1;
    auto walked = SixRnReader::Open(MemorySource(file.data(), file.size()), one);
    ASSERT_TRUE(walked);
    const bool indexed = bool((*walked)->Index());
    sound += indexed;
    // Holds an error when the file is faulty, so it is dereferenced below only if the file was
    // indexed.
    const Expected<Picture> picture = Decode(file, one);
    for (unsigned threads : {2u, 3u, 7u}) {
      Options several;
      several.threads = threads;
      auto pieces = SixRnReader::Open(MemorySource(file.data(), file.size()), several);
      ASSERT_TRUE(pieces);
      EXPECT_EQ(bool((*pieces)->Index()), indexed);
      const SixRnFacts &a = (*walked)->facts(), &b = (*pieces)->facts();
      EXPECT_EQ(b.fault, a.fault) << threads << " threads";
      EXPECT_EQ(b.emptyRuns, a.emptyRuns) << threads << " threads";
      EXPECT_EQ(b.unusedBytes, a.unusedBytes) << threads << " threads";
      if (indexed) {
        EXPECT_EQ(*Decode(file, several), *picture);
      }
    }
  }
  // The 200 even trials end in sound lines, so this bound makes sure that pictures were compared
  // and not just faults.
  EXPECT_GT(sound, 150);
}

TEST(SixRnReader, OdditiesAreCountedAndThePictureIsTheDataEnd) {
  // The walk from the end: line 0 is the last three records; the first lies in front.
  const Bytes encoded =
      MakeSixRn(2, 1, kEncoded, Records({{1, 1, 1, 7}, {3, 3, 3, 1}, {2, 2, 2, 0}, {4, 4, 4, 1}}));
  // From the end, the counts 1, 0 and 1 fill the width of 2. The first record is then left over,
  // and its count of 7, wider than the picture, does not matter.
  auto reader = SixRnReader::Open(MemorySource(encoded.data(), encoded.size()));
  ASSERT_TRUE((*reader)->Index());
  EXPECT_EQ((*reader)->facts().unusedBytes, 6u);
  EXPECT_EQ((*reader)->facts().emptyRuns, 1u);
  EXPECT_EQ((*reader)->facts().Oddities(),
            "6 data bytes in front of the first line, 1 run of count 0");
  EXPECT_EQ(*Decode(encoded), (Picture{2, 1, {{3, 3, 3}, {4, 4, 4}}}));

  // A 1 x 1 plain picture needs 4 bytes, so the last 4 of these 12 are the pixel and 8 lie in
  // front.
  const Bytes plain = MakeSixRn(1, 1, kPlain, {9, 9, 9, 9, 9, 9, 9, 9, 5, 6, 7, 255});
  auto plainReader = SixRnReader::Open(MemorySource(plain.data(), plain.size()));
  ASSERT_TRUE((*plainReader)->Index());
  EXPECT_EQ((*plainReader)->facts().Oddities(), "8 data bytes in front of the first line");
  EXPECT_EQ(*Decode(plain), (Picture{1, 1, {{5, 6, 7}}}));
}

TEST(SixRnReader, ALineOfManyEmptyRunsIsReadAChunkAtATime) {
  std::vector<ColourRun> runs = {{5, 5, 5, 1}};
  // These put 30000 x 6 = 180000 bytes between the two pixels of one line.
  runs.insert(runs.end(), 30000, ColourRun{0, 0, 0, 0});
  runs.push_back({6, 6, 6, 1});
  const Bytes file = MakeSixRn(2, 1, kEncoded, Records(runs));
  auto reader = SixRnReader::Open(MemorySource(file.data(), file.size()));
  ASSERT_TRUE((*reader)->Index());
  EXPECT_EQ((*reader)->facts().emptyRuns, 30000u);
  EXPECT_EQ(*Decode(file), (Picture{2, 1, {{5, 5, 5}, {6, 6, 6}}}));
}

TEST(SixRnReader, TheBudgetRefusesAtOpenBeforeAnythingIsAllocated) {
  // 1 KB claiming 65535 x 65535: refused on the header's word alone.
  const Bytes claim = MakeSixRn(65535, 65535, kEncoded);
  auto refused = SixRnReader::Open(MemorySource(claim.data(), claim.size()));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.GetError().code, int(ErrorCode::kTooLarge));
  EXPECT_EQ(refused.GetError().text,
            "the picture is 65535 x 65535, more than the 268435456 pixels allowed");
  // Allowed, it is walked and found short, still without an allocation of its size.
  auto opened =
      SixRnReader::Open(MemorySource(claim.data(), claim.size()), Options{uint64_t(1) << 32});
  // 65535 x 65535 is 4294836225 pixels, just under the budget of 4294967296 given here.
  ASSERT_TRUE(opened);
  EXPECT_EQ((*opened)->Index().GetError().text, "0 records cannot make 65535 lines");
  const Bytes small = ExpectedSixRn(RandomPicture(10, 10, 4), true);
  // The budget is inclusive: 10 x 10 pixels are refused at 99 and allowed at 100.
  EXPECT_EQ(Decode(small, Options{99}).GetError().code, int(ErrorCode::kTooLarge));
  EXPECT_TRUE(Decode(small, Options{100}));
}

// Puts the encoded picture on disk afresh for each test, so a test may overwrite or shorten the
// file.
class SixRnSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(path, file); }
  void TearDown() override { unlink(path.c_str()); }

  // Must stay declared before the file, which is built from it: members are initialised in the
  // order of their declaration.
  const Picture picture = RandomPicture(120, 40, 5);
  const Bytes file = ExpectedSixRn(picture, true);
  const std::string path = TempPath("sources.6rn");
};

TEST_F(SixRnSourcesTest, EverySourceGivesThePicture) {
  const int fd = open(path.c_str(), O_RDONLY);
  auto descriptor = DescriptorSource(fd, 1 << 20);
  ASSERT_TRUE(descriptor);
  EXPECT_EQ(*Decode(std::move(*descriptor)), picture);
  close(fd);

  // Callbacks that seek, and callbacks that only read (gathered).
  size_t at = 0;
  // Gives fewer bytes than asked near the end and 0 at the end. The inner min keeps the unsigned
  // subtraction from wrapping if a seek went past the end.
  auto read = [&](uint8_t* bytes, size_t count) -> Expected<size_t> {
    const size_t n = std::min(count, file.size() - std::min(at, file.size()));
    std::copy_n(file.begin() + long(at), n, bytes);
    at += n;
    return n;
  };
  auto seek = [&](uint64_t offset) -> Status {
    at = size_t(offset);
    return {};
  };
  const uint64_t size = file.size();
  // The limit of 0 does not matter here: with a seek and a known size, nothing has to be gathered.
  auto seeking = CallbackSource(read, seek, &size, 0);
  EXPECT_EQ(*Decode(std::move(*seeking)), picture);
  // The callbacks share this position and the last decode moved it. A source that cannot seek
  // starts wherever it stands, so it is set back before each one.
  at = 0;
  auto sequential = CallbackSource(read, nullptr, nullptr, file.size());
  ASSERT_TRUE(sequential);
  EXPECT_EQ(*Decode(std::move(*sequential)), picture);
  at = 0;
  // A limit equal to the file's size was enough above; one byte less is refused while gathering,
  // before any reader exists.
  auto tooMuch = CallbackSource(read, nullptr, nullptr, file.size() - 1);
  ASSERT_FALSE(tooMuch);
  EXPECT_EQ(tooMuch.GetError().code, int(ErrorCode::kTooLarge));

  // A pipe cannot seek: it is gathered.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Nothing reads the pipe yet, so the whole file must fit in it or this write would block. Even
  // with one record for each pixel it is 1024 + 4800 x 6 = 29824 bytes, below the usual 64 KB of
  // Linux.
  ASSERT_EQ(write(ends[1], file.data(), file.size()), ssize_t(file.size()));
  // Without this close the gathering would never see the end of the data and would wait for more.
  close(ends[1]);
  auto piped = DescriptorSource(ends[0], 1 << 20);
  // Can be closed before decoding, as the bytes are already in memory.
  close(ends[0]);
  ASSERT_TRUE(piped);
  EXPECT_EQ(*Decode(std::move(*piped)), picture);
}

TEST_F(SixRnSourcesTest, AFileShortenedAfterTheIndexIsNamed) {
  for (bool encoded : {true, false}) {
    SCOPED_TRACE(encoded);
    WriteFile(path, ExpectedSixRn(picture, encoded));
    const int fd = open(path.c_str(), O_RDONLY);
    auto reader = SixRnReader::Open(std::move(*DescriptorSource(fd, 0)));
    // The index has to be made while the file is whole; a file already short would give a format
    // fault instead of kChanged.
    ASSERT_TRUE((*reader)->Index());
    Bytes row(picture.width * 3);
    ASSERT_TRUE((*reader)->ReadRow(row.data()));
    ASSERT_EQ(truncate(path.c_str(), six_rn::kHeaderSize + 10), 0);
    const Status read = (*reader)->ReadRow(row.data());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.GetError().code, int(ErrorCode::kChanged));
    EXPECT_EQ(read.GetError().text, "the data ends in line 1");
    close(fd);
  }
}

TEST(SixRnReader, RowsPastTheLastAreRefused) {
  const Bytes file = ExpectedSixRn(RandomPicture(2, 1, 6), true);
  auto reader = SixRnReader::Open(MemorySource(file.data(), file.size()));
  uint8_t row[6];
  ASSERT_TRUE((*reader)->ReadRow(row));
  // The code is kArgument, not kFormat: the file is sound and the caller asked for a row too many.
  EXPECT_EQ((*reader)->ReadRow(row).GetError().code, int(ErrorCode::kArgument));
}

}  // namespace
}  // namespace korv::codec::testing
