#include "png/png_writer.h"

#include <libdeflate.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace korv {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kBytesPerPixel = 3;
constexpr size_t kStripBytes = 512 * 1024;  // filtered bytes a strip gathers, about
constexpr size_t kWindow = 32768;           // deflate's look-back
constexpr unsigned kMostThreads = 64;

void PutBe32(uint8_t* at, uint32_t v) {
  at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v);
}

// The stream the PNG goes to, and the cause of the first write that failed
// on it: after that nothing more is written.
class PngStream {
 public:
  explicit PngStream(std::FILE* file) : file_(file) {}

  void Put(const void* data, size_t length) {
    if (!failed_ && length > 0 && std::fwrite(data, 1, length, file_) != length) Failed();
  }
  // What is still buffered goes out: a full disk may only show here.
  bool Flush() {
    if (!failed_ && std::fflush(file_) != 0) Failed();
    return !failed_;
  }
  bool failed() const { return failed_; }
  // The text goes after the file's name; the cause is the errno.
  Error Failure() const {
    if (cause_ == ENOSPC || cause_ == EDQUOT) {
      return Error{"cannot be written: disk full", 0, cause_};
    }
    return Error{cause_ == 0 ? "cannot be written"
                             : std::string("cannot be written: ") + std::strerror(cause_),
                 0, cause_};
  }

 private:
  void Failed() {
    failed_ = true;
    cause_ = errno;
  }

  std::FILE* file_;
  bool failed_ = false;
  int cause_ = 0;
};

// One chunk: length, type, data, and the CRC of type and data.
void WriteChunk(PngStream& out, const char* type, const uint8_t* data, size_t length) {
  uint8_t head[8];
  PutBe32(head, uint32_t(length));
  std::memcpy(head + 4, type, 4);
  uint32_t crc = uint32_t(crc32(0, head + 4, 4));
  if (length > 0) crc = uint32_t(crc32_z(crc, data, length));  // a null buffer would restart the CRC
  uint8_t tail[4];
  PutBe32(tail, crc);
  out.Put(head, 8);
  out.Put(data, length);
  out.Put(tail, 4);
}

// A filtered byte's weight in libpng's choice: its value taken as signed.
inline uint32_t Weight(int filtered) {
  return uint32_t(std::abs(int(int8_t(uint8_t(filtered)))));
}

// Paeth's predictor with the distances worked out from the neighbours alone,
// so that the loops over a row have no branch.
inline int Paeth(int left, int up, int upLeft) {
  const int toLeft = std::abs(up - upLeft), toUp = std::abs(left - upLeft);
  const int toUpLeft = std::abs(left + up - 2 * upLeft);
  const int upOrUpLeft = toUp <= toUpLeft ? up : upLeft;
  return toLeft <= toUp && toLeft <= toUpLeft ? left : upOrUpLeft;
}

// Whether a row has at most this many colours, as a drawing's rows have
// (flat areas, text, lines) and a photograph's do not.
constexpr size_t kDrawnColours = 16;

bool IsDrawn(const uint8_t* row, size_t length) {
  uint32_t seen[kDrawnColours];
  size_t count = 0;
  uint32_t previous = ~0u;
  for (size_t i = 0; i + kBytesPerPixel <= length; i += kBytesPerPixel) {
    const uint32_t colour =
        uint32_t(row[i]) | uint32_t(row[i + 1]) << 8 | uint32_t(row[i + 2]) << 16;
    if (colour == previous) continue;
    previous = colour;
    if (std::find(seen, seen + count, colour) != seen + count) continue;
    if (count == kDrawnColours) return false;
    seen[count++] = colour;
  }
  return true;
}

