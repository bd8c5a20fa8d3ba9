// The codec's readers on arbitrary bytes in memory: the same bytes opened
// as a 6RN (header, the line index from the end, every line) and as a TGA
// (header, colour map, run-length index, every row), each picture's rows
// read in both channel orders and once more shrunk, under a budget small
// enough that every picture that opens is read quickly. A 6RN is also
// indexed in pieces and shrunk from its records, on the walk and from the
// lines, on threads: the same fault or the same bytes as the rows give.
#include <cstdint>
#include <memory>
#include <vector>

#include "codec/errors.h"
#include "codec/shrunk_rows.h"
#include "codec/six_rn_reader.h"
#include "codec/source.h"
#include "codec/tga_reader.h"

namespace {

using korv::codec::ErrorCode;
using korv::codec::RowReader;

constexpr uint64_t kBudget = 1 << 16;  // pixels

// Every row, the channel order changing from row to row; a failure stops
// the reading, and a reader may refuse only with an error of its own.
void ReadAll(RowReader& reader) {
  std::vector<uint8_t> row(size_t(reader.Width()) * 3);
  for (uint32_t y = 0; y < reader.Height(); ++y) {
    const korv::Status read = reader.ReadRow(
        row.data(), y % 2 == 0 ? korv::codec::PixelOrder::kRgb : korv::codec::PixelOrder::kBgr);
    if (!read) {
      if (read.GetError().code == int(ErrorCode::kArgument)) __builtin_trap();  // rows remain
      return;
    }
  }
  // Past the last row is the caller's mistake, said.
  if (reader.Height() > 0 &&
      reader.ReadRow(row.data()).GetError().code != int(ErrorCode::kArgument)) {
    __builtin_trap();
  }
}

void Shrink(RowReader& reader) {
  const korv::codec::PictureSize from{reader.Width(), reader.Height()};
  if (from.width == 0 || from.height == 0) return;
  const korv::codec::PictureSize to = korv::codec::FitWithin(from, 7);
  korv::codec::ShrunkRows shrunk([&](uint8_t* rgb) { return reader.ReadRow(rgb); }, from, to);
  std::vector<uint8_t> row(size_t(to.width) * 3);
  for (uint32_t y = 0; y < to.height; ++y) {
    if (!shrunk.NextRow(row.data())) return;
  }
}

// The rows of `to`, or nothing when a row fails.
std::vector<uint8_t> Rows(korv::codec::ShrunkRows& shrunk, korv::codec::PictureSize to) {
  std::vector<uint8_t> rows(size_t(to.width) * to.height * 3);
  for (uint32_t y = 0; y < to.height; ++y) {
    if (!shrunk.NextRow(&rows[size_t(y) * to.width * 3])) return {};
  }
  return rows;
}

void ShrinkSixRnEveryWay(const uint8_t* data, size_t size) {
  korv::codec::Options options;
  options.pixelBudget = kBudget;
  auto open = [&](unsigned threads) {
    options.threads = threads;
    return korv::codec::SixRnReader::Open(korv::codec::MemorySource(data, size), options);
  };
  auto plain = open(1), walked = open(3), lines = open(3);
  if (!plain) return;
  const korv::codec::PictureSize from{(*plain)->Width(), (*plain)->Height()};
  const korv::Status indexed = (*plain)->Index();
  if (from.width == 0 || from.height == 0) return;
  const korv::codec::PictureSize to = korv::codec::FitWithin(from, 7);
  korv::codec::ShrunkRows onTheWalk(**walked, to, 3);
  if (bool(onTheWalk.Prepare()) != bool(indexed)) __builtin_trap();
  if (!indexed) return;
  if (bool((*lines)->Index()) != bool(indexed)) __builtin_trap();
  korv::codec::ShrunkRows fromRows([&](uint8_t* rgb) { return (*plain)->ReadRow(rgb); }, from, to);
  korv::codec::ShrunkRows fromLines(**lines, to, 3);
  const std::vector<uint8_t> expected = Rows(fromRows, to);
  if (Rows(onTheWalk, to) != expected || Rows(fromLines, to) != expected) __builtin_trap();
}

template <typename Reader>
void Read(const uint8_t* data, size_t size, void (*use)(RowReader&)) {
  korv::codec::Options options;
  options.pixelBudget = kBudget;
  auto reader = Reader::Open(korv::codec::MemorySource(data, size), options);
  if (reader) use(**reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto use : {&ReadAll, &Shrink}) {
    Read<korv::codec::SixRnReader>(data, size, use);
    Read<korv::codec::TgaReader>(data, size, use);
  }
  ShrinkSixRnEveryWay(data, size);
  return 0;
}
