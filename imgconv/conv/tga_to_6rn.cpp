// TGA to 6RN: the TGA's pixel data is staged in the image store and its
// rows taken from the last to the first, so that the 6RN gets the top line
// first. A TGA stored top row first or right to left is turned upright on
// its way into the store (upright_tga.h).
#include <algorithm>
#include <optional>
#include <string_view>

#include "codec/six_rn.h"
#include "codec/six_rn_rows.h"
#include "imgconv/conv/conversion.h"
#include "imgconv/conv/conversion_failure.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/decimal.h"
#include "imgconv/conv/image_store.h"
#include "imgconv/conv/tga.h"
#include "imgconv/conv/upright_tga.h"
#include "pc/dos/dos.h"

namespace imgconv {
namespace {

constexpr std::string_view kOnlyTrueColour = "Only 24 or 32 bit images with no color maps allowed";

// The row writer needs room for a piece and 6 bytes in OutputFile's piece,
// and a readable byte behind a 24-bit row. The widest row is the one the
// program's row buffer held with 2 bytes behind it; rows are now read from
// the store in place.
static_assert(kPieceSize + korv::six_rn::kRecordSize <= kBufferSize);

// The input file, closed on every way out. A lent file stays open from the
// header's read to the last fill, since opening it again gives the same file;
// a file by name is opened again at each fill, so one removed meanwhile fails.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile() {
    if (handle_) pc::dos::Close(*handle_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  korv::Status Open(std::string_view dosPath) {
    pc::dos::Handle handle = 0;
    if (int e = pc::dos::Open(dosPath, pc::dos::Access::kRead, handle); e != 0) {
      return DosFailure(e);
    }
    handle_ = handle;
    return {};
  }
  void Close() {
    if (handle_) pc::dos::Close(*handle_);
    handle_.reset();
  }
  bool open() const { return handle_.has_value(); }
  pc::dos::Handle handle() const { return *handle_; }

 private:
  std::optional<pc::dos::Handle> handle_;
};

// The input is the file `inputPath`, or `stream` when one is given.
korv::Status ConvertTgaTo6rn(const LongPath& inputPath, TgaStream* stream,
                             const LongPath& outputPath, bool encoded, ConversionUi& ui,
                             WidestRow widestRow) {
  uint32_t fileSize = 0, got = 0;
  uint8_t headerBytes[tga::kHeaderSize] = {};
  InputFile input;
  if (stream != nullptr) {
    fileSize = stream->Size();
    got = stream->Read(0, headerBytes, tga::kHeaderSize);
  } else {
    KORV_TRY(input.Open(inputPath));
    int e = pc::dos::FileSize(input.handle(), fileSize);
    if (e == 0) e = pc::dos::Read(input.handle(), headerBytes, tga::kHeaderSize, got);
    if (e != 0) return DosFailure(e);
    if (!pc::dos::IsLent(inputPath)) input.Close();
  }
  const korv::tga::Header header = korv::tga::DecodeHeader(headerBytes);
  if (got < tga::kHeaderSize || !tga::IsConvertible(header)) {
    ShowErrorBox(ui, kOnlyTrueColour, "", "convert");
    return {};
  }
  uint32_t b = header.PixelBytes();
  const uint32_t width = header.width, height = header.height;
  ui.ShowStatus(2, StatusText(inputPath, outputPath, header.width, header.height), true);

  // Pictures the row buffer, the store or the file positions cannot take
  // are refused before any output exists.
  auto refuse = [&ui](std::string_view subject) -> korv::Status {
    ShowErrorBox(ui, subject, "", "convert");
    return {};
  };
  if (width == 0 || height == 0) return refuse(kNoPixels);
  const uint64_t dataEnd = header.UncompressedEnd();
  if (dataEnd > kLargestFile) return refuse(kFileTooLarge);
  if (dataEnd > fileSize) return refuse(kFileTooShort);
  ImageStore store;
  KORV_TRY(store.Open());
  const uint32_t capacity = store.capacity();
  // A row and its even-length read must fit the row buffer, and a refill
  // must bring something beside the row carried over.
  const uint32_t rowBufferSize = widestRow == WidestRow::kRowBuffer ? kBufferSize : b * width + 2;
  const uint32_t widest = std::min((rowBufferSize - 2) / b, (capacity - 1) / b);
  if (width > widest) {
    KORV_TRY(store.Close());
    return refuse(TooWideText(widest));
  }

  uint32_t dataStart = uint32_t(header.PixelDataStart());
  std::optional<UprightTga> upright;
  if (stream == nullptr && !header.BottomFirstLeftToRight()) {
    // Its rows come in one at a time, as those of a bottom-first 24-bit
    // file; a bottom-first file goes on being read in whole fills.
    KORV_TRY(upright.emplace().Open(inputPath, header));
    stream = &*upright;
    b = 3;
    dataStart = tga::kHeaderSize;
  }
  const uint32_t rowLength = b * width;
  uint32_t remaining = width * height * b;
  OutputFile out;
  KORV_TRY(out.Create(outputPath));
  const auto sixRnHeader = korv::six_rn::MakeHeader(
      header.height, header.width, encoded ? korv::six_rn::kEncoded : korv::six_rn::kPlain);
  KORV_TRY(out.Write(sixRnHeader.data(), korv::six_rn::kHeaderSize));

  bool firstFill = true;
  uint32_t top = 0;
  // Brings in `count` bytes of the file in front of the window, keeping
  // the window's unconsumed start behind them.
  auto fill = [&](uint32_t count, uint32_t keep) -> korv::Status {
    store.SetRefillPosition(dataStart + remaining - count);
    korv::Expected<uint32_t> filled = 0u;
    if (stream != nullptr) {
      filled = store.FillWindowFrom(
          [stream, at = store.refillPosition()](uint8_t* bytes,
                                                uint32_t n) mutable -> korv::Expected<uint32_t> {
            const uint32_t got = stream->Read(at, bytes, n);
            at += got;
            return got;
          },
          count, 0, 0, keep, top, firstFill);
    } else if (input.open()) {
      filled = store.FillWindow(input.handle(), count, 0, 0, keep, top, firstFill);
    } else {
      filled = store.FillWindow(inputPath, count, 0, 0, keep, top, firstFill);
    }
    if (!filled) return filled.GetError();
    if (*filled != count) return FileShrank();
    remaining -= count;
    return {};
  };
  KORV_TRY(fill(std::min(remaining, capacity), 0));

  for (uint32_t i = 0; i < height; ++i) {
    uint8_t key = 0;
    if (ui.PollKey(key) && key == kEnter) {
      KORV_TRY(out.Close());
      ui.DeleteStoppedOutput(outputPath);
      return store.Close();
    }
    if (i % 20 == 0) ui.ShowStatus(7, IntToStr(int32_t(i)), false);
    if (top <= rowLength && remaining > 0) {
      // Never more than the capacity in the window, so the store's
      // headroom is not needed whatever the row's width. The last row
      // needs no refill: nothing is left to read.
      KORV_TRY(fill(std::min(remaining, capacity - top), top));
    }
    top -= rowLength;
    // The row is read where the fill put it, with the even-length move's
    // byte or two behind it (the row writer reads one past a 24-bit row).
    korv::Expected<const uint8_t*> stored = store.Bytes(top, (rowLength + 2) & ~1u);
    if (!stored) return stored.GetError();
    const uint8_t* row = *stored;
    if (encoded) {
      KORV_TRY(b == 3 ? korv::six_rn::AppendEncodedRow<3>(row, width, out, kPieceSize)
                      : korv::six_rn::AppendEncodedRow<4>(row, width, out, kPieceSize));
    } else {
      KORV_TRY(b == 3 ? korv::six_rn::AppendPlainRow<3>(row, width, out, kPieceSize)
                      : korv::six_rn::AppendPlainRow<4>(row, width, out, kPieceSize));
    }
  }
  if (out.fill > 0) KORV_TRY(out.WritePiece());
  KORV_TRY(out.Close());
  return store.Close();
}

}  // namespace

korv::Status ConvertTgaToPlain6rn(const LongPath& inputPath, const LongPath& outputPath,
                                  ConversionUi& ui, WidestRow widestRow) {
  return ConvertTgaTo6rn(inputPath, nullptr, outputPath, false, ui, widestRow);
}

korv::Status ConvertTgaToEncoded6rn(const LongPath& inputPath, const LongPath& outputPath,
                                    ConversionUi& ui, WidestRow widestRow) {
  return ConvertTgaTo6rn(inputPath, nullptr, outputPath, true, ui, widestRow);
}

korv::Status ConvertTgaStreamTo6rn(TgaStream& input, const LongPath& shownPath,
                                   const LongPath& outputPath, bool encoded, ConversionUi& ui,
                                   WidestRow widestRow) {
  return ConvertTgaTo6rn(shownPath, &input, outputPath, encoded, ui, widestRow);
}

}  // namespace imgconv
