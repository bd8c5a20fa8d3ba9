// 6RN to TGA: the 6RN's pixel data is staged in the image store and its
// lines taken from the last to the first, since a TGA stores the bottom
// row first. Encoded lines are found by walking the run records backwards
// and adding up their counts until they make the width.
#include <algorithm>
#include <bit>
#include <cstring>

#include "codec/six_rn.h"
#include "imgconv/conv/conversion.h"
#include "imgconv/conv/conversion_failure.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/decimal.h"
#include "imgconv/conv/image_store.h"
#include "imgconv/conv/tga.h"

namespace imgconv {
namespace {

using korv::six_rn::kHeaderSize;
using korv::six_rn::kPlainPixelSize;
using korv::six_rn::kRecordSize;

static_assert(std::endian::native == std::endian::little, "pixels are handled as LE words");

constexpr uint8_t kStopAfterLine = 'q';
constexpr uint32_t kScanRecords = 8192;  // records brought out of the store per scan move

enum class Outcome { kDone, kStopped, kBadInput };

// State of one decode: the window, the file bytes not yet in it, the output.
struct Decode {
  const LongPath& input;
  ConversionUi& ui;
  ImageStore& store;
  OutputFile& out;
  uint32_t capacity;
  uint16_t width;
  uint16_t height;
  uint32_t dataLength;  // 6RN data bytes not yet brought into the store
  uint32_t windowEnd = 0;
  bool firstFill = true;
  uint32_t emptyRuns = 0;  // records of count 0 in the lines written

