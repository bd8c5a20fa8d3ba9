#include "imgconv/conv/conversion.h"

#include "imgconv/shell/decimal.h"

namespace imgconv {

void ShowErrorBox(ConversionUi& ui, std::string_view subject, std::string_view what,
                  std::string_view action) {
  ui.ShowBox(ConversionUi::Box::kRefusal, "ERROR", std::string(subject) + " " + std::string(what),
             " - can't " + std::string(action));
}

std::string TooWideText(uint32_t widest) {
  return "Image wider than " + IntToStr(int32_t(widest)) + " pixels not allowed";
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

void OutputFile::Create(std::string_view path) {
  if (int e = pc::dos::Create(path, handle_); e != 0) pc::dos::IoErrorStop(e);
}

void OutputFile::Write(const void* bytes, uint32_t count) {
  uint32_t written = 0;
  if (int e = pc::dos::Write(handle_, bytes, count, written); e != 0) pc::dos::IoErrorStop(e);
  if (written != count) pc::dos::IoErrorStop(pc::dos::kDiskWriteError);  // disk full
}

void OutputFile::Close() {
  if (int e = pc::dos::Close(handle_); e != 0) pc::dos::IoErrorStop(e);
}

}  // namespace imgconv
