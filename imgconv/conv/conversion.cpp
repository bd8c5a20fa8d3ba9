/*
 * Words the converters' messages and carries their output to disk, dropping the file if the
 * conversion doesn't reach the end. Callers run Create first, then fill Piece() and call
 * WritePiece, or pass bytes to Write, and finish with Close. Both ways of writing end in
 * WriteToFile, where a failure goes through Fail to Discard. The flag open_ tells the destructor
 * whether there is still a file to discard.
 */
#include "imgconv/conv/conversion.h"

#include <algorithm>
#include <cstring>

#include "imgconv/conv/conversion_failure.h"
#include "imgconv/conv/decimal.h"
#include "imgconv/conv/unfinished_output.h"

namespace imgconv {

void ShowErrorBox(ConversionUi& ui, std::string_view subject, std::string_view what,
                  std::string_view action) {
  ui.ShowBox(ConversionUi::Box::kRefusal, "ERROR", std::string(subject) + " " + std::string(what),
             " - can't " + std::string(action));
}

std::string TooWideText(uint32_t widest) {
  return "Image wider than " + IntToStr(int32_t(widest)) + " pixels not allowed";
}

std::string UnknownLayoutText(uint8_t layout) {
  return "6RN layout " + IntToStr(layout) + " not allowed (only 2 or 11)";
}

std::string StatusText(std::string_view input, std::string_view output, uint16_t width,
                       uint16_t height) {
  std::string text = "Line       ";
  text += input;
  text += ' ';
  text += kArrow;
  text += ' ';
  text += output;
  return text + " Xres = " + IntToStr(width) + " Yres = " + IntToStr(height);
}

OutputFile::~OutputFile() {
  if (open_) Discard();
}

korv::Status OutputFile::Create(std::string_view path) {
  if (int e = pc::dos::Create(path, handle_); e != 0) return DosFailure(e);
  open_ = true;
  path_ = path;
  WatchUnfinishedOutput(path);
  bool device = true;
  // A failed query counts as a device, so gathering is used only on a file known to be regular.
  gathering_ = pc::dos::IsDevice(handle_, device) == pc::dos::kOk && !device;
  if (gathering_) pieces_.reset(new uint8_t[kGatherSize + kBufferSize]);
  return {};
}

korv::Status OutputFile::WritePiece() {
  if (!gathering_) {
    KORV_TRY(WriteToFile(pieces_.get(), fill));
    fill = 0;
    return {};
  }
  // Seventeen pieces of 60000 bytes leave pieceStart_ at 1020000; the next makes it 1080000, so
  // 1048576 bytes are written and 31424 move to the front. One write is enough, as a piece holds
  // at most 64000 bytes, and pieceStart_ ends below a megabyte, leaving Piece() its full room.
  pieceStart_ += fill;
  fill = 0;
  // The file began empty and every write but the last is a whole
  // megabyte, so each one starts at a megabyte boundary.
  if (pieceStart_ >= kGatherSize) {
    KORV_TRY(WriteToFile(pieces_.get(), kGatherSize));
    pieceStart_ -= kGatherSize;
    std::memmove(pieces_.get(), pieces_.get() + kGatherSize, pieceStart_);
  }
  return {};
}

korv::Status OutputFile::Write(const void* bytes, uint32_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    fill = std::min(count, kBufferSize);
    std::memcpy(Piece(), from, fill);
    from += fill;
    count -= fill;
    KORV_TRY(WritePiece());
  }
  return {};
}

korv::Status OutputFile::Close() {
  // Without gathering pieceStart_ stays 0 and nothing is left to write. Bytes counted in fill but
  // not passed to WritePiece are not written here.
  if (pieceStart_ > 0) KORV_TRY(WriteToFile(pieces_.get(), pieceStart_));
  pieceStart_ = 0;
  ForgetUnfinishedOutput();
  if (int e = pc::dos::Close(handle_); e != 0) return Fail(e);
  open_ = false;
  return {};
}

korv::Status OutputFile::WriteToFile(const void* bytes, uint32_t count) {
  KeepWatchingSignals();
  uint32_t written = 0;
  int e = pc::dos::Write(handle_, bytes, count, written);
  if (e == 0 && written != count) e = pc::dos::kDiskWriteError;  // disk full
  if (e != 0) return Fail(e);
  return {};
}

korv::Error OutputFile::Fail(int dosError) {
  korv::Error failure = DosFailure(dosError);  // the host's cause, before anything else runs
  Discard();
  return failure;
}

void OutputFile::Discard() {
  // What was written is a picture cut short: it goes, and a device named
  // as the output is left alone (Delete refuses it).
  open_ = false;
  ForgetUnfinishedOutput();
  pc::dos::Close(handle_);
  pc::dos::Delete(path_);
}

}  // namespace imgconv
