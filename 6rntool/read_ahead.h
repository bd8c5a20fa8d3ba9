// A picture's rows decoded on a thread of their own, up to a few megabytes
// ahead of the encoder that asks for them, so that decoding a large PNG or
// JPEG and encoding its rows take the time of the slower, not of both.
// Each row is copied once, from the decoder's buffer into the encoder's
// bytes; a failed row stops the decoding and is the row the encoder sees
// fail, with the decoder's words.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "6rntool/png_jpeg/decoded_rows.h"

namespace sixrntool {

class ReadAhead : public DecodedRows {
 public:
  // Starts decoding `rows` from the top.
  explicit ReadAhead(std::unique_ptr<DecodedRows> rows);
  ~ReadAhead() override;

  // The rows are asked for in order from 0, as DecodedRows says.
  bool DecodeRow(uint32_t y, uint8_t* bgr) override;

 private:
  void DecodeAll();  // the decoding thread

  std::unique_ptr<DecodedRows> rows_;
  size_t rowBytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<uint8_t[]>> ready_;  // decoded, in order
  std::vector<std::unique_ptr<uint8_t[]>> free_;  // to decode into
  bool failed_ = false;                           // the next row could not be decoded
  std::string failure_;
  bool stop_ = false;
  std::thread decoder_;
};

// Rows worth a thread: a large picture, with a second core to run on.
bool WorthReadingAhead(const DecodedRows& rows);

}  // namespace sixrntool
