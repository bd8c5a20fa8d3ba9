// What the two converters share: the output buffer written in pieces, the
// status text, and the refusals of pictures the store cannot take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "imgconv/conv/conversion_ui.h"
#include "pc/dos/dos.h"

namespace imgconv {

inline constexpr uint32_t kBufferSize = 64000;  // row, output and header buffers
inline constexpr uint32_t kPieceSize =
    60000;  // the converters make their output in pieces this big
inline constexpr uint8_t kEnter = 13;
inline constexpr char kArrow = '\x1A';

// Files at or beyond 2 GB cannot be positioned with the program's signed
// 32-bit file positions.
inline constexpr uint64_t kLargestFile = 0x7FFFFFFF;

inline constexpr std::string_view kNoPixels = "Image has a width or height of 0";
inline constexpr std::string_view kFileTooShort = "File shorter than its header says";
inline constexpr std::string_view kFileTooLarge = "Files of 2 GB or more not allowed";
inline constexpr std::string_view kInputError = "ERROR IN INPUT FILE.";

// "Image wider than N pixels not allowed".
std::string TooWideText(uint32_t widest);

// "6RN layout N not allowed (only 2 or 11)".
std::string UnknownLayoutText(uint8_t layout);

// "Line       IN -> OUT Xres = W Yres = H", the arrow being 1Ah.
std::string StatusText(std::string_view input, std::string_view output, uint16_t width,
                       uint16_t height);

// The output file and the buffer its pieces are made in. Any write
// failure is a DOS failure (conversion_failure.h), returned after the
// output written so far is deleted; the output also goes when the file is
// dropped unclosed (a conversion that failed otherwise) and at any end of
// the program before Close (unfinished_output.h).
//
// The converters make their output in pieces of about 60000 bytes; a disk
// takes writes of whole megabytes at megabyte boundaries much faster, so on
// a regular file each piece is made right behind the ones before it and
// the file written a megabyte at a time (the rest at Close). A device or a
// pipe gets each piece as it is done. The file's bytes are the same either
// way, and so is a failure: a full disk or any other write error stops the
// conversion with the same error and deletes the file, at the write that
// holds the failing piece.
class OutputFile {
 public:
  static constexpr uint32_t kGatherSize = 1 << 20;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  korv::Status Create(std::string_view path);
  // Where the piece being made goes, with room for kBufferSize bytes;
  // `fill` of them are made. It moves on every WritePiece.
  uint8_t* Piece() { return pieces_.get() + pieceStart_; }
  korv::Status WritePiece();
  // Bytes of their own as a piece, between pieces (fill is 0).
  korv::Status Write(const void* bytes, uint32_t count);
  korv::Status Close();

  uint32_t fill = 0;

 private:
  korv::Status WriteToFile(const void* bytes, uint32_t count);
  // The failure with `dosError`, the output deleted.
  korv::Error Fail(int dosError);
  void Discard();

  pc::dos::Handle handle_ = 0;
  bool open_ = false;
  std::string path_;
  bool gathering_ = false;
  // The pieces not yet written (at most kGatherSize bytes when gathering),
  // then the piece being made. Left uninitialised, so that a small picture
  // touches only the pages it fills.
  std::unique_ptr<uint8_t[]> pieces_{new uint8_t[kBufferSize]};
  uint32_t pieceStart_ = 0;
};

}  // namespace imgconv