// Filters a row as libpng chooses: of the five filters, the one whose bytes,
// taken as signed, add up to least is kept (the first of equals), but for a
// drawn row that no filter predicts whole: that one is left unfiltered, so
// that its text and patterns repeat byte for byte wherever they repeat in
// the picture, which deflate finds, where a filter would make each copy
// depend on what lies around it. The five sums come from one pass over the
// row, and only the chosen filter is written. `prior` is the row above,
// zeros for the first row; `out` receives the filter byte and the row.
// Returns whether the row is drawn (or predicted whole).
bool FilterRow(const uint8_t* row, const uint8_t* prior, size_t length, uint8_t* out) {
  constexpr size_t b = kBytesPerPixel;
  const size_t first = std::min(b, length);  // the bytes with no pixel on their left
  uint32_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
  for (size_t i = 0; i < first; ++i) {
    const int x = row[i], above = prior[i];
    none += Weight(x), sub += Weight(x), up += Weight(x - above);
    average += Weight(x - (above >> 1)), paeth += Weight(x - above);
  }
  for (size_t i = b; i < length; ++i) {
    const int x = row[i], left = row[i - b], above = prior[i], upLeft = prior[i - b];
    none += Weight(x), sub += Weight(x - left), up += Weight(x - above);
    average += Weight(x - ((left + above) >> 1)), paeth += Weight(x - Paeth(left, above, upLeft));
  }
  const uint32_t costs[5] = {none, sub, up, average, paeth};
  uint8_t type = uint8_t(std::min_element(costs, costs + 5) - costs);
  const bool drawn = costs[type] == 0 || IsDrawn(row, length);
  if (costs[type] > 0 && drawn) type = 0;
  out[0] = type;
  uint8_t* t = out + 1;
  switch (type) {
    case 0:
      std::memcpy(t, row, length);
      break;
    case 1:
      std::memcpy(t, row, first);
      for (size_t i = b; i < length; ++i) t[i] = uint8_t(row[i] - row[i - b]);
      break;
    case 2:
      for (size_t i = 0; i < length; ++i) t[i] = uint8_t(row[i] - prior[i]);
      break;
    case 3:
      for (size_t i = 0; i < first; ++i) t[i] = uint8_t(row[i] - (prior[i] >> 1));
      for (size_t i = b; i < length; ++i) t[i] = uint8_t(row[i] - ((row[i - b] + prior[i]) >> 1));
      break;
    default:
      for (size_t i = 0; i < first; ++i) t[i] = uint8_t(row[i] - prior[i]);
      for (size_t i = b; i < length; ++i)
        t[i] = uint8_t(row[i] - Paeth(row[i - b], prior[i], prior[i - b]));
  }
  return drawn;
}

// How a strip is deflated depends on what it shows. Photographs, whose
// filtered bytes vary, are deflated on their own with libdeflate, a third
// the time of zlib's same level and no larger (their matches are short and
// near, so the 32 KB in front of the strip would add little). Drawn strips
// (flat areas, text, patterns) are deflated with zlib primed with the 32 KB
// of filtered rows in front of them, at the writer's level: their matches
// reach back across the strip's start, and zlib is about as fast there.
// Both kinds follow each other in the one stream.
constexpr int kPhotographLevel[10] = {0, 1, 2, 3, 3, 4, 4, 6, 9, 12};  // libdeflate's 0 to 12

// A photographic strip that libdeflate brings below this part of its size
// repeats more than a photograph does (a render's smooth shading): zlib
// primed may do better, and is tried. One that stays above the other part
// is mostly noise, whose matches cost more than they save: Huffman codes
// alone may do better, and are tried, unless nothing shrinks it at all.
// The smaller is kept.
constexpr size_t kRepeatsRatio = 8;
constexpr size_t kNoiseRatio = 2;
// One between the first part and this one is grain on smooth shading
// (film grain, a sensor's noise at a small size, a render's dither), where
// libdeflate's longer search finds a tenth more matches: it is deflated
// again at the level below, from the writer's level 6 up (0: not again),
// and the smaller is kept. A photograph's detail stays above it.
constexpr size_t kGrainRatio = 4;
constexpr int kGrainLevel[10] = {0, 0, 0, 0, 0, 0, 7, 9, 10, 12};  // libdeflate's
// A picture of at most this many strips (about 1.4 million pixels, what the
// web and the desktop mostly show) costs a fraction of a second whatever is
// tried, so each of its photographic strips but the noisy ones gets the
// longer search too, and all of them zlib's filtered strategy (libpng's and
// Pillow's), which a sensor's fine grain suits best: the smallest is kept,
// so such a picture is never larger than those libraries write it.
constexpr uint32_t kThoroughStrips = 8;
// zlib runs on such a strip only where it wins on the strip's first bytes.
constexpr size_t kFilteredSample = 96 * 1024;