  // Brings in `count` bytes of the file in front of the window, keeping
  // its unconsumed start [0, keep) behind them.
  korv::Status Fill(uint32_t count, uint32_t keep) {
    store.SetRefillPosition(kHeaderSize + dataLength - count);
    const korv::Expected<uint32_t> filled =
        store.FillWindow(input, count, 0, 0, keep, windowEnd, firstFill);
    if (!filled) return filled.GetError();
    if (*filled != count) return FileShrank();
    dataLength -= count;
    return {};
  }
  // As much as fits beside `keep` bytes: the window never holds more than
  // the capacity, so the widest lines stay inside the store's block.
  korv::Status Refill(uint32_t keep) { return Fill(std::min(dataLength, capacity - keep), keep); }
};

// A 6RN pixel (red, green, blue, alpha) as the word of the TGA pixel
// (blue, green, red, alpha): red and blue change places.
uint32_t TgaPixel(const uint8_t* rgba) {
  uint32_t word;
  std::memcpy(&word, rgba, 4);
  return (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
}

// Pixels of kBytes each into the output buffer. Every pixel is stored as a
// whole word, so at 3 bytes the next pixel overwrites its alpha byte. The
// buffer goes out as a piece, with the line count shown, when it has
// passed the piece size: the same pieces as a test after every pixel, the
// test made once per stretch of pixels that fits.
template <uint32_t kBytes>
class TgaWriter {
 public:
  explicit TgaWriter(Decode& d) : d_(d), buffer_(d.out.Piece()), fill_(d.out.fill) {}
  ~TgaWriter() { d_.out.fill = fill_; }
  TgaWriter(const TgaWriter&) = delete;
  TgaWriter& operator=(const TgaWriter&) = delete;

  // The pixels of a line's run records, `width` in all. A line that ends
  // before the piece does goes straight into the buffer; one that crosses
  // it is expanded beside it and copied in around the piece's end.
  korv::Status PutRecords(const uint8_t* records, uint32_t recordCount, uint32_t width,
                          uint16_t linesForStatus) {
    const uint32_t lineBytes = kBytes * width;
    const bool fits = fill_ + lineBytes <= kPieceLength;
    if (!fits) spareLine_.resize(lineBytes + kSpill);
    uint8_t* at = fits ? buffer_ + fill_ : spareLine_.data();
    for (const uint8_t* record = records; record < records + kRecordSize * recordCount;
         record += kRecordSize) {
      const uint32_t pixel = TgaPixel(record);
      const uint32_t count = korv::ReadLe16(record + 4);
      d_.emptyRuns += count == 0;
      // The runs of a photograph are a pixel or two: four pixels are
      // stored whatever the count, so short runs take no loop (the next
      // run or nothing overwrites what lies beyond), and longer ones go on.
      for (uint32_t n = 0; n < 4; ++n) std::memcpy(at + kBytes * n, &pixel, 4);
      for (uint32_t n = 4; n < count; ++n) std::memcpy(at + kBytes * n, &pixel, 4);
      at += kBytes * count;
    }
    if (!fits) return PutBytes(spareLine_.data(), lineBytes, linesForStatus);
    fill_ += lineBytes;
    return WritePieceWhenPassed(linesForStatus);
  }

  // `count` plain pixels read in place from the store at `offset`.
  korv::Status PutStoredPixels(uint32_t offset, uint32_t count, uint16_t linesForStatus) {
    const korv::Expected<const uint8_t*> stored = d_.store.Bytes(offset, kPlainPixelSize * count);
    if (!stored) return stored.GetError();
    const uint8_t* rgba = *stored;
    while (count > 0) {
      const uint32_t n = std::min(count, Room());
      uint8_t* const at = buffer_ + fill_;
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t pixel = TgaPixel(rgba + kPlainPixelSize * k);
        std::memcpy(at + kBytes * k, &pixel, 4);
      }
      rgba += kPlainPixelSize * n;
      fill_ += kBytes * n;
      count -= n;
      KORV_TRY(WritePieceWhenPassed(linesForStatus));
    }
    return {};
  }

  // What the buffer still holds at the end of the decode.
  korv::Status Finish(uint16_t linesForStatus) {
    if (fill_ > 0) return WritePiece(linesForStatus);
    return {};
  }

 private:
  // The buffer goes out when a pixel takes it past the piece size, so a
  // piece is one pixel longer than the largest whole number of pixels
  // within that size.
  static constexpr uint32_t kPieceLength = (kPieceSize / kBytes + 1) * kBytes;
  // Bytes a line's expansion may store past its end: four whole words.
  static constexpr uint32_t kSpill = 4 * 4;
  static_assert(kPieceLength + kSpill <= kBufferSize);

  // Pixels that fit until the buffer has passed the piece size, counting
  // the one that passes it.
  uint32_t Room() const { return (kPieceLength - fill_) / kBytes; }

  korv::Status PutBytes(const uint8_t* bytes, uint32_t count, uint16_t linesForStatus) {
    while (count > 0) {
      const uint32_t n = std::min(count, kPieceLength - fill_);
      std::memcpy(buffer_ + fill_, bytes, n);
      bytes += n;
      fill_ += n;
      count -= n;
      KORV_TRY(WritePieceWhenPassed(linesForStatus));
    }
    return {};
  }

  korv::Status WritePieceWhenPassed(uint16_t linesForStatus) {
    if (fill_ > kPieceSize) return WritePiece(linesForStatus);
    return {};
  }

  korv::Status WritePiece(uint16_t linesForStatus) {
    d_.out.fill = fill_;
    KORV_TRY(d_.out.WritePiece());
    buffer_ = d_.out.Piece();
    fill_ = 0;
    d_.ui.ShowStatus(7, IntToStr(linesForStatus), false);
    return {};
  }

  Decode& d_;
  uint8_t* buffer_;  // the piece being made
  uint32_t fill_;
  std::vector<uint8_t> spareLine_;
};

// The records in front of the scan, moved out of the store many at a time
// rather than one word per record; a line's records, once its counts make
// the width, are mostly among them already.
class RecordReader {
 public:
  explicit RecordReader(ImageStore& store) : store_(store) {}
  void Forget() { end_ = 0; }
  // The count field at the scan, and in `below` how many count fields
  // from it downwards the batch holds.
  korv::Expected<const uint8_t*> CountField(int32_t scan, uint32_t& below) {
    const uint32_t field = uint32_t(scan);
    if (field < start_ + 4 || field + 2 > end_) {
      // Record starts lie on multiples of 6, as the window's start does.
      const uint32_t recordStart = field - 4;
      KORV_TRY(Load(recordStart - std::min(recordStart, (kScanRecords - 1) * kRecordSize),
                    recordStart + kRecordSize));
    }
    below = (field - start_ - 4) / kRecordSize + 1;
    return &bytes_[field - start_];
  }
  korv::Expected<const uint8_t*> Records(uint32_t offset, uint32_t recordCount) {
    const uint32_t end = offset + kRecordSize * recordCount;
    if (offset < start_ || end > end_) KORV_TRY(Load(offset, end));
    return bytes_.data() + (offset - start_);
  }

