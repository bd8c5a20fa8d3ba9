// A picture made smaller (a thumbnail, a PNG of the size asked for): each
// output pixel is the average of the source area it covers (partly covered
// source pixels count by the part they cover), so thin lines and fine
// patterns keep their share of the colour instead of vanishing or aliasing
// as with picking pixels. Rows stream through: memory is a few rows of the
// source and of the output (from a 6RN, up to 4 MB of output rows made
// ahead, or the whole output's sums, at most 64 MB), whatever the
// picture's size.
//
// A 6RN is shrunk straight from its records, each run added into the
// output columns it covers at once, so the cost follows the file's records
// and the output's pixels rather than the pixels a header claims, on every
// core the process may use (where the codec is built with threads,
// parallel.h). The sums are exact integers: the bytes are the same in any
// order of adding and on any number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/expected.h"

namespace korv::codec {

class SixRnReader;

// Gives the next source row, top first, 3 bytes a pixel.
using RowSource = std::function<Status(uint8_t* rgb)>;

struct PictureSize {
  uint32_t width = 0, height = 0;
};

// The size with its longer side at most `longest` pixels, the proportions
// kept (each side at least 1); a picture already that small keeps its size.
PictureSize FitWithin(PictureSize source, uint32_t longest);

class ShrunkRows {
 public:
  // From rows, one thread, each source row read once, in order.
  ShrunkRows(RowSource source, PictureSize from, PictureSize to);
  // From an indexed 6RN's records, in bands of rows on `threads` threads
  // (0: the usable cores, as many as the picture gives work to; always one
  // where the file's source cannot be read from several at once). The
  // file outlives the rows and is not read otherwise meanwhile.
  ShrunkRows(SixRnReader& file, PictureSize to, unsigned threads = 0);
  ~ShrunkRows();
  ShrunkRows(const ShrunkRows&) = delete;
  ShrunkRows& operator=(const ShrunkRows&) = delete;

  // Indexes the file as SixRnReader::Index does (with its faults), and
  // shrinks an encoded one on the way where the whole output's sums fit in
  // a few megabytes, so that its records are read once for both (a file
  // indexed already is read again). Optional: rows are made from the
  // lines otherwise.
  Status Prepare();

  // The next output row, top first, 3 bytes a pixel; the source's error
  // stops it.
  Status NextRow(uint8_t* rgb);

  // Where the picture's lines come from, one line at a time (internal).
  class Lines;
  // Output rows made from a range of source lines (internal).
  class Band;
  // The source pixels an output column meets (internal).
  struct Span;

 private:
  // The next rows from the 6RN, in bands on the threads.
  void MakeRows();

  PictureSize from_, to_;
  std::unique_ptr<Band> sequential_;  // rows from a RowSource
  SixRnReader* file_ = nullptr;
  unsigned threads_ = 1;
  bool autoThreads_ = false;                  // threads_ are the usable cores, used where worth it
  std::vector<std::unique_ptr<Band>> bands_;  // a thread's each, kept from batch to batch
  std::vector<Span> spans_;                   // of a plain 6RN's pixels
  // Rows made ahead: rows [madeFrom_, madeFrom_ + madeRows_) of the
  // output, and the first that could not be made with its error.
  std::vector<uint8_t> made_;
  uint32_t madeFrom_ = 0, madeRows_ = 0, next_ = 0;
  uint32_t failedAt_ = UINT32_MAX;
  Status failure_;
};

}  // namespace korv::codec