// One strip of rows and what its compression made of it. `rows` holds,
// in front of the strip's own rows, the rows its dictionary is filtered
// from, and one more above them as their prior row (none at the top).
struct Strip {
  std::vector<uint8_t> rows;
  uint32_t leadRows = 0;   // rows in front of the strip's own
  bool priorOnly = false;  // the first lead row only serves as the prior row
  uint32_t ownRows = 0;
  bool last = false;
  bool thorough = false;  // a small picture's: every trial

  std::vector<uint8_t> compressed;
  uint32_t adler = 1;
  uint64_t filteredLength = 0;
  bool failed = false;
  bool done = false;
};

// What a thread keeps from strip to strip: the compressor of photographs,
// an inflater that walks the blocks of what it made, and scratch.
class StripCompressor {
 public:
  StripCompressor(size_t rowBytes, int level)
      : rowBytes_(rowBytes),
        level_(level),
        deflater_(libdeflate_alloc_compressor(kPhotographLevel[level])) {
    ready_ = deflater_ != nullptr && inflateInit2(&inflater_, -15) == Z_OK;
  }
  ~StripCompressor() {
    inflateEnd(&inflater_);
    if (deflater_ != nullptr) libdeflate_free_compressor(deflater_);
    if (grainDeflater_ != nullptr) libdeflate_free_compressor(grainDeflater_);
  }
  StripCompressor(const StripCompressor&) = delete;
  StripCompressor& operator=(const StripCompressor&) = delete;

  void Compress(Strip& s) {
    s.failed = true;
    if (!ready_) return;
    const size_t filteredRow = rowBytes_ + 1;
    const uint32_t total = s.leadRows + s.ownRows;
    filtered_.resize(size_t(total) * filteredRow);
    zeros_.resize(rowBytes_);
    const uint32_t from = s.priorOnly ? 1 : 0;
    uint32_t drawnRows = 0;
    for (uint32_t r = from; r < total; ++r) {
      const uint8_t* prior = r == 0 ? zeros_.data() : &s.rows[size_t(r - 1) * rowBytes_];
      const bool drawn = FilterRow(&s.rows[size_t(r) * rowBytes_], prior, rowBytes_,
                                   &filtered_[size_t(r) * filteredRow]);
      drawnRows += r >= s.leadRows && drawn;
    }
    const uint8_t* data = &filtered_[size_t(s.leadRows) * filteredRow];
    const size_t length = size_t(s.ownRows) * filteredRow;
    const size_t dictionaryLength = std::min(kWindow, size_t(s.leadRows - from) * filteredRow);
    const uint8_t* dictionary = data - dictionaryLength;
    if (drawnRows * 2 >= s.ownRows) {
      if (!DeflatePrimed(dictionary, dictionaryLength, data, length, s.last, Z_DEFAULT_STRATEGY,
                         s.compressed)) {
        return;
      }
    } else {
      if (!DeflateAlone(deflater_, data, length, s.compressed)) return;
      // What libdeflate made of it tells which other deflate may do better:
      // its longer search for grain, zlib primed for a picture that repeats
      // (a render's smooth shading), Huffman codes alone for a photograph's
      // noise.
      size_t made = s.compressed.size();
      libdeflate_compressor* best = deflater_;
      const bool grainy = made * kRepeatsRatio >= length && made * kGrainRatio < length;
      const bool noisy = made * kNoiseRatio > length;
      if ((grainy || (s.thorough && !noisy)) && kGrainLevel[level_] > 0) {
        if (grainDeflater_ == nullptr) grainDeflater_ = libdeflate_alloc_compressor(kGrainLevel[level_]);
        if (grainDeflater_ != nullptr && DeflateAlone(grainDeflater_, data, length, other_) &&
            other_.size() < made) {
          s.compressed.swap(other_);
          made = s.compressed.size();
          best = grainDeflater_;
        }
      }
      const bool shrinks = made * 32 < length * 31;
      const int other = made * kRepeatsRatio < length                        ? Z_DEFAULT_STRATEGY
                        : s.thorough && shrinks && FilteredWins(best, data, length) ? Z_FILTERED
                        : noisy && shrinks                                    ? Z_HUFFMAN_ONLY
                                                                              : -1;
      bool joinable = s.last;  // zlib's strips end joinable already, as does the last one
      if (other >= 0) {
        if (!DeflatePrimed(dictionary, dictionaryLength, data, length, s.last, other, other_)) {
          return;
        }
        if (other_.size() < made) {
          s.compressed.swap(other_);
          joinable = true;
        }
      }
      if (!joinable && !ContinueAfter(s.compressed)) return;
    }
    s.adler = uint32_t(adler32_z(1, data, length));
    s.filteredLength = length;
    s.rows = {};
    s.failed = false;
  }

