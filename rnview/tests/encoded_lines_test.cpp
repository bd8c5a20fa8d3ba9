// The viewer's reading of run records: line ends, counts of 0, the width
// and the screen's edge, refills of the file buffer, files that end early.
#include "rnview/encoded_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/gx/gx.h"
#include "rnview/tests/six_rn_files.h"

namespace rnview {
namespace {

// Lines painted from the records of an in-memory file, default colour order
// (a pixel's bytes are blue, green, red).
class LineReading : public ::testing::Test {
 protected:
  void SetUp() override { pc::gx::Reset(); }

  void Open(uint16_t width, const std::vector<RunRecord>& runs) {
    file_ = EncodedFile(1, width, runs);
    at_ = korv::six_rn::kHeaderSize;
    reader_ = std::make_unique<EncodedLineReader>(buffer_.data(),
                                                  int32_t(file_.size() - korv::six_rn::kHeaderSize),
                                                  width, [this](uint8_t* into, uint32_t count) {
                                                    ++reads_;
                                                    if (at_ + count > file_.size())
                                                      return int(pc::dos::kDiskReadError);
                                                    std::memcpy(into, file_.data() + at_, count);
                                                    at_ += count;
                                                    return 0;
                                                  });
  }

  // Red of each of the first `n` pixels of the line.
  std::vector<int> Reds(int n) const {
    std::vector<int> reds;
    for (int p = 0; p < n; ++p) reds.push_back(line_[3 * p + 2]);
    return reds;
  }

  std::vector<uint8_t> file_;
  size_t at_ = 0;
  int reads_ = 0;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kFileBufferSize);
  std::vector<uint8_t> line_ = std::vector<uint8_t>(kLineBufferSize);
  std::unique_ptr<EncodedLineReader> reader_;
};

TEST_F(LineReading, RecordsCoverTheWidthAndCountZeroPaintsNothing) {
  Open(5, {{1, 0, 0, 2}, {2, 0, 0, 0}, {3, 0, 0, 3}, {4, 0, 0, 5}});
  ASSERT_EQ(reader_->PaintLine(line_.data()), 0);
  EXPECT_EQ(Reds(6), (std::vector<int>{1, 1, 3, 3, 3, 0}));
  ASSERT_EQ(reader_->PaintLine(line_.data()), 0);
  EXPECT_EQ(Reds(6), (std::vector<int>{4, 4, 4, 4, 4, 0}));
  EXPECT_EQ(line_[0], 0);  // blue byte
  EXPECT_EQ(line_[1], 0);  // green byte
}

TEST_F(LineReading, RecordRunningPastTheWidthEndsTheLineAndIsCutThere) {
  // Nothing of a line is painted right of its width, nor beyond the screen.
  Open(3, {{9, 0, 0, 1}, {8, 0, 0, 500}, {7, 0, 0, 3}});
  ASSERT_EQ(reader_->PaintLine(line_.data()), 0);
  EXPECT_EQ(Reds(5), (std::vector<int>{9, 8, 8, 0, 0}));
  ASSERT_EQ(reader_->PaintLine(line_.data()), 0);
  EXPECT_EQ(Reds(5), (std::vector<int>{7, 7, 7, 0, 0}));

  Open(800, {{5, 0, 0, 700}, {6, 0, 0, 100}, {4, 0, 0, 800}});
  ASSERT_EQ(reader_->PaintLine(line_.data()), 0);
  EXPECT_TRUE(
      std::all_of(line_.begin() + 2, line_.end(), [](uint8_t b) { return b == 5 || b == 0; }));
  EXPECT_EQ(line_[3 * 639 + 2], 5);
  ASSERT_EQ(reader_->PaintLine(line_.data()), 0);  // the skipped rest was read
  EXPECT_EQ(line_[3 * 639 + 2], 4);
}

TEST_F(LineReading, FullBuffersAreRefilledBetweenRecords) {
  // 10922 records fill the buffer exactly; the next comes from a second read.
  std::vector<RunRecord> runs;
  for (int i = 0; i < 10925; ++i) runs.push_back({uint8_t(i % 251), 0, 0, 1});
  Open(1, runs);
  for (int i = 0; i < 10925; ++i) {
    ASSERT_EQ(reader_->PaintLine(line_.data()), 0) << i;
    ASSERT_EQ(line_[2], i % 251) << i;
  }
  EXPECT_EQ(reads_, 2);
  EXPECT_EQ(reader_->PaintLine(line_.data()), pc::dos::kDiskReadError);
}

TEST_F(LineReading, FileEndingBeforeTheLineIsCompleteIsAReadError) {
  Open(10, {{1, 0, 0, 4}});
  EXPECT_EQ(reader_->PaintLine(line_.data()), pc::dos::kDiskReadError);

  // The last record cut short: its stale bytes are never taken for a record.
  Open(10, {{1, 0, 0, 4}, {2, 0, 0, 6}});
  file_.resize(file_.size() - 1);
  reader_ = std::make_unique<EncodedLineReader>(
      buffer_.data(), int32_t(file_.size() - korv::six_rn::kHeaderSize), 10,
      [this](uint8_t* into, uint32_t count) {
        std::memcpy(into, file_.data() + korv::six_rn::kHeaderSize, count);
        return 0;
      });
  EXPECT_EQ(reader_->PaintLine(line_.data()), pc::dos::kDiskReadError);

  // A read error of the file is passed on as it is.
  Open(10, {{1, 0, 0, 10}});
  reader_ = std::make_unique<EncodedLineReader>(buffer_.data(), 6, 10,
                                                [](uint8_t*, uint32_t) { return 5; });
  EXPECT_EQ(reader_->PaintLine(line_.data()), 5);
}

}  // namespace
}  // namespace rnview
