// TGA to 6RN: the TGA's pixel data is staged in the image store and its
// rows taken from the last to the first, so the 6RN gets line 0 first
// whatever the TGA's origin says.
#include <algorithm>

#include "common/six_rn.h"
#include "imgconv/conv/conversion.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/image_store.h"
#include "imgconv/conv/tga.h"
#include "imgconv/shell/decimal.h"

namespace imgconv {
namespace {

constexpr std::string_view kOnlyTrueColour = "Only 24 or 32 bit images with no color maps allowed";

void AppendPlainRow(const uint8_t* row, uint32_t width, uint32_t b, OutputFile& out) {
  for (uint32_t j = 0; j < width; ++j) {
    const uint8_t* pixel = row + b * j;
    uint8_t* at = out.buffer.data() + out.fill;
    at[0] = pixel[2];
    at[1] = pixel[1];
    at[2] = pixel[0];
    at[3] = korv::six_rn::kAlpha;
    out.fill += korv::six_rn::kPlainPixelSize;
    if (out.fill >= kPieceSize) out.WritePiece();
  }
}

void AppendRecord(const uint8_t* colour, uint16_t count, OutputFile& out) {
  korv::six_rn::WriteRecord(out.buffer.data() + out.fill,
                            {colour[2], colour[1], colour[0], korv::six_rn::kAlpha, count});
  out.fill += korv::six_rn::kRecordSize;
  if (out.fill >= kPieceSize) out.WritePiece();
}

// Runs of one colour (red, green and blue compared), never crossing the
// row's end.
void AppendEncodedRow(const uint8_t* row, uint32_t width, uint32_t b, OutputFile& out) {
  const uint8_t* colour = row;
  uint16_t count = 0;
  for (uint32_t j = 0; j < width; ++j) {
    const uint8_t* pixel = row + b * j;
    if (count == 0) {
      colour = pixel;
      count = 1;
    } else if (pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2]) {
      ++count;
    } else {
      AppendRecord(colour, count, out);
      colour = pixel;
      count = 1;
    }
  }
  if (count >= 1) AppendRecord(colour, count, out);
}

void ConvertTgaTo6rn(const LongPath& inputPath, const LongPath& outputPath, bool encoded,
                     ConversionUi& ui) {
  std::vector<uint8_t> row(kBufferSize);
  pc::dos::Handle input = 0;
  uint32_t fileSize = 0, got = 0;
  uint8_t headerBytes[tga::kHeaderSize] = {};
  if (int e = pc::dos::Open(inputPath, pc::dos::Access::kRead, input); e != 0) {
    pc::dos::IoErrorStop(e);
  }
  if (int e = pc::dos::FileSize(input, fileSize); e != 0) pc::dos::IoErrorStop(e);
  if (int e = pc::dos::Read(input, headerBytes, tga::kHeaderSize, got); e != 0) {
    pc::dos::IoErrorStop(e);
  }
  pc::dos::Close(input);
  const tga::Header header = tga::ReadHeader(headerBytes);
  if (got < tga::kHeaderSize || !tga::IsConvertible(header)) {
    ShowErrorBox(ui, kOnlyTrueColour, "", "convert");
    return;
  }
  const uint32_t b = header.depth / 8;
  const uint32_t width = header.width, height = header.height;
  ui.ShowStatus(2, StatusText(inputPath, outputPath, header.width, header.height), true);

  // Pictures the row buffer, the store or the file positions cannot take
  // are refused before any output exists.
  if (width == 0 || height == 0) return ShowErrorBox(ui, kNoPixels, "", "convert");
  if (tga::DataEnd(header) > kLargestFile) return ShowErrorBox(ui, kFileTooLarge, "", "convert");
  if (tga::DataEnd(header) > fileSize) return ShowErrorBox(ui, kFileTooShort, "", "convert");
  int32_t capacity = 0;
  OpenStore(capacity);
  // A row and its even-length read must fit the row buffer, and a refill
  // must bring something beside the row carried over.
  const uint32_t widest = std::min((kBufferSize - 2) / b, (uint32_t(capacity) - 1) / b);
  if (width > widest) {
    CloseStore();
    return ShowErrorBox(ui, TooWideText(widest), "", "convert");
  }

  const uint32_t rowLength = b * width;
  const uint32_t dataStart = tga::kHeaderSize + header.idLength;
  uint32_t remaining = width * height * b;
  OutputFile out;
  out.Create(outputPath);
  const auto sixRnHeader =
      korv::six_rn::MakeHeader(header.height, header.width,
                               encoded ? korv::six_rn::kEncoded : korv::six_rn::kPlain);
  out.Write(sixRnHeader.data(), korv::six_rn::kHeaderSize);

  bool firstFill = true;
  uint32_t top = 0;
  // Brings in `count` bytes of the file in front of the window, keeping
  // the window's unconsumed start behind them.
  auto fill = [&](uint32_t count, uint32_t keep) {
    refillPosition = dataStart + remaining - count;
    if (FillWindow(inputPath, count, 0, 0, keep, top, firstFill) != count) {
      pc::dos::IoErrorStop(pc::dos::kDiskReadError);  // the file shrank since it was measured
    }
    remaining -= count;
  };
  fill(std::min(remaining, uint32_t(capacity)), 0);

  for (uint32_t i = 0; i < height; ++i) {
    uint8_t key = 0;
    if (ui.PollKey(key) && key == kEnter) {
      out.Close();
      ui.DeleteStoppedOutput(outputPath);
      CloseStore();
      return;
    }
    if (i % 20 == 0) ui.ShowStatus(7, IntToStr(int32_t(i)), false);
    if (top <= rowLength) {
      // Never more than the capacity in the window, so the store's
      // headroom is not needed whatever the row's width.
      fill(std::min(remaining, uint32_t(capacity) - top), top);
    }
    top -= rowLength;
    CopyFromStore(top, row.data(), (rowLength + 2) & ~1u);
    if (encoded) {
      AppendEncodedRow(row.data(), width, b, out);
    } else {
      AppendPlainRow(row.data(), width, b, out);
    }
  }
  if (out.fill > 0) out.WritePiece();
  out.Close();
  CloseStore();
}

}  // namespace

void ConvertTgaToPlain6rn(const LongPath& inputPath, const LongPath& outputPath,
                          ConversionUi& ui) {
  ConvertTgaTo6rn(inputPath, outputPath, false, ui);
}

void ConvertTgaToEncoded6rn(const LongPath& inputPath, const LongPath& outputPath,
                            ConversionUi& ui) {
  ConvertTgaTo6rn(inputPath, outputPath, true, ui);
}

}  // namespace imgconv