 private:
  static bool DeflateAlone(libdeflate_compressor* deflater, const uint8_t* data, size_t length,
                           std::vector<uint8_t>& compressed) {
    compressed.resize(libdeflate_deflate_compress_bound(deflater, length) + 5);
    const size_t made =
        libdeflate_deflate_compress(deflater, data, length, compressed.data(), compressed.size());
    compressed.resize(made);
    return made > 0;
  }

  // Whether zlib's filtered strategy makes less of the strip's first bytes
  // than the libdeflate compressor that did best on the whole strip: a
  // sample's verdict, so that zlib's slower search runs only where it wins.
  bool FilteredWins(libdeflate_compressor* best, const uint8_t* data, size_t length) {
    const size_t sample = std::min(length, kFilteredSample);
    if (!DeflateAlone(best, data, sample, other_)) return false;
    const size_t libdeflates = other_.size();
    return DeflatePrimed(nullptr, 0, data, sample, true, Z_FILTERED, other_) &&
           other_.size() < libdeflates;
  }

  // Raw deflate, the zlib header and checksum being written once for the
  // whole stream; a strip but the last ends on a byte boundary (a sync flush).
  bool DeflatePrimed(const uint8_t* dictionary, size_t dictionaryLength, const uint8_t* data,
                     size_t length, bool last, int strategy, std::vector<uint8_t>& compressed) {
    z_stream z{};
    if (deflateInit2(&z, level_, Z_DEFLATED, -15, 9, strategy) != Z_OK) {
      return false;
    }
    if (dictionaryLength > 0) deflateSetDictionary(&z, dictionary, uInt(dictionaryLength));
    compressed.resize(deflateBound(&z, uLong(length)) + 64);
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = uInt(length);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int status = Z_OK;
    size_t produced = 0;
    do {
      if (produced == compressed.size()) compressed.resize(compressed.size() * 2);
      z.next_out = compressed.data() + produced;
      z.avail_out = uInt(compressed.size() - produced);
      status = deflate(&z, flush);
      produced = compressed.size() - z.avail_out;
    } while (status == Z_OK && (z.avail_out == 0 || (last && status != Z_STREAM_END)));
    deflateEnd(&z);
    compressed.resize(produced);
    return status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR;
  }

