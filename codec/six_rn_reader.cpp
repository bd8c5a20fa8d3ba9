#include "codec/six_rn_reader.h"

#include <algorithm>

#include "base/byte_order.h"
#include "codec/errors.h"
#include "codec/parallel.h"
#include "codec/six_rn.h"

namespace korv::codec {
namespace {

using six_rn::kHeaderSize;
using six_rn::kPlainPixelSize;
using six_rn::kRecordSize;

constexpr size_t kChunkRecords = 10922;  // about 64 KB read at a time
constexpr uint64_t kWindowBytes = kChunkRecords * kRecordSize;
// Records worth a thread of their own when indexing.
constexpr uint64_t kRecordsPerThread = uint64_t(1) << 20;
constexpr unsigned kPiecesPerThread = 4;

std::string LayoutFault(const SixRnFacts& f) {
  if (!f.headerComplete) {
    return "the file has " + Number(f.fileSize) + " bytes, fewer than its " + Number(kHeaderSize) +
           "-byte header";
  }
  if (f.plain()) {
    const uint64_t needed = uint64_t(kPlainPixelSize) * f.width * f.height;
    if (f.dataLength < needed) {
      return "plain data of " + Number(f.dataLength) + " bytes, not 4 x " + Number(f.width) +
             " x " + Number(f.height) + " = " + Number(needed);
    }
    return "";
  }
  if (f.encoded()) {
    if (f.dataLength % kRecordSize != 0) {
      return "encoded data of " + Number(f.dataLength) +
             " bytes is not a whole number of 6-byte records";
    }
    return "";
  }
  return "unknown layout " + Number(f.layout);
}

}  // namespace

bool SixRnFacts::encoded() const {
  return layout == six_rn::kEncoded;
}
bool SixRnFacts::plain() const {
  return layout == six_rn::kPlain;
}

std::string OdditiesText(uint64_t unusedBytes, uint64_t emptyRuns) {
  std::string text;
  if (unusedBytes > 0) text = Number(unusedBytes) + " data bytes in front of the first line";
  if (emptyRuns > 0) {
    if (!text.empty()) text += ", ";
    text += Number(emptyRuns) + (emptyRuns == 1 ? " run" : " runs") + " of count 0";
  }
  return text;
}

std::string SixRnFacts::Oddities() const {
  return OdditiesText(unusedBytes, emptyRuns);
}

Expected<std::unique_ptr<SixRnReader>> SixRnReader::Open(std::unique_ptr<Source> source,
                                                         const Options& options) {
  if (source == nullptr) return Fail(ErrorCode::kArgument, "no source");
  std::unique_ptr<SixRnReader> reader(new SixRnReader(std::move(source)));
  SixRnFacts& facts = reader->facts_;
  reader->threads_ = options.threads;
  facts.fileSize = reader->source_->Size();
  uint8_t header[kHeaderSize];
  Expected<size_t> got = reader->source_->ReadAt(0, header, kHeaderSize);
  if (!got) return got.GetError();
  facts.headerComplete = *got == kHeaderSize && facts.fileSize >= kHeaderSize;
  if (facts.headerComplete) {
    facts.width = six_rn::HeaderWidth(header);
    facts.height = six_rn::HeaderHeight(header);
    facts.layout = six_rn::HeaderLayout(header);
    facts.dataLength = facts.fileSize - kHeaderSize;
    if (facts.encoded()) facts.records = facts.dataLength / kRecordSize;
    KORV_TRY(CheckBudget(facts.width, facts.height, options));
  }
  facts.fault = LayoutFault(facts);
  return reader;
}

Expected<bool> SixRnReader::ReadAt(uint64_t dataOffset, uint8_t* bytes, size_t count) {
  return ReadWhole(*source_, kHeaderSize + dataOffset, bytes, count);
}

Status SixRnReader::Index() {
  if (!facts_.indexed) {
    KORV_TRY(Walk());
    facts_.indexed = true;
  }
  if (!facts_.fault.empty()) return Fail(ErrorCode::kFormat, facts_.fault);
  return {};
}

bool SixRnReader::StartWalk() {
  lineStart_.clear();
  line_ = 0;
  if (!facts_.fault.empty()) return false;
  const uint32_t width = facts_.width, height = facts_.height;
  if (facts_.plain()) {
    // The decoder takes the lines from the end: the picture is the data's last bytes.
    const uint64_t lineBytes = uint64_t(kPlainPixelSize) * width;
    facts_.unusedBytes = facts_.dataLength - lineBytes * height;
    for (uint32_t y = 0; y <= height; ++y) lineStart_.push_back(facts_.unusedBytes + lineBytes * y);
    return false;
  }
  // Every line needs a record: a header promising more lines than there
  // are records is refused before anything is walked or written.
  if (width > 0 && facts_.records < height) {
    facts_.fault = Number(facts_.records) + " records cannot make " + Number(height) + " lines";
    return false;
  }
  lineStart_.assign(size_t(height) + 1, 0);
  lineStart_[height] = facts_.dataLength;
  facts_.emptyRuns = 0;  // counted afresh by the walk, should an earlier one have failed
  return true;
}

Expected<bool> SixRnReader::IndexHandingOn(unsigned threads, const WalkedRecords& take) {
  if (facts_.indexed || !StartWalk() || facts_.width == 0 || facts_.records == 0) {
    KORV_TRY(Index());
    return false;
  }
  if (!source_->ConcurrentReads()) threads = 1;
  KORV_TRY(WalkInPieces(std::max(threads, 1u), &take));
  facts_.indexed = true;
  if (!facts_.fault.empty()) return Fail(ErrorCode::kFormat, facts_.fault);
  return true;
}

Status SixRnReader::Walk() {
  if (!StartWalk()) return {};
  const uint32_t width = facts_.width, height = facts_.height;
  if (width > 0 && facts_.records > 1 && source_->ConcurrentReads()) {
    const unsigned threads = threads_ != 0                         ? threads_
                             : facts_.records >= kRecordsPerThread ? UsableCores()
                                                                   : 1;
    if (threads > 1) return WalkInPieces(threads, nullptr);
  }
  uint64_t next = facts_.records;  // records in front of the walk
  uint64_t chunkFirst = next;      // record index of chunk_[0]
  for (uint32_t done = 0; done < height; ++done) {
    const uint32_t y = height - 1 - done;
    uint32_t sum = 0;  // 32 bits: counts cannot wrap past the width
    while (sum < width) {
      if (next == 0) {
        facts_.fault = "the data ends in line " + Number(y) + " with " + Number(sum) + " of " +
                       Number(width) + " pixels found";
        return {};
      }
      if (next == chunkFirst) {
        const uint64_t n = std::min<uint64_t>(next, kChunkRecords);
        chunkFirst = next - n;
        chunk_.resize(size_t(n) * kRecordSize);
        Expected<bool> read = ReadAt(chunkFirst * kRecordSize, chunk_.data(), chunk_.size());
        if (!read) return read.GetError();
        if (!*read) return Fail(ErrorCode::kChanged, "read error");
      }
      --next;
      const uint16_t count = korv::ReadLe16(&chunk_[(next - chunkFirst) * kRecordSize + 4]);
      if (count == 0) ++facts_.emptyRuns;
      sum += count;
      if (sum > width) {
        facts_.fault =
            "line " + Number(y) + " adds up to " + Number(sum) + ", not " + Number(width);
        return {};
      }
    }
    lineStart_[y] = next * kRecordSize;
  }
  facts_.unusedBytes = next * kRecordSize;
  return {};
}

// The walk of Walk, in pieces of the records on threads of their own. A
// record's line follows from the counts behind it: with S the sum of the
// counts after record k, k belongs to the (S / width)-th line from the
// end, and ends that line where the sum with its own count reaches the
// next multiple of the width; passing it is the line's fault. Each piece
// first adds up its counts, which gives every piece the sum behind it,
// then finds its lines' starts and first fault; the fault nearest the
// data's end is the walk's.
Status SixRnReader::WalkInPieces(unsigned threads, const WalkedRecords* take) {
  const uint32_t width = facts_.width, height = facts_.height;
  const uint64_t records = facts_.records, pixels = uint64_t(width) * height;
  // A few pieces a thread even out the threads' work; a single one needs
  // no sums of the pieces first.
  const unsigned pieces =
      threads == 1 ? 1
                   : unsigned(std::min<uint64_t>(uint64_t(threads) * kPiecesPerThread, records));
  struct Piece {
    uint64_t first = 0, end = 0;  // records [first, end)
    uint64_t counts = 0;          // their counts' sum
    uint64_t behind = 0;          // the counts' sum of the records after it
    uint64_t emptyRuns = 0;       // walked, up to the fault
    uint64_t walked = 0;          // the counts' sum from the data's end to where the walk ended
    bool reached = false;         // the walk found the first line's start, or lies in front of it
    bool faulty = false;
    uint32_t faultLine = 0;
    uint64_t faultSum = 0;
    Status read;
  };
  std::vector<Piece> piece(pieces);
  for (unsigned p = 0; p < pieces; ++p) {
    piece[p].first = records * p / pieces;
    piece[p].end = records * (p + 1) / pieces;
  }
  // Hands the records of the piece to `take(first, end, records)`, chunk by
  // chunk from the end, until it returns false.
  auto backwards = [&](Piece& at, auto&& take) {
    std::vector<uint8_t> chunk;
    for (uint64_t end = at.end; end > at.first;) {
      const uint64_t first = end - std::min<uint64_t>(end - at.first, kChunkRecords);
      chunk.resize(size_t(end - first) * kRecordSize);
      Expected<bool> read = ReadAt(first * kRecordSize, chunk.data(), chunk.size());
      if (!read || !*read) {
        at.read = read ? Status(Fail(ErrorCode::kChanged, "read error")) : Status(read.GetError());
        return;
      }
      if (!take(first, end, chunk.data())) return;
      end = first;
    }
  };
  // Piece 0 has nothing in front that needs its sum.
  RunOnWorkers(pieces - 1, threads, [&](unsigned k, unsigned) {
    Piece& at = piece[k + 1];
    backwards(at, [&](uint64_t first, uint64_t end, const uint8_t* chunk) {
      uint64_t counts = 0;
      for (uint64_t r = 0; r < end - first; ++r)
        counts += korv::ReadLe16(chunk + r * kRecordSize + 4);
      at.counts += counts;
      return true;
    });
  });
  for (unsigned p = pieces - 1; p > 0; --p) {
    KORV_TRY(piece[p].read);
    piece[p - 1].behind = piece[p].behind + piece[p].counts;
  }
  RunOnWorkers(pieces, threads, [&](unsigned p, unsigned worker) {
    Piece& at = piece[p];
    uint64_t sum = at.behind;
    at.reached = sum >= pixels;  // wholly in front of the first line
    if (at.reached) return;
    uint64_t lineEnd = (sum / width + 1) * width;
    backwards(at, [&](uint64_t first, uint64_t end, const uint8_t* chunk) {
      uint64_t k = end - first, handedFrom = k;  // records of the chunk not yet handed on
      uint64_t emptyRuns = 0;
      for (;;) {
        // The counts up to the line's end or the chunk's start.
        while (k > 0 && sum < lineEnd) {
          const uint16_t count = korv::ReadLe16(chunk + --k * kRecordSize + 4);
          emptyRuns += count == 0;
          sum += count;
        }
        if (sum < lineEnd) break;
        at.emptyRuns += emptyRuns;
        emptyRuns = 0;
        const uint32_t line = uint32_t(height - lineEnd / width);
        if (sum > lineEnd) {
          at.faulty = true;
          at.faultLine = line;
          at.faultSum = sum - (lineEnd - width);
          return false;
        }
        lineStart_[line] = (first + k) * kRecordSize;
        lineEnd += width;
        if (take != nullptr) {
          (*take)(worker, line, 0, chunk + k * kRecordSize, size_t(handedFrom - k));
          handedFrom = k;
        }
        if (sum >= pixels) {  // the first line's start: what is in front is not the picture's
          at.reached = true;
          return false;
        }
      }
      at.emptyRuns += emptyRuns;
      // The chunk began inside a line, lineEnd - sum pixels from its start.
      if (take != nullptr && handedFrom > 0) {
        (*take)(worker, uint32_t(height - lineEnd / width), uint32_t(lineEnd - sum), chunk,
                size_t(handedFrom));
      }
      at.walked = sum;
      return true;
    });
  });
  uint64_t emptyRuns = 0;
  bool reached = false;
  for (unsigned p = pieces; p-- > 0;) {
    reached = reached || piece[p].reached;
    KORV_TRY(piece[p].read);
    emptyRuns += piece[p].emptyRuns;
    if (piece[p].faulty) {
      facts_.emptyRuns = emptyRuns;
      facts_.fault = "line " + Number(piece[p].faultLine) + " adds up to " +
                     Number(piece[p].faultSum) + ", not " + Number(width);
      return {};
    }
  }
  facts_.emptyRuns = emptyRuns;
  if (!reached) {  // piece 0 walked to the data's start
    const uint64_t total = piece[0].walked;
    const uint64_t whole = total / width;
    facts_.fault = "the data ends in line " + Number(height - 1 - whole) + " with " +
                   Number(total - whole * width) + " of " + Number(width) + " pixels found";
    return {};
  }
  facts_.unusedBytes = lineStart_[0];
  return {};
}

Status SixRnReader::ReadRow(uint8_t* row, PixelOrder order) {
  KORV_TRY(Index());
  const uint32_t width = facts_.width;
  if (line_ >= facts_.height) {
    return Fail(ErrorCode::kArgument, "all " + Number(facts_.height) + " lines are read");
  }
  // Where red and blue go in the row.
  const int red = order == PixelOrder::kRgb ? 0 : 2, blue = 2 - red;
  const uint64_t from = lineStart_[line_], to = lineStart_[line_ + 1];
  auto readChunk = [&](uint64_t at, uint64_t end) -> Status {
    chunk_.resize(size_t(end - at));
    Expected<bool> read = ReadAt(at, chunk_.data(), chunk_.size());
    if (!read) return read.GetError();
    if (!*read) return Fail(ErrorCode::kChanged, "the data ends in line " + Number(line_));
    return {};
  };
  if (facts_.plain()) {
    KORV_TRY(readChunk(from, to));
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* pixel = &chunk_[kPlainPixelSize * x];
      row[3 * x + red] = pixel[0];
      row[3 * x + 1] = pixel[1];
      row[3 * x + blue] = pixel[2];
    }
  } else {
    // A chunk at a time: runs of count 0 can make a line's records many.
    uint32_t filled = 0;
    for (uint64_t at = from; at < to; at += chunk_.size()) {
      KORV_TRY(readChunk(at, std::min<uint64_t>(to, at + kChunkRecords * kRecordSize)));
      for (size_t k = 0; k < chunk_.size(); k += kRecordSize) {
        const six_rn::Record run = six_rn::ReadRecord(&chunk_[k]);
        if (filled + run.count > width) {
          return Fail(ErrorCode::kChanged, "line " + Number(line_) + " no longer adds up");
        }
        for (uint32_t x = filled; x < filled + run.count; ++x) {
          row[3 * x + red] = run.red;
          row[3 * x + 1] = run.green;
          row[3 * x + blue] = run.blue;
        }
        filled += run.count;
      }
    }
    if (filled != width) {
      return Fail(ErrorCode::kChanged, "line " + Number(line_) + " no longer adds up");
    }
  }
  ++line_;
  return {};
}

}  // namespace korv::codec

