// 6rntool: converts and shows 6RN pictures from the command line.
#include <string>
#include <vector>

#include "6rntool/sixrntool.h"
#include "pc/dos/dos.h"
#ifdef KORV_PNG_JPEG_LINKED_IN
#include "6rntool/png_jpeg.h"
#include "6rntool/png_jpeg/png_jpeg_table.h"
#endif

int main(int argc, char** argv) {
#ifdef KORV_PNG_JPEG_LINKED_IN
  sixrntool::UseLinkedPngJpeg(sixrntool::PngJpegTable());  // a sanitized build
#endif
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return sixrntool::Main(arguments); });
}