  // A strip's deflate ends in a final block; for the next strip's blocks to
  // follow it in the one stream, that block is made an ordinary one and an
  // empty stored block brings the stream to a byte boundary (a sync flush).
  // Where the last block begins and the stream ends shows only by decoding
  // it, block by block.
  bool ContinueAfter(std::vector<uint8_t>& compressed) {
    if (inflateReset(&inflater_) != Z_OK) return false;
    inflater_.next_in = compressed.data();
    inflater_.avail_in = uInt(compressed.size());
    uint64_t lastBlock = 0;
    for (;;) {
      inflater_.next_out = scratch_;
      inflater_.avail_out = sizeof scratch_;
      const int status = inflate(&inflater_, Z_BLOCK);
      if (status != Z_OK) return false;  // the end of a final block comes first
      const bool atBlockEnd = (inflater_.data_type & 128) != 0;
      if (!atBlockEnd) continue;
      const uint64_t bit = uint64_t(inflater_.total_in) * 8 - (inflater_.data_type & 7);
      if ((inflater_.data_type & 64) == 0) {
        lastBlock = bit;
        continue;
      }
      if (inflater_.total_in != compressed.size()) return false;
      compressed[lastBlock / 8] &= uint8_t(~(1u << (lastBlock % 8)));
      const uint64_t unusedBits = uint64_t(compressed.size()) * 8 - bit;
      if (unusedBits < 3) compressed.push_back(0);  // the stored block's 3-bit header
      const uint8_t emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
      compressed.insert(compressed.end(), emptyStored, emptyStored + 4);
      return true;
    }
  }

  size_t rowBytes_;
  int level_;
  libdeflate_compressor* deflater_;
  libdeflate_compressor* grainDeflater_ = nullptr;  // made at the first grainy strip
  z_stream inflater_{};
  bool ready_ = false;
  std::vector<uint8_t> filtered_, zeros_, other_;
  uint8_t scratch_[65536];
};

// The strips in flight and the threads that compress them, in the order
// they were handed in.
class StripPool {
 public:
  // No threads: each strip is compressed as it is added, by the caller.
  StripPool(unsigned threads, size_t rowBytes, int level) : rowBytes_(rowBytes), level_(level) {
    if (threads == 0) inline_ = std::make_unique<StripCompressor>(rowBytes, level);
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~StripPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      waiting_.clear();  // strips not begun are not wanted any more
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  void Add(std::unique_ptr<Strip> strip) {
    Strip* s = strip.get();
    if (inline_ != nullptr) {
      inline_->Compress(*s);
      s->done = true;
      inFlight_.push_back(std::move(strip));
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      inFlight_.push_back(std::move(strip));
      waiting_.push_back(s);
    }
    wake_.notify_one();
  }
  size_t size() const { return inFlight_.size(); }

  // The oldest strip, once it is compressed.
  std::unique_ptr<Strip> TakeOldest() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return inFlight_.front()->done; });
    std::unique_ptr<Strip> s = std::move(inFlight_.front());
    inFlight_.pop_front();
    return s;
  }

 private:
  void Work() {
    StripCompressor compressor(rowBytes_, level_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Strip* s = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      compressor.Compress(*s);
      lock.lock();
      s->done = true;
      finished_.notify_all();
    }
  }

  size_t rowBytes_;
  int level_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::unique_ptr<Strip>> inFlight_;
  std::deque<Strip*> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::unique_ptr<StripCompressor> inline_;
};

// The zlib stream's two-byte header: deflate with a 32 KB window, the
// level's class, no preset dictionary.
void ZlibHeader(int level, uint8_t* header) {
  const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  header[0] = 0x78;
  header[1] = uint8_t(levelClass << 6);
  header[1] = uint8_t(header[1] + 31 - (header[0] * 256 + header[1]) % 31);
}

// The cores this process may run on.
unsigned UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

PngRowSource RowsOf(const uint8_t* rgb, uint32_t width) {
  const size_t rowBytes = size_t(width) * 3;
  return [rgb, rowBytes](uint8_t* row) mutable {
    std::memcpy(row, rgb, rowBytes);
    rgb += rowBytes;
    return Status{};
  };
}

