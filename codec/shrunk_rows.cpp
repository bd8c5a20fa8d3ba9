#include "codec/shrunk_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/byte_order.h"
#include "codec/errors.h"
#include "codec/parallel.h"
#include "codec/picture.h"
#include "codec/six_rn.h"
#include "codec/six_rn_reader.h"

namespace korv::codec {

// In units of 1/to of a source pixel, output pixel x spans [x * from,
// (x + 1) * from) and source pixel i spans [i * to, (i + 1) * to): the
// overlaps are whole numbers, and every output pixel's weights add up to
// `from`. The same holds down the rows, so an output pixel is its sum
// divided by from.width x from.height, exactly, in whatever order the
// products are added.

namespace {

// Output rows made ahead at a time from a 6RN, at most.
constexpr size_t kMadeBytes = size_t(4) << 20;
// Source pixels (as claimed) a thread is worth starting for.
constexpr uint64_t kPixelsPerThread = uint64_t(1) << 16;
// Records a thread is worth starting for when shrinking on the walk.
constexpr uint64_t kRecordsPerThread = uint64_t(1) << 18;
// The most memory the sums of the whole output take, all threads' together,
// to shrink on the walk.
constexpr uint64_t kGatheredBytes = uint64_t(64) << 20;

}  // namespace

// The source pixels output column x meets: first and last, with the part
// of each that falls in the column; those between count whole (`to`).
struct ShrunkRows::Span {
  uint32_t first, last;
  uint64_t firstWeight, lastWeight;
};

namespace {

using Span = ShrunkRows::Span;

std::vector<Span> ColumnSpans(uint32_t from, uint32_t to) {
  std::vector<Span> spans(to);
  for (uint32_t x = 0; x < to; ++x) {
    const uint64_t start = uint64_t(x) * from, end = start + from;
    Span& s = spans[x];
    s.first = uint32_t(start / to);
    s.last = uint32_t((end - 1) / to);
    s.firstWeight = std::min<uint64_t>((uint64_t(s.first) + 1) * to, end) - start;
    s.lastWeight = end - std::max<uint64_t>(uint64_t(s.last) * to, start);
  }
  return spans;
}

// A row of pixels, kBytes a pixel with red, green, blue first, added across.
template <int kBytes>
void AddPixels(const uint8_t* row, const std::vector<Span>& spans, uint64_t to, uint64_t* across) {
  for (const Span& s : spans) {
    const uint8_t* p = row + size_t(s.first) * kBytes;
    if (s.first == s.last) {
      for (int c = 0; c < 3; ++c) across[c] += s.firstWeight * p[c];
    } else {
      uint64_t whole[3] = {};
      for (const uint8_t* q = p + kBytes; q < row + size_t(s.last) * kBytes; q += kBytes) {
        whole[0] += q[0];
        whole[1] += q[1];
        whole[2] += q[2];
      }
      const uint8_t* l = row + size_t(s.last) * kBytes;
      for (int c = 0; c < 3; ++c) {
        across[c] += s.firstWeight * p[c] + to * whole[c] + s.lastWeight * l[c];
      }
    }
    across += 3;
  }
}

// Run records added across: each run goes into the columns it covers, one
// product a column and channel, whatever its length. The column being
// filled is summed in registers and stored when the runs leave it.
class RunsAcross {
 public:
  // The runs start at pixel x.
  RunsAcross(uint32_t width, uint32_t from, uint32_t to, uint64_t* across, uint32_t x = 0)
      : width_(width),
        from_(from),
        to_(to),
        pixels_(x),
        column_(uint32_t(uint64_t(x) * to / from)),
        at_(uint64_t(x) * to),
        boundary_((uint64_t(column_) + 1) * from),
        across_(across) {}