 private:
  korv::Status Load(uint32_t start, uint32_t end) {
    start_ = start;
    end_ = end;
    bytes_.resize(end - start);
    return store_.CopyFrom(start, bytes_.data(), end - start);
  }

  ImageStore& store_;
  std::vector<uint8_t> bytes_;
  uint32_t start_ = 0, end_ = 0;
};

template <uint32_t kBytes>
korv::Expected<Outcome> DecodeEncoded(Decode& d) {
  TgaWriter<kBytes> tga(d);
  RecordReader records(d.store);
  KORV_TRY(d.Refill(0));
  int32_t scan = int32_t(d.windowEnd) - 2;  // count field of the record examined next
  uint16_t linesDone = 0;
  bool stopAfterLine = false;
  while (linesDone < d.height && !stopAfterLine) {
    uint32_t lineSum = 0;  // 32 bits: counts cannot wrap past the width
    uint32_t recordCount = 0;
    for (;;) {
      if (scan <= 0) {
        // The window's start holds the records of this line seen so far.
        const uint32_t leftover = uint32_t(scan + 2) + kRecordSize * recordCount;
        // Nothing more in the file, or a line longer than the window: the
        // file holds fewer lines than its header promises, or junk.
        if (d.dataLength == 0 || leftover >= d.capacity) return Outcome::kBadInput;
        KORV_TRY(d.Refill(leftover));
        records.Forget();
        scan = int32_t(d.windowEnd) - 2;
        lineSum = 0;
        recordCount = 0;
      }
      // The counts the batch holds down to the window's start, examined
      // without going back to the store.
      uint32_t batched = 0;
      const korv::Expected<const uint8_t*> batch = records.CountField(scan, batched);
      if (!batch) return batch.GetError();
      const uint8_t* field = *batch;
      const uint32_t steps = std::min(batched, (uint32_t(scan) + kRecordSize - 1) / kRecordSize);
      bool lineComplete = false;
      uint32_t step = 0;
      if (d.ui.QuietPolls() >= steps) {
        // No key can come at any of this batch's polls (one a record): the
        // counts are added without a call and the polls counted at once.
        while (step < steps && lineSum < d.width) {
          lineSum += korv::ReadLe16(field - kRecordSize * step);
          ++step;
        }
        d.ui.CountQuietPolls(step);
        if (lineSum > d.width) return Outcome::kBadInput;
        lineComplete = lineSum == d.width;
      }
      while (step < steps && !lineComplete) {
        lineSum += korv::ReadLe16(field - kRecordSize * step);
        ++step;
        uint8_t key = 0;
        if (d.ui.PollKey(key)) {
          if (key == kEnter) return Outcome::kStopped;
          stopAfterLine = key == kStopAfterLine;  // the last key read decides
        }
        if (lineSum > d.width) return Outcome::kBadInput;
        lineComplete = lineSum == d.width;
      }
      scan -= int32_t(kRecordSize * step);
      recordCount += step;
      if (lineComplete) break;
    }
    ++linesDone;
    const korv::Expected<const uint8_t*> line = records.Records(uint32_t(scan + 2), recordCount);
    if (!line) return line.GetError();
    KORV_TRY(tga.PutRecords(*line, recordCount, d.width, linesDone));
  }
  KORV_TRY(tga.Finish(linesDone));
  const uint32_t unused = uint32_t(scan + 2) + d.dataLength;
  if (linesDone == d.height && (unused > 0 || d.emptyRuns > 0)) {
    d.ui.NoteOddities(unused, d.emptyRuns);
  }
  return Outcome::kDone;
}

template <uint32_t kBytes>
korv::Expected<Outcome> DecodePlain(Decode& d) {
  TgaWriter<kBytes> tga(d);
  const uint32_t lineLength = kPlainPixelSize * d.width;
  KORV_TRY(d.Refill(0));
  uint32_t rowPosition = d.windowEnd;
  for (uint16_t i = 0; i < d.height; ++i) {
    uint8_t key = 0;
    if (d.ui.PollKey(key) && key == kEnter) return Outcome::kStopped;
    rowPosition -= lineLength;
    KORV_TRY(tga.PutStoredPixels(rowPosition, d.width, i));
    if (rowPosition < lineLength && d.dataLength != 0) {
      KORV_TRY(d.Refill(rowPosition));
      rowPosition = d.windowEnd;
    }
  }
  KORV_TRY(tga.Finish(d.height));
  if (rowPosition + d.dataLength > 0) d.ui.NoteOddities(rowPosition + d.dataLength, 0);
  return Outcome::kDone;
}

void ShowInputError(ConversionUi& ui) {
  ui.ShowBox(ConversionUi::Box::kInputError, "", kInputError, "");
}

}  // namespace

korv::Status Convert6rnToTga(const LongPath& inputPath, const LongPath& outputPath, bool bits32,
                             ConversionUi& ui) {
  ImageStore store;
  KORV_TRY(store.Open());
  const uint32_t capacity = store.capacity();
  std::vector<uint8_t> header(kBufferSize);
  pc::dos::Handle input = 0;
  uint32_t fileSize = 0, got = 0;
  if (int e = pc::dos::Open(inputPath, pc::dos::Access::kRead, input); e != 0) {
    return DosFailure(e);
  }
  int e = pc::dos::FileSize(input, fileSize);
  if (e == 0) e = pc::dos::Read(input, header.data(), kHeaderSize, got);
  if (e != 0) {
    korv::Error failure = DosFailure(e);
    pc::dos::Close(input);
    return failure;
  }
  pc::dos::Close(input);
  const uint16_t width = korv::six_rn::HeaderWidth(header.data());
  const uint16_t height = korv::six_rn::HeaderHeight(header.data());
  const uint8_t layout = korv::six_rn::HeaderLayout(header.data());
  const uint32_t dataLength = fileSize - std::min(fileSize, kHeaderSize);
  if (got < kHeaderSize) {
    KORV_TRY(store.Close());
    ShowInputError(ui);
    return {};
  }
  ui.ShowStatus(2, StatusText(inputPath, outputPath, width, height), true);

  // Layouts the decoders do not know, pictures outside what the store and
  // the buffers can take, and plain data that cannot hold the picture are
  // refused before any output.
  auto refuse = [&](std::string_view subject) -> korv::Status {
    KORV_TRY(store.Close());
    ShowErrorBox(ui, subject, "", "convert");
    return {};
  };
  const bool encoded = layout == korv::six_rn::kEncoded;
  if (!encoded && layout != korv::six_rn::kPlain) return refuse(UnknownLayoutText(layout));
  const uint32_t unit = encoded ? kRecordSize : kPlainPixelSize;
  // A refill must bring something beside the line carried over; the lines
  // themselves are held in 32-bit sizes, so any width in the header's 16
  // bits fits.
  const uint32_t widest = std::min<uint32_t>(0xFFFF, (capacity - 1) / unit);
  if (width == 0 || height == 0) return refuse(kNoPixels);
  if (fileSize > kLargestFile) return refuse(kFileTooLarge);
  if (width > widest) return refuse(TooWideText(widest));
  const bool plainTooShort = !encoded && dataLength < uint64_t(kPlainPixelSize) * width * height;
  const bool partRecord = encoded && dataLength % kRecordSize != 0;
  if (plainTooShort || partRecord) {
    KORV_TRY(store.Close());
    ShowInputError(ui);
    return {};
  }

  OutputFile out;
  KORV_TRY(out.Create(outputPath));
  uint8_t tgaHeader[tga::kHeaderSize];
  tga::WriteHeader(tgaHeader, width, height, bits32);
  KORV_TRY(out.Write(tgaHeader, tga::kHeaderSize));

  Decode d{inputPath, ui, store, out, capacity, width, height, dataLength};
  korv::Expected<Outcome> outcome = Outcome::kDone;
  if (encoded) {
    outcome = bits32 ? DecodeEncoded<4>(d) : DecodeEncoded<3>(d);
  } else {
    outcome = bits32 ? DecodePlain<4>(d) : DecodePlain<3>(d);
  }
  if (!outcome) return outcome.GetError();
  if (*outcome == Outcome::kBadInput) {
    // The lines done so far are kept.
    if (out.fill > 0) KORV_TRY(out.WritePiece());
    KORV_TRY(out.Close());
    ShowInputError(ui);
  } else {
    KORV_TRY(out.Close());
    if (*outcome == Outcome::kStopped) ui.DeleteStoppedOutput(outputPath);
  }
  return store.Close();
}

}  // namespace imgconv