namespace korv::codec {

Status SixRnLineCursor::Read(uint32_t y, const Take& take) {
  const SixRnFacts& facts = file_.facts_;
  const uint64_t lineEnd = file_.lineStart_[y + 1];
  // Whole lines of a plain picture, whole records of an encoded one, fit
  // any window: windows start at a line's start and hold a whole number.
  const uint64_t unit = facts.plain() ? uint64_t(kPlainPixelSize) * facts.width : kRecordSize;
  const uint64_t windowBytes =
      std::max<uint64_t>(1, kWindowBytes / std::max<uint64_t>(unit, 1)) * unit;
  for (uint64_t at = file_.lineStart_[y]; at < lineEnd;) {
    const uint64_t windowEnd = windowStart_ + window_.size();
    if (at < windowStart_ || at >= windowEnd) {
      windowStart_ = at;
      window_.resize(size_t(std::min(windowBytes, facts.dataLength - at)));
      Expected<bool> read = file_.ReadAt(at, window_.data(), window_.size());
      if (!read || !*read) window_.clear();
      if (!read) return read.GetError();
      if (!*read) return Fail(ErrorCode::kChanged, "the data ends in line " + Number(y));
      continue;
    }
    const uint64_t end = std::min(lineEnd, windowEnd);
    take(&window_[size_t(at - windowStart_)], size_t(end - at));
    at = end;
  }
  return {};
}

}  // namespace korv::codec