  // Whole records; false once the counts pass the width.
  bool Add(const uint8_t* records, size_t size) {
    uint64_t red = 0, green = 0, blue = 0;  // of column_, not yet stored
    uint64_t at = at_, boundary = boundary_;
    uint32_t pixels = pixels_;
    bool fits = true;
    for (const uint8_t* r = records; r < records + size; r += six_rn::kRecordSize) {
      const uint32_t count = ReadLe16(r + 4);
      if (count > width_ - pixels) {
        fits = false;
        break;
      }
      pixels += count;
      const uint64_t end = at + uint64_t(count) * to_;
      if (end < boundary) {  // within the column: most runs of a photograph
        const uint64_t weight = end - at;
        red += weight * r[0];
        green += weight * r[1];
        blue += weight * r[2];
        at = end;
        continue;
      }
      while (at < end) {
        const uint64_t stop = std::min(end, boundary);
        const uint64_t weight = stop - at;
        red += weight * r[0];
        green += weight * r[1];
        blue += weight * r[2];
        at = stop;
        if (at == boundary) {
          Store(red, green, blue);
          red = green = blue = 0;
          ++column_;
          boundary += from_;
        }
      }
    }
    Store(red, green, blue);
    at_ = at;
    boundary_ = boundary;
    pixels_ = pixels;
    return fits;
  }
  bool Complete() const { return pixels_ == width_; }
  // The column the next run starts in (the one past the last at the line's end).
  uint32_t Column() const { return column_; }

 private:
  void Store(uint64_t red, uint64_t green, uint64_t blue) {
    uint64_t* sum = across_ + size_t(column_) * 3;
    sum[0] += red;
    sum[1] += green;
    sum[2] += blue;
  }

  uint32_t width_, from_, to_;
  uint32_t pixels_, column_;
  uint64_t at_;        // where the next run starts, in units
  uint64_t boundary_;  // where column_ ends
  uint64_t* across_;
};

}  // namespace

// Source line j shrunk across: 3 sums a column, added into `across`.
class ShrunkRows::Lines {
 public:
  virtual ~Lines() = default;
  virtual Status AddAcross(uint32_t j, uint64_t* across) = 0;
};

namespace {

// The rows of a RowSource, each asked for once, in order.
class SourcedLines : public ShrunkRows::Lines {
 public:
  SourcedLines(RowSource source, PictureSize from, PictureSize to)
      : source_(std::move(source)),
        row_(size_t(from.width) * 3),
        spans_(ColumnSpans(from.width, to.width)),
        to_(to.width) {}
  Status AddAcross(uint32_t, uint64_t* across) override {
    KORV_TRY(source_(row_.data()));
    AddPixels<3>(row_.data(), spans_, to_, across);
    return {};
  }

 private:
  RowSource source_;
  std::vector<uint8_t> row_;
  std::vector<Span> spans_;
  uint64_t to_;
};

// A 6RN's lines as the file holds them, through a cursor of one's own.
class SixRnLines : public ShrunkRows::Lines {
 public:
  SixRnLines(SixRnReader& file, const std::vector<Span>& spans, PictureSize to)
      : cursor_(file), facts_(file.facts()), spans_(spans), to_(to) {}
  Status AddAcross(uint32_t j, uint64_t* across) override {
    if (facts_.plain()) {
      return cursor_.Read(j, [&](const uint8_t* pixels, size_t) {
        AddPixels<six_rn::kPlainPixelSize>(pixels, spans_, to_.width, across);
      });
    }
    RunsAcross runs(facts_.width, facts_.width, to_.width, across);
    bool fits = true;
    KORV_TRY(cursor_.Read(
        j, [&](const uint8_t* records, size_t size) { fits = fits && runs.Add(records, size); }));
    if (!fits || !runs.Complete()) {
      return Fail(ErrorCode::kChanged, "line " + Number(j) + " no longer adds up");
    }
    return {};
  }

 private:
  SixRnLineCursor cursor_;
  const SixRnFacts& facts_;
  const std::vector<Span>& spans_;
  PictureSize to_;
};

}  // namespace

// Output rows, each gathered from the source lines it covers; a line
// shared by two rows in turn is shrunk across once.
class ShrunkRows::Band {
 public:
  Band(std::unique_ptr<Lines> lines, PictureSize from, PictureSize to)
      : lines_(std::move(lines)),
        from_(from),
        to_(to),
        across_(size_t(to.width) * 3 + 3),  // a column past the end for the last run's close
        sums_(size_t(to.width) * 3) {}

