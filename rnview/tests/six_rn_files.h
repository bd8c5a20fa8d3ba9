// Encoded 6RN files made for the viewer's tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "codec/six_rn.h"

namespace rnview {

// Turns a list of colour runs into the bytes of a 6RN file, header first, and writes such bytes to
// disk for the viewer to open.
struct RunRecord {
  uint8_t red, green, blue;
  uint16_t count;
};

inline std::vector<uint8_t> EncodedFile(uint16_t height, uint16_t width,
                                        const std::vector<RunRecord>& runs,
                                        uint8_t layout = korv::six_rn::kEncoded) {
  korv::six_rn::Header header = korv::six_rn::MakeHeader(height, width, layout);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  // Runs are not checked against width or height, so a test can make overrunning lines, counts of
  // 0 or a file that ends early.
  for (const RunRecord& run : runs) {
    uint8_t record[korv::six_rn::kRecordSize];
    korv::six_rn::WriteRecord(record, {run.red, run.green, run.blue, 0xFF, run.count});
    bytes.insert(bytes.end(), record, record + sizeof record);
  }
  return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes with this statement, so the file is complete before a test starts
  // the viewer.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace rnview