Status WritePng(std::FILE* file, uint32_t width, uint32_t height, const PngRowSource& nextRow,
                const PngOptions& options) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    return Error{"PNG: a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels cannot be written"};
  }
  const int level = std::clamp(options.level, 0, 9);
  const size_t rowBytes = size_t(width) * kBytesPerPixel;
  const uint32_t stripRows = uint32_t(std::clamp<size_t>(kStripBytes / (rowBytes + 1), 1, height));
  const uint32_t strips = (height + stripRows - 1) / stripRows;
  const unsigned threads = std::min(std::clamp(options.threads == 0 ? UsableCores() : options.threads,
                                               1u, kMostThreads),
                                    strips);

  const uint32_t dictionaryRows = uint32_t((kWindow + rowBytes) / (rowBytes + 1));

  PngStream out(file);
  out.Put(kSignature, 8);
  uint8_t header[13];
  PutBe32(header, width);
  PutBe32(header + 4, height);
  header[8] = 8;   // bits a channel
  header[9] = 2;   // RGB
  header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, not interlaced
  WriteChunk(out, "IHDR", header, sizeof header);
  for (const auto& [keyword, text] : options.text) {
    std::vector<uint8_t> entry(keyword.begin(), keyword.end());
    entry.push_back(0);
    entry.insert(entry.end(), text.begin(), text.end());
    WriteChunk(out, "tEXt", entry.data(), entry.size());
  }

  uint32_t adler = 1;
  // The last rows handed in, for the next strip's dictionary and prior row.
  std::deque<std::vector<uint8_t>> recent;
  bool first = true;
  auto writeStrip = [&](Strip& s) {
    std::vector<uint8_t>& idat = s.compressed;
    if (first) {
      uint8_t zlib[2];
      ZlibHeader(level, zlib);
      idat.insert(idat.begin(), zlib, zlib + 2);
      first = false;
    }
    adler = uint32_t(adler32_combine(adler, s.adler, z_off_t(s.filteredLength)));
    if (s.last) {
      uint8_t check[4];
      PutBe32(check, adler);
      idat.insert(idat.end(), check, check + 4);
    }
    WriteChunk(out, "IDAT", idat.data(), idat.size());
  };

  Status status;
  bool compressed = true;
  {
    // One strip, or one core to run on: the strips are compressed where
    // the rows are read, and no thread is started.
    const bool alone = strips == 1 || (options.threads == 0 && threads == 1);
    StripPool pool(alone ? 0 : threads, rowBytes, level);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < height && status && compressed && !out.failed();) {
      auto strip = std::make_unique<Strip>();
      strip->leadRows = uint32_t(recent.size());
      strip->priorOnly = y > 0 && recent.size() == size_t(dictionaryRows) + 1;
      strip->ownRows = std::min(stripRows, height - y);
      strip->last = y + strip->ownRows == height;
      strip->thorough = strips <= kThoroughStrips;
      strip->rows.reserve(size_t(strip->leadRows + strip->ownRows) * rowBytes);
      for (const std::vector<uint8_t>& r : recent) {
        strip->rows.insert(strip->rows.end(), r.begin(), r.end());
      }
      for (uint32_t i = 0; i < strip->ownRows && status; ++i) {
        status = nextRow(row.data());
        strip->rows.insert(strip->rows.end(), row.begin(), row.end());
        recent.push_back(row);
        if (recent.size() > size_t(dictionaryRows) + 1) recent.pop_front();
      }
      if (!status) break;
      y += strip->ownRows;
      pool.Add(std::move(strip));
      // A few strips a thread are in flight; the oldest is written first.
      while (pool.size() >= 2 * size_t(threads) || (y == height && pool.size() > 0)) {
        std::unique_ptr<Strip> done = pool.TakeOldest();
        if (done->failed) {
          compressed = false;
          break;
        }
        writeStrip(*done);
        if (out.failed()) break;
      }
    }
  }
  if (!status) return status;
  if (!compressed) return Error{"PNG: zlib cannot compress the picture"};
  WriteChunk(out, "IEND", nullptr, 0);
  if (!out.Flush()) return out.Failure();
  return {};
}

}  // namespace korv
