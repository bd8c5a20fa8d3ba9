#include "png/png_writer.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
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

uint32_t Cost(const uint8_t* filtered, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
  return sum;
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// Filters a row as libpng chooses: each of the five filters is tried and
// the one whose bytes, taken as signed, add up to least is kept (the first
// of equals). `prior` is the row above, zeros for the first row. `out`
// receives the filter byte and the row; `trial` is scratch of the same size.
void FilterRow(const uint8_t* row, const uint8_t* prior, size_t length, uint8_t* out,
               uint8_t* trial) {
  constexpr size_t b = kBytesPerPixel;
  out[0] = 0;
  std::memcpy(out + 1, row, length);
  uint32_t best = Cost(out + 1, length);
  for (uint8_t type = 1; type <= 4; ++type) {
    trial[0] = type;
    uint8_t* t = trial + 1;
    for (size_t i = 0; i < length; ++i) {
      const int left = i >= b ? row[i - b] : 0;
      const int up = prior[i];
      const int upLeft = i >= b ? prior[i - b] : 0;
      int predicted = 0;
      if (type == 1) predicted = left;
      if (type == 2) predicted = up;
      if (type == 3) predicted = (left + up) / 2;
      if (type == 4) predicted = Paeth(left, up, upLeft);
      t[i] = uint8_t(row[i] - predicted);
    }
    const uint32_t cost = Cost(t, length);
    if (cost < best) {
      best = cost;
      std::memcpy(out, trial, length + 1);
    }
  }
}

// One strip of rows and what its compression made of it. `rows` holds,
// in front of the strip's own rows, the rows its dictionary is filtered
// from, and one more above them as their prior row (none at the top).
struct Strip {
  std::vector<uint8_t> rows;
  uint32_t leadRows = 0;  // rows in front of the strip's own
  bool priorOnly = false; // the first lead row only serves as the prior row
  uint32_t ownRows = 0;
  bool last = false;

  std::vector<uint8_t> compressed;
  uint32_t adler = 1;
  uint64_t filteredLength = 0;
  bool failed = false;
  bool done = false;
};

void CompressStrip(Strip& s, size_t rowBytes, int level) {
  const size_t filteredRow = rowBytes + 1;
  const uint32_t total = s.leadRows + s.ownRows;
  std::vector<uint8_t> filtered(size_t(total) * filteredRow), trial(filteredRow);
  const std::vector<uint8_t> zeros(rowBytes, 0);
  const uint32_t from = s.priorOnly ? 1 : 0;
  for (uint32_t r = from; r < total; ++r) {
    const uint8_t* prior = r == 0 ? zeros.data() : &s.rows[size_t(r - 1) * rowBytes];
    FilterRow(&s.rows[size_t(r) * rowBytes], prior, rowBytes, &filtered[size_t(r) * filteredRow],
              trial.data());
  }
  const uint8_t* dictionaryEnd = &filtered[size_t(s.leadRows) * filteredRow];
  const size_t dictionaryLength =
      std::min(kWindow, size_t(s.leadRows - from) * filteredRow);
  const uint8_t* data = dictionaryEnd;
  const size_t length = size_t(s.ownRows) * filteredRow;

  z_stream z{};
  // Raw deflate: the zlib header and checksum are written once for the
  // whole stream. Filtered rows compress best with the filtered strategy.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
    s.failed = true;
    return;
  }
  if (dictionaryLength > 0) {
    deflateSetDictionary(&z, dictionaryEnd - dictionaryLength, uInt(dictionaryLength));
  }
  s.compressed.resize(deflateBound(&z, uLong(length)) + 64);
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = uInt(length);
  const int flush = s.last ? Z_FINISH : Z_SYNC_FLUSH;  // a strip ends on a byte boundary
  int status = Z_OK;
  size_t produced = 0;
  do {
    if (produced == s.compressed.size()) s.compressed.resize(s.compressed.size() * 2);
    z.next_out = s.compressed.data() + produced;
    z.avail_out = uInt(s.compressed.size() - produced);
    status = deflate(&z, flush);
    produced = s.compressed.size() - z.avail_out;
  } while (status == Z_OK && (z.avail_out == 0 || (s.last && status != Z_STREAM_END)));
  deflateEnd(&z);
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
    s.failed = true;
    return;
  }
  s.compressed.resize(produced);
  s.adler = uint32_t(adler32_z(1, data, length));
  s.filteredLength = length;
  s.rows = {};
}

// The strips in flight and the threads that compress them, in the order
// they were handed in.
class StripPool {
 public:
  StripPool(unsigned threads, size_t rowBytes, int level) : rowBytes_(rowBytes), level_(level) {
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
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Strip* s = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      CompressStrip(*s, rowBytes_, level_);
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

  // The last rows handed in, for the next strip's dictionary and prior row.
  std::deque<std::vector<uint8_t>> recent;
  uint32_t adler = 1;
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
    StripPool pool(threads, rowBytes, level);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < height && status && compressed && !out.failed();) {
      auto strip = std::make_unique<Strip>();
      strip->leadRows = uint32_t(recent.size());
      strip->priorOnly = y > 0 && recent.size() == size_t(dictionaryRows) + 1;
      strip->ownRows = std::min(stripRows, height - y);
      strip->last = y + strip->ownRows == height;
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
