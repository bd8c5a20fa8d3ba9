// The two files of a run: the font, read whole into memory so every later
// read is checked against the bytes really there, and the KQ file being
// written. The KQ file is written aside and moved into place by CloseFiles,
// so an older file of its name stays until the new one is complete. Reads
// and writes that fail return the error (its text the message, its code the
// exit code); the program's Main ends the run with it through ErrorExit,
// which closes both files and gives up the file aside, so no partial font
// is left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace ttf2kq {

// Exit codes; each error exit prints its message unless the run is silent.
enum ExitCode : int {
  kSuccess = 0,
  kUsage = 1,
  kSameName = 2,
  kInputNotOpened = 3,
  kOutputNotCreated = 4,
  kMissingHead = 10,
  kBadMagic = 11,
  kMissingCmap = 20,
  kNoEncodingTable = 21,
  kMissingLoca = 30,
  kMissingHhea = 40,
  kMissingGlyf = 40,  // shares the code of hhea
  kMissingHmtx = 50,
  kFontIncomplete = 60,
  kFailedMalloc = 99,
  kReadError = 201,
  kWriteError = 202,
  kInputSeekError = 211,
  kOutputSeekError = 212,
};

// Starts a run: no files open, messages shown unless `silent`.
void BeginRun(bool silent);

// Writes `text` to standard output unless the run is silent.
void Say(std::string_view text);

// The error of a code whose message is fixed (11, 21, 60, 99, 201, 202,
// 211, 212).
korv::Error FixedError(int code);

// Ends the program with `code` after `message`, closing both files and
// deleting the KQ file once it has been created. For the program's Main.
[[noreturn]] void ErrorExit(int code, std::string_view message);
[[noreturn]] void ErrorExit(const korv::Error& error);

// Opens the font and reads it whole; code 3 when it cannot be opened, the
// read error when its bytes cannot all be read.
korv::Status OpenInput(const std::string& name);
// Creates the KQ file aside (a device or FIFO is written into directly);
// code 4 on failure.
korv::Status CreateOutput(const std::string& name);
// Closes both files at the end of a successful run and puts the KQ file in
// place; the write error when that fails.
korv::Status CloseFiles();

uint64_t InputSize();
// The `count` input bytes at `position`, which must end at or before `limit`
// (the end of the table being read) and inside the file, else the read
// error. A position that cannot be sought (beyond 4 GB) is the seek error.
korv::Expected<const uint8_t*> ReadInput(uint64_t position, uint64_t count, uint64_t limit);
korv::Expected<uint16_t> ReadInput16(uint64_t position, uint64_t limit);
korv::Expected<uint32_t> ReadInput32(uint64_t position, uint64_t limit);

korv::Status WriteOutput(const void* bytes, size_t count);
korv::Status SeekOutput(uint32_t position);

}  // namespace ttf2kq
