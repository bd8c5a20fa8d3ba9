// The writers: 6RN bytes as the format describes them from every row
// format, the pieces the sink gets, and TGA files of both origins read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/byte_order.h"
#include "codec/errors.h"
#include "codec/six_rn_reader.h"
#include "codec/six_rn_rows.h"
#include "codec/six_rn_writer.h"
#include "codec/tests/test_pictures.h"
#include "codec/tga_reader.h"
#include "codec/tga_writer.h"

namespace korv::codec::testing {
namespace {

Bytes Rows(const Picture& p, RowFormat format) {
  Bytes rows;
  for (const Rgb& c : p.pixels) {
    if (format == RowFormat::kRgb) rows.insert(rows.end(), {c[0], c[1], c[2]});
    if (format == RowFormat::kBgr) rows.insert(rows.end(), {c[2], c[1], c[0]});
    // The alpha of 0x40 must not reach the file: the expected 6RN has 255 there, so a writer that
    // copied it would fail the comparison.
    if (format == RowFormat::kBgra) rows.insert(rows.end(), {c[2], c[1], c[0], 0x40});
  }
  return rows;
}

Bytes WrittenSixRn(const Picture& p, bool encoded, RowFormat format = RowFormat::kRgb) {
  MemorySink sink;
  auto writer = SixRnWriter::Start(sink, uint16_t(p.width), uint16_t(p.height), encoded);
  EXPECT_TRUE(writer);
  const Bytes rows = Rows(p, format);
  // The row length follows from the format, so the height must not be 0: 5 x 3 in BGRA is 60
  // bytes, 20 a row.
  const size_t rowBytes = rows.size() / p.height;
  for (uint32_t y = 0; y < p.height; ++y)
    EXPECT_TRUE(writer->WriteRow(&rows[y * rowBytes], format));
  // Finish also checks that the number of rows written matches the height given to Start.
  EXPECT_TRUE(writer->Finish());
  return sink.bytes();
}

// Reads a whole file through the reader of its format. Each row lands at its place from the top,
// so the result compares directly with the picture that was written.
Picture ReadBack(const Bytes& file, bool tga) {
  std::unique_ptr<RowReader> reader;
  if (tga) {
    reader = std::move(*TgaReader::Open(MemorySource(file.data(), file.size())));
  } else {
    reader = std::move(*SixRnReader::Open(MemorySource(file.data(), file.size())));
  }
  Bytes rgb(size_t(reader->Width()) * reader->Height() * 3);
  for (uint32_t y = 0; y < reader->Height(); ++y) {
    EXPECT_TRUE(reader->ReadRow(&rgb[size_t(y) * reader->Width() * 3]));
  }
  return FromRgb(reader->Width(), reader->Height(), rgb);
}

TEST(SixRnWriter, WritesTheFormatFromEveryRowFormatAndReadsBack) {
  // From a single pixel and a single colour up to widths of 257 and 1000, which need both bytes of
  // the header's width field.
  const Picture pictures[] = {RandomPicture(1, 1, 1), RandomPicture(5, 3, 2, 1),
                              RandomPicture(257, 9, 3), RandomPicture(1000, 4, 4, 2)};
  for (const Picture& p : pictures) {
    for (bool encoded : {true, false}) {
      SCOPED_TRACE(std::to_string(p.width) + (encoded ? " encoded" : " plain"));
      const Bytes expected = ExpectedSixRn(p, encoded);
      for (RowFormat format : {RowFormat::kRgb, RowFormat::kBgr, RowFormat::kBgra}) {
        // One expected file serves all three row formats: channel order and alpha of the input
        // must leave no trace in the output.
        EXPECT_EQ(WrittenSixRn(p, encoded, format), expected);
      }
      EXPECT_EQ(ReadBack(expected, false), p);
    }
  }
}

TEST(SixRnWriter, OneColourIsOneRecordALine) {
  const Bytes file = WrittenSixRn(RandomPicture(700, 4, 5, 1), true);
  // The header takes 1024 bytes, and each of the four rows adds one 6-byte record.
  EXPECT_EQ(file.size(), 1024u + 6 * 4);
  // The count is at offset 4 of the first record; 700 does not fit in one byte, so both are used.
  EXPECT_EQ(ReadLe16(&file[1024 + 4]), 700);
}

TEST(SixRnWriter, TheSinkGetsPiecesOf60000Bytes) {
  class Counting : public Sink {
   public:
    // Keeps only the size of each write, as the test is about how the output is cut up and not
    // what it holds.
    Status Write(const uint8_t*, size_t count) override {
      writes.push_back(count);
      return {};
    }
    std::vector<size_t> writes;
  } sink;
  const Picture p = RandomPicture(100, 400, 6, 255);  // 160000 plain bytes
  auto writer = SixRnWriter::Start(sink, 100, 400, false);
  const Bytes rows = RgbBytes(p);
  // The input rows are RGB, 100 pixels of 3 bytes, while the output has 4 bytes a pixel.
  for (uint32_t y = 0; y < 400; ++y) ASSERT_TRUE(writer->WriteRow(&rows[y * 300]));
  ASSERT_TRUE(writer->Finish());
  // The header goes out by itself. The 160000 bytes of pixels then make two full pieces and a rest
  // of 40000.
  EXPECT_EQ(sink.writes, (std::vector<size_t>{1024, 60000, 60000, 40000}));
}

TEST(SixRnWriter, RefusesNoPixelsAndRowsBeyondTheHeight) {
  MemorySink sink;
  EXPECT_EQ(SixRnWriter::Start(sink, 0, 5, true).GetError().code, int(ErrorCode::kArgument));
  auto writer = SixRnWriter::Start(sink, 1, 1, true);
  const uint8_t pixel[3] = {1, 2, 3};
  // A writer that got none of its two rows must not finish as if the file were whole.
  EXPECT_EQ(SixRnWriter::Start(sink, 1, 2, true)->Finish().GetError().text,
            "only 0 of 2 rows were written");
  ASSERT_TRUE(writer->WriteRow(pixel));
  // The height is 1, so the second row is one too many.
  EXPECT_EQ(writer->WriteRow(pixel).GetError().code, int(ErrorCode::kArgument));
}

// The exact bytes expected of TgaWriter: a header without image ID or colour map, then
// uncompressed pixels, blue first.
Bytes TgaOf(const Picture& p, bool bits32, bool bottomFirst) {
  Bytes t(18, 0);
  t[2] = 2;
  WriteLe16(&t[12], uint16_t(p.width));
  WriteLe16(&t[14], uint16_t(p.height));
  t[16] = bits32 ? 32 : 24;
  // The low four bits give the number of alpha bits and 0x20 marks the top row as stored first, so
  // 32 bits top first gives 0x28.
  t[17] = uint8_t((bits32 ? 8 : 0) | (bottomFirst ? 0 : 0x20));
  for (uint32_t k = 0; k < p.height; ++k) {
    const uint32_t y = bottomFirst ? p.height - 1 - k : k;
    for (uint32_t x = 0; x < p.width; ++x) {
      const Rgb c = p.At(x, y);
      t.insert(t.end(), {c[2], c[1], c[0]});
      if (bits32) t.push_back(255);
    }
  }
  return t;
}

TEST(TgaWriter, WritesEitherOriginAndReadsBack) {
  const Picture p = RandomPicture(13, 7, 7, 100);
  const Bytes rgb = RgbBytes(p);
  for (bool bits32 : {false, true}) {
    for (bool bottomFirst : {false, true}) {
      SCOPED_TRACE(std::to_string(bits32) + std::to_string(bottomFirst));
      MemorySink sink;
      auto writer = TgaWriter::Start(sink, 13, 7, bits32, bottomFirst);
      // Rows are handed over top first for both origins, 13 x 3 = 39 bytes each; placing them
      // bottom first is the writer's work.
      for (uint32_t y = 0; y < 7; ++y) ASSERT_TRUE(writer->WriteRow(&rgb[y * 39]));
      ASSERT_TRUE(writer->Finish());
      EXPECT_EQ(sink.bytes(), TgaOf(p, bits32, bottomFirst));
      EXPECT_EQ(ReadBack(sink.bytes(), true), p);
    }
  }
}

TEST(TgaWriter, BottomFirstNeedsAnOutputThatSeeks) {
  // This sink takes bytes but cannot seek. Rows arrive top first, so a bottom-first file cannot be
  // written to it in order.
  auto sink = CallbackSink([](const uint8_t*, size_t) { return Status{}; }, nullptr);
  auto writer = TgaWriter::Start(*sink, 2, 2, false, true);
  ASSERT_FALSE(writer);
  EXPECT_EQ(writer.GetError().text, "a bottom-first TGA needs an output that can seek");
  // The same sink is accepted once the rows can go out in the order they come.
  EXPECT_TRUE(TgaWriter::Start(*sink, 2, 2, false, false));
}

TEST(SixRnRows, TheSinksFailureEndsTheRow) {
  struct Failing {
    uint8_t* Piece() { return piece; }
    Status WritePiece() { return Fail(ErrorCode::kWrite, "disk full"); }
    // Room for a piece of 12 bytes and one 6-byte record beyond it.
    uint8_t piece[12 + 6];
    uint32_t fill = 0;
  } sink;
  // Nine pixels take 36 bytes plain, so a piece of 12 fills up inside the row and the failure
  // comes before its end.
  const Bytes row = Rows(RandomPicture(9, 1, 9, 250), RowFormat::kBgra);
  const Status written = six_rn::AppendEncodedRow<4>(row.data(), 9, sink, 12);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.GetError().text, "disk full");
  EXPECT_EQ(six_rn::AppendPlainRow<4>(row.data(), 9, sink, 12).GetError().text, "disk full");
}

TEST(Sinks, DescriptorsOfFilesSeekAndPipesDoNot) {
  const Picture p = RandomPicture(6, 5, 10, 50);
  const Bytes rgb = RgbBytes(p);
  auto write = [&](Sink& sink, bool bottomFirst) -> Status {
    auto writer = TgaWriter::Start(sink, 6, 5, false, bottomFirst);
    if (!writer) return writer.GetError();
    for (uint32_t y = 0; y < 5; ++y) KORV_TRY(writer->WriteRow(&rgb[y * 18]));
    return writer->Finish();
  };
  const std::string path = TempPath("sink.tga");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Bottom first needs seeking, so success here shows that the sink of a regular file can do it.
  ASSERT_TRUE(write(*DescriptorSink(fd), true));
  close(fd);
  EXPECT_EQ(ReadFile(path), TgaOf(p, false, true));
  unlink(path.c_str());

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The refusal must come before any output: bytes left in the pipe would spoil the comparison
  // below.
  EXPECT_EQ(write(*DescriptorSink(ends[1]), true).GetError().code, int(ErrorCode::kArgument));
  auto pipeSink = DescriptorSink(ends[1]);
  EXPECT_FALSE(pipeSink->CanSeek());
  // Nobody reads from the pipe yet, so the whole file has to fit in its buffer: 18 + 6 x 5 x 3 =
  // 108 bytes.
  EXPECT_TRUE(write(*pipeSink, false));  // top first, in order
  close(ends[1]);
  // One byte more than expected, so surplus output would show in the count that read returns.
  Bytes piped(TgaOf(p, false, false).size() + 1);
  EXPECT_EQ(read(ends[0], piped.data(), piped.size()), ssize_t(piped.size() - 1));
  piped.pop_back();
  EXPECT_EQ(piped, TgaOf(p, false, false));
  close(ends[0]);
}

}  // namespace
}  // namespace korv::codec::testing
