/*
 * Decodes a picture's rows on a worker thread and hands them out in order through a fixed set of
 * row buffers. The buffers circulate: the worker takes one from `free_`, fills it and queues it on
 * `ready_`, and DecodeRow copies the front one out and gives it back. One mutex guards both lists
 * and the stop and failure flags, and one condition variable wakes either side.
 */
#include "6rntool/read_ahead.h"

#include <algorithm>
#include <cstring>

#include "codec/parallel.h"

namespace sixrntool {
namespace {

constexpr size_t kAheadBytes = 4 << 20;     // decoded rows waiting, at most about
constexpr uint64_t kAheadPixels = 1 << 20;  // smaller pictures are decoded where asked

}  // namespace

bool WorthReadingAhead(const DecodedRows& rows) {
  return uint64_t(rows.width()) * rows.height() >= kAheadPixels && korv::codec::UsableCores() > 1;
}

ReadAhead::ReadAhead(std::unique_ptr<DecodedRows> rows)
    : rows_(std::move(rows)), rowBytes_(size_t(rows_->width()) * 3) {
  SetPictureSize(rows_->width(), rows_->height());
  // A row of 4000 pixels is 12000 bytes, so 4194304 / 12000 gives 349 buffers. Very wide rows
  // still get 2, and a width of 0 does not divide by zero.
  const size_t buffers = std::clamp<size_t>(kAheadBytes / std::max<size_t>(rowBytes_, 1), 2, 1024);
  for (size_t i = 0; i < buffers; ++i) free_.emplace_back(new uint8_t[rowBytes_]);
  decoder_ = std::thread([this] { DecodeAll(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  decoder_.join();
}

void ReadAhead::DecodeAll() {
  for (uint32_t y = 0; y < height(); ++y) {
    std::unique_ptr<uint8_t[]> row;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
      if (stop_) return;
      row = std::move(free_.back());
      free_.pop_back();
    }
    // Decoded outside the lock, so the encoder can take finished rows meanwhile.
    const bool decoded = rows_->DecodeRow(y, row.get());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (decoded) {
        ready_.push_back(std::move(row));
      } else {
        failed_ = true;
        failure_ = rows_->error();
      }
    }
    changed_.notify_all();
    if (!decoded) return;
  }
}

bool ReadAhead::DecodeRow(uint32_t, uint8_t* bgr) {
  std::unique_ptr<uint8_t[]> row;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || !ready_.empty(); });
    // Rows decoded before a failure are still delivered; the failure shows only once the queue is
    // empty.
    if (ready_.empty()) {
      error_ = failure_;
      return false;
    }
    row = std::move(ready_.front());
    ready_.pop_front();
  }
  std::memcpy(bgr, row.get(), rowBytes_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(row));
  }
  changed_.notify_all();
  return true;
}

}  // namespace sixrntool