  // Output row y.
  Status Row(uint32_t y, uint8_t* rgb) {
    std::fill(sums_.begin(), sums_.end(), 0);
    const uint64_t fromH = from_.height, toH = to_.height;
    const uint64_t top = uint64_t(y) * fromH, bottom = top + fromH;
    for (uint64_t j = top / toH; j * toH < bottom; ++j) {
      const uint64_t weight = std::min((j + 1) * toH, bottom) - std::max(j * toH, top);
      if (j != line_) {
        line_ = UINT64_MAX;
        std::fill(across_.begin(), across_.end(), 0);
        KORV_TRY(lines_->AddAcross(uint32_t(j), across_.data()));
        line_ = j;
      }
      for (size_t k = 0; k < sums_.size(); ++k) sums_[k] += weight * across_[k];
    }
    const uint64_t whole = uint64_t(from_.width) * from_.height;
    for (size_t k = 0; k < sums_.size(); ++k) rgb[k] = uint8_t((sums_[k] + whole / 2) / whole);
    return {};
  }

 private:
  std::unique_ptr<Lines> lines_;
  PictureSize from_, to_;
  std::vector<uint64_t> across_;  // line_, shrunk across
  std::vector<uint64_t> sums_;    // the output row being gathered
  uint64_t line_ = UINT64_MAX;
};

PictureSize FitWithin(PictureSize source, uint32_t longest) {
  const uint32_t longer = std::max(source.width, source.height);
  if (longer <= longest) return source;
  auto side = [&](uint32_t length) {
    const uint64_t scaled = (uint64_t(length) * longest + longer / 2) / longer;
    return uint32_t(std::max<uint64_t>(scaled, 1));
  };
  return {side(source.width), side(source.height)};
}

ShrunkRows::ShrunkRows(RowSource source, PictureSize from, PictureSize to)
    : from_(from),
      to_(to),
      sequential_(std::make_unique<Band>(
          std::make_unique<SourcedLines>(std::move(source), from, to), from, to)) {}

ShrunkRows::ShrunkRows(SixRnReader& file, PictureSize to, unsigned threads)
    : from_{file.Width(), file.Height()}, to_(to), file_(&file) {
  autoThreads_ = threads == 0;
  threads_ = autoThreads_ ? UsableCores() : threads;
  if (!file.ConcurrentReads()) threads_ = 1;
  if (file.facts().plain()) spans_ = ColumnSpans(from_.width, to_.width);
}

ShrunkRows::~ShrunkRows() = default;

void ShrunkRows::MakeRows() {
  if (Status indexed = file_->Index(); !indexed) {
    failedAt_ = next_;
    failure_ = indexed;
    return;
  }
  const size_t rowBytes = size_t(to_.width) * 3;
  const uint32_t rows = uint32_t(
      std::clamp<size_t>(kMadeBytes / std::max<size_t>(rowBytes, 1), 1, to_.height - next_));
  made_.resize(rows * rowBytes);
  madeFrom_ = next_;
  madeRows_ = rows;
  // Cores chosen for the caller only where each has enough to do.
  const uint64_t pixels = uint64_t(from_.width) * from_.height / to_.height * rows;
  const uint64_t worth = autoThreads_ ? pixels / kPixelsPerThread : threads_;
  const unsigned bandCount = unsigned(std::clamp<uint64_t>(worth, 1, std::min(threads_, rows)));
  while (bands_.size() < bandCount) {
    bands_.push_back(
        std::make_unique<Band>(std::make_unique<SixRnLines>(*file_, spans_, to_), from_, to_));
  }
  // Band b makes rows [first[b], first[b + 1]) of these; its failure stops
  // the rows at the one it could not make.
  std::vector<uint32_t> first(bandCount + 1), failedAt(bandCount, UINT32_MAX);
  std::vector<Status> status(bandCount);
  for (unsigned b = 0; b <= bandCount; ++b) first[b] = uint32_t(uint64_t(rows) * b / bandCount);
  RunInParallel(bandCount, [&](unsigned b) {
    for (uint32_t k = first[b]; k < first[b + 1]; ++k) {
      status[b] = bands_[b]->Row(madeFrom_ + k, &made_[k * rowBytes]);
      if (!status[b]) {
        failedAt[b] = madeFrom_ + k;
        return;
      }
    }
  });
  for (unsigned b = 0; b < bandCount; ++b) {
    if (!status[b]) {
      failedAt_ = failedAt[b];
      failure_ = status[b];
      break;
    }
  }
}

Status ShrunkRows::Prepare() {
  if (file_ == nullptr) return {};
  const SixRnFacts& facts = file_->facts();
  const uint64_t outputSums = uint64_t(to_.width) * to_.height * 3;
  const uint64_t fitting = kGatheredBytes / std::max<uint64_t>(outputSums * sizeof(uint64_t), 1);
  unsigned workers = autoThreads_
                         ? unsigned(std::min<uint64_t>(threads_, facts.records / kRecordsPerThread))
                         : threads_;
  workers = unsigned(std::clamp<uint64_t>(workers, 1, fitting));
  if (fitting == 0 || !facts.encoded()) return file_->Index();
  // Each thread of the walk gathers the whole output's sums.
  struct Gathered {
    std::vector<uint64_t> sums, across;
  };
  std::vector<Gathered> gathered(workers);
  const uint64_t fromH = from_.height, toH = to_.height;
  const size_t rowSums = size_t(to_.width) * 3;
  auto take = [&](unsigned worker, uint32_t y, uint32_t x, const uint8_t* records, size_t count) {
    Gathered& g = gathered[worker];
    if (g.sums.empty()) {
      g.sums.assign(outputSums, 0);
      g.across.assign(rowSums + 3, 0);
    }
    RunsAcross runs(from_.width, from_.width, to_.width, g.across.data(), x);
    const uint32_t firstColumn = runs.Column();
    runs.Add(records, count * six_rn::kRecordSize);  // the walk has found they fit
    const size_t from = size_t(firstColumn) * 3,
                 end = std::min<size_t>(size_t(runs.Column()) * 3 + 3, rowSums);
    // Line y spans [y * to, (y + 1) * to) down, output row r [r * from, (r + 1) * from).
    const uint64_t top = uint64_t(y) * toH, bottom = top + toH;
    for (uint64_t r = top / fromH; r * fromH < bottom; ++r) {
      const uint64_t weight = std::min((r + 1) * fromH, bottom) - std::max(r * fromH, top);
      uint64_t* sums = &g.sums[size_t(r) * rowSums];
      for (size_t k = from; k < end; ++k) sums[k] += weight * g.across[k];
    }
    std::fill(g.across.begin() + long(from),
              g.across.begin() + long(std::min(size_t(runs.Column()) * 3 + 3, rowSums + 3)), 0);
  };
  Expected<bool> handed = file_->IndexHandingOn(workers, take);
  if (!handed) return handed.GetError();
  if (!*handed) return {};  // the rows are made from the lines
  made_.resize(outputSums);
  const uint64_t whole = uint64_t(from_.width) * from_.height;
  for (size_t k = 0; k < outputSums; ++k) {
    uint64_t sum = 0;
    for (const Gathered& g : gathered) sum += g.sums.empty() ? 0 : g.sums[k];
    made_[k] = uint8_t((sum + whole / 2) / whole);
  }
  madeFrom_ = 0;
  madeRows_ = to_.height;
  return {};
}

Status ShrunkRows::NextRow(uint8_t* rgb) {
  if (next_ >= to_.height) {
    return Fail(ErrorCode::kArgument, "all " + Number(to_.height) + " rows are made");
  }
  if (sequential_ != nullptr) {
    KORV_TRY(sequential_->Row(next_, rgb));
  } else {
    if (next_ == failedAt_) return failure_;
    if (next_ >= madeFrom_ + madeRows_) MakeRows();
    if (next_ == failedAt_) return failure_;
    const size_t rowBytes = size_t(to_.width) * 3;
    std::memcpy(rgb, &made_[(next_ - madeFrom_) * rowBytes], rowBytes);
  }
  ++next_;
  return {};
}

}  // namespace korv::codec
