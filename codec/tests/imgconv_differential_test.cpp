// The codec's 6RN bytes are imgconv's: every TGA imgconv converts, read by
// the codec's TGA reader and written by its 6RN writer, gives the file
// imgconv's converter writes, byte for byte, encoded and plain; so does the
// row writer given the file's rows as imgconv's converter gives them. A
// bottom-first TGA the codec writes from a 6RN is imgconv's too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "base/tga_header.h"
#include "codec/six_rn.h"
#include "codec/six_rn_reader.h"
#include "codec/six_rn_rows.h"
#include "codec/six_rn_writer.h"
#include "codec/tests/test_pictures.h"
#include "codec/tga_reader.h"
#include "codec/tga_writer.h"
#include "imgconv/conv/converters.h"
#include "imgconv/tests/test_images.h"

namespace korv::codec::testing {
namespace {

// imgconv's own 6RN of the TGA file at `tgaPath`, converted in this
// process; an empty result when it refused the file.
Bytes ImgconvSixRn(const std::string& tgaPath, bool encoded) {
  imgconv::testing::UseXms("256");  // a small store: the window is refilled often
  imgconv::testing::RecordingUi ui;
  const std::string out = TempPath("imgconv.6rn");
  const imgconv::LongPath in(tgaPath), output(out);
  const korv::Status converted =
      encoded ? imgconv::ConvertTgaToEncoded6rn(in, output, ui, imgconv::WidestRow::kSixRnLine)
              : imgconv::ConvertTgaToPlain6rn(in, output, ui, imgconv::WidestRow::kSixRnLine);
  EXPECT_TRUE(converted) << converted.GetError().text;
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().line1;
  Bytes bytes = ReadFile(out);
  unlink(out.c_str());
  return bytes;
}

// The codec's: TGA rows as blue, green, red into the 6RN writer.
Bytes CodecSixRn(const Bytes& tga, bool encoded) {
  auto reader = TgaReader::Open(MemorySource(tga.data(), tga.size()));
  EXPECT_TRUE(reader) << reader.GetError().text;
  MemorySink sink;
  const uint32_t width = (*reader)->Width(), height = (*reader)->Height();
  auto writer = SixRnWriter::Start(sink, uint16_t(width), uint16_t(height), encoded);
  Bytes row(size_t(width) * 3);
  for (uint32_t y = 0; y < height; ++y) {
    EXPECT_TRUE((*reader)->ReadRow(row.data(), PixelOrder::kBgr));
    EXPECT_TRUE(writer->WriteRow(row.data(), RowFormat::kBgr));
  }
  EXPECT_TRUE(writer->Finish());
  return sink.bytes();
}

// The row writer called as imgconv's converter calls it: the file's own
// rows (bottom first, 3 or 4 bytes a pixel), the last first, into pieces
// of 60000 bytes.
Bytes RowWriterSixRn(const Bytes& tga, bool encoded) {
  uint8_t headerBytes[tga::kHeaderSize];
  std::copy_n(tga.begin(), tga::kHeaderSize, headerBytes);
  const tga::Header header = tga::DecodeHeader(headerBytes);
  // As imgconv's output file today: a WritePiece that returns nothing.
  struct Pieces {
    uint8_t* Piece() { return piece.data(); }
    void WritePiece() {
      out.insert(out.end(), piece.begin(), piece.begin() + fill);
      fill = 0;
    }
    std::vector<uint8_t> piece = std::vector<uint8_t>(60000 + 6);
    uint32_t fill = 0;
    Bytes out;
  } pieces;
  const auto sixRnHeader =
      six_rn::MakeHeader(header.height, header.width, encoded ? six_rn::kEncoded : six_rn::kPlain);
  pieces.out.assign(sixRnHeader.begin(), sixRnHeader.end());
  const uint32_t b = header.PixelBytes(), rowBytes = b * header.width;
  Bytes row(rowBytes + 1);  // the byte read behind a 3-byte row
  for (uint32_t i = 0; i < header.height; ++i) {
    const size_t at = header.PixelDataStart() + size_t(header.height - 1 - i) * rowBytes;
    std::copy_n(tga.begin() + long(at), rowBytes, row.begin());
    const uint32_t width = header.width;
    if (b == 3) {
      EXPECT_TRUE(encoded ? six_rn::AppendEncodedRow<3>(row.data(), width, pieces, 60000)
                          : six_rn::AppendPlainRow<3>(row.data(), width, pieces, 60000));
    } else {
      EXPECT_TRUE(encoded ? six_rn::AppendEncodedRow<4>(row.data(), width, pieces, 60000)
                          : six_rn::AppendPlainRow<4>(row.data(), width, pieces, 60000));
    }
  }
  if (pieces.fill > 0) pieces.WritePiece();
  return pieces.out;
}

void ExpectSameBytes(const Bytes& tga) {
  const std::string path = TempPath("in.tga");
  WriteFile(path, tga);
  const bool bottomFirstLeftToRight = (tga[17] & 0x30) == 0;
  for (bool encoded : {true, false}) {
    SCOPED_TRACE(encoded ? "encoded" : "plain");
    const Bytes ours = CodecSixRn(tga, encoded), theirs = ImgconvSixRn(path, encoded);
    ASSERT_FALSE(theirs.empty());
    EXPECT_TRUE(ours == theirs) << ours.size() << " bytes, imgconv's " << theirs.size();
    if (bottomFirstLeftToRight) {
      EXPECT_TRUE(RowWriterSixRn(tga, encoded) == theirs);
    }
  }
  unlink(path.c_str());
}

TEST(ImgconvDifferential, TheFixturesOfImgconvsTests) {
  using imgconv::testing::TgaOptions;
  const imgconv::testing::Picture pictures[] = {
      imgconv::testing::BandsAndNoise(211, 97, 3),
      imgconv::testing::AllDifferent(130, 20),
      imgconv::testing::OneColour(640, 3, {9, 8, 7}),
  };
  TgaOptions withId;
  withId.imageId = "a picture";
  TgaOptions bits32;
  bits32.depth = 32;
  TgaOptions topLeft;
  topLeft.topLeft = true;
  TgaOptions rightToLeft32;
  rightToLeft32.depth = 32;
  rightToLeft32.rightToLeft = true;
  rightToLeft32.alpha = 0x99;
  for (const auto& picture : pictures) {
    for (const TgaOptions& options : {TgaOptions{}, withId, bits32, topLeft, rightToLeft32}) {
      SCOPED_TRACE(std::to_string(picture.width) + " wide, " + std::to_string(options.depth) +
                   " bits" + (options.topLeft ? ", top left" : "") +
                   (options.rightToLeft ? ", right to left" : ""));
      ExpectSameBytes(imgconv::testing::MakeTga(picture, options));
    }
  }
}

TEST(ImgconvDifferential, RandomPicturesOfManySizes) {
  const uint32_t widths[] = {1, 2, 3, 63, 64, 65, 255, 256, 257, 1000, 1021};
  std::mt19937 random(11);
  for (uint32_t width : widths) {
    for (uint32_t colours : {1u, 2u, 7u, 250u}) {
      const uint32_t height = 1 + random() % 9;
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                   std::to_string(colours) + " colours");
      const Picture p = RandomPicture(width, height, random(), colours);
      ExpectSameBytes(WriteTga(p, {2, 24}));
      ExpectSameBytes(WriteTga(p, {2, 32, true}));
    }
  }
}

// imgconv's TGA of the 6RN file at `sixRnPath`, converted in this process.
Bytes ImgconvTga(const std::string& sixRnPath, bool bits32) {
  imgconv::testing::UseXms("256");
  imgconv::testing::RecordingUi ui;
  const std::string out = TempPath("imgconv.tga");
  const korv::Status converted =
      imgconv::Convert6rnToTga(imgconv::LongPath(sixRnPath), imgconv::LongPath(out), bits32, ui);
  EXPECT_TRUE(converted) << converted.GetError().text;
  Bytes bytes = ReadFile(out);
  unlink(out.c_str());
  return bytes;
}

TEST(ImgconvDifferential, BottomFirstTgasAreImgconvs) {
  for (const Picture& p :
       {RandomPicture(1, 1, 1), RandomPicture(300, 70, 2, 5), RandomPicture(1021, 3, 3, 250)}) {
    for (bool encoded : {true, false}) {
      const Bytes sixRn = ExpectedSixRn(p, encoded);
      const std::string path = TempPath("in.6rn");
      WriteFile(path, sixRn);
      for (bool bits32 : {false, true}) {
        SCOPED_TRACE(std::to_string(p.width) + (encoded ? " encoded, " : " plain, ") +
                     (bits32 ? "32 bits" : "24 bits"));
        auto reader = SixRnReader::Open(MemorySource(sixRn.data(), sixRn.size()));
        MemorySink sink;
        auto writer = TgaWriter::Start(sink, uint16_t(p.width), uint16_t(p.height), bits32, true);
        Bytes row(size_t(p.width) * 3);
        for (uint32_t y = 0; y < p.height; ++y) {
          ASSERT_TRUE((*reader)->ReadRow(row.data()));
          ASSERT_TRUE(writer->WriteRow(row.data()));
        }
        ASSERT_TRUE(writer->Finish());
        EXPECT_TRUE(sink.bytes() == ImgconvTga(path, bits32));
      }
      unlink(path.c_str());
    }
  }
}

TEST(ImgconvDifferential, TheWidestLine) {
  for (uint32_t colours : {1u, 3u}) {
    ExpectSameBytes(WriteTga(RandomPicture(65535, 2, colours, colours), {2, 24}));
  }
}

}  // namespace
}  // namespace korv::codec::testing
