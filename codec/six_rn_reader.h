// Reading a 6RN picture with the line boundaries imgconv's decoder finds:
// the run records are walked from the end of the data backwards, each line
// ending where its counts make the width, so whatever lies in front of the
// first line is not part of the picture. The walk is made once; every
// length is checked against the bytes really there, in 64 bits, so nothing
// a header claims is trusted, and nothing is allocated for more than one
// line's data and the index of line starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "codec/picture.h"
#include "codec/source.h"

namespace korv::codec {

// What a 6RN file says about itself, its first defect and what is odd.
struct SixRnFacts {
  uint64_t fileSize = 0;
  bool headerComplete = false;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t layout = 0;
  uint64_t dataLength = 0;
  uint64_t records = 0;  // encoded files: whole 6-byte records in the data
  std::string fault;     // empty for a file imgconv converts
  // Found by Index: data in front of the first line, and runs that add
  // nothing to their line. imgconv converts such files all the same.
  uint64_t unusedBytes = 0;
  uint64_t emptyRuns = 0;
  bool indexed = false;

  bool encoded() const;
  bool plain() const;
  // "N data bytes in front of the first line, M runs of count 0", or "".
  std::string Oddities() const;
};

// "N data bytes in front of the first line, M runs of count 0", or "".
std::string OdditiesText(uint64_t unusedBytes, uint64_t emptyRuns);

class SixRnReader : public RowReader {
 public:
  // Reads the header; refuses a picture beyond the budget (kTooLarge) and
  // a source that cannot be read. Faults of the header, the layout and
  // the data length are in facts().fault, and Index returns them.
  static Expected<std::unique_ptr<SixRnReader>> Open(std::unique_ptr<Source> source,
                                                     const Options& options = {});

  const SixRnFacts& facts() const { return facts_; }
  // Whether cursors of this reader may read on several threads at once.
  bool ConcurrentReads() const { return source_->ConcurrentReads(); }

  // Finds where every line starts (once; later calls give the same
  // answer); the fault that stops it (kFormat) and the oddities go into
  // facts().
  Status Index();

  // Records of line y from pixel x on, on the walk's thread `worker`.
  using WalkedRecords = std::function<void(unsigned worker, uint32_t y, uint32_t x,
                                           const uint8_t* records, size_t count)>;
  // Index, an encoded file walked on `threads` threads at once (one where
  // the source cannot be read from several), every line's records
  // handed to `take` as the walk finds them: in parts, in no order, each
  // record once, and of a file found faulty only some. True when the
  // records were handed on; false when nothing was (a file indexed
  // already, a plain one, one found faulty before any walk).
  Expected<bool> IndexHandingOn(unsigned threads, const WalkedRecords& take);

  uint32_t Width() const override { return facts_.width; }
  uint32_t Height() const override { return facts_.height; }
  // The next line from the top, indexing first if need be; kChanged when
  // the source no longer holds what the index found.
  Status ReadRow(uint8_t* row, PixelOrder order = PixelOrder::kRgb) override;

 private:
  explicit SixRnReader(std::unique_ptr<Source> source) : source_(std::move(source)) {}
  // Prepares the index; false when the walk is not needed.
  bool StartWalk();
  Status Walk();
  Status WalkInPieces(unsigned threads, const WalkedRecords* take);
  Expected<bool> ReadAt(uint64_t dataOffset, uint8_t* bytes, size_t count);

  friend class SixRnLineCursor;

  std::unique_ptr<Source> source_;
  SixRnFacts facts_;
  unsigned threads_ = 0;             // Options::threads
  uint32_t line_ = 0;                // lines read so far
  std::vector<uint64_t> lineStart_;  // data offset of each line, and the end
  std::vector<uint8_t> chunk_;
};

// An indexed reader's lines as the file holds them, from any line on,
// without making pixels of them: the records of an encoded line, the
// red, green, blue, alpha pixels of a plain one. Lines are read a window of
// about 64 KB at a time, so neighbouring lines cost one read. Each thread
// has its own cursor; cursors of one reader may read at once where its
// source allows (Source::ConcurrentReads).
class SixRnLineCursor {
 public:
  // Hands on the next part of a line: whole records, or whole pixels.
  using Take = std::function<void(const uint8_t* bytes, size_t size)>;

  // `file` is indexed and outlives the cursor.
  explicit SixRnLineCursor(SixRnReader& file) : file_(file) {}
  // Line y (below the height) in parts, in order; kChanged when the
  // source no longer holds it ("the data ends in line N").
  Status Read(uint32_t y, const Take& take);

 private:
  SixRnReader& file_;
  std::vector<uint8_t> window_;
  uint64_t windowStart_ = 0;  // data offset of window_[0]
};

}  // namespace korv::codec
