// encode: a TGA, PNG or JPEG into a 6RN through imgconv's encoders; the
// TGA files they do not read themselves (through the codec's TGA reader),
// and the other formats, reach them as the uncompressed TGA they take.
#include <unistd.h>

#include <memory>

#include "6rntool/codec_picture.h"
#include "6rntool/png_jpeg.h"
#include "6rntool/run.h"
#include "6rntool/verbs.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/tga.h"
#include "pc/dos/dos.h"

namespace sixrntool {
namespace {

// The first bytes of the input, as many as a TGA header, read once for
// every judge of them; `read` is pread's count (negative when it failed).
struct InputStart {
  uint8_t bytes[korv::tga::kHeaderSize] = {};
  ssize_t read = 0;
  size_t got() const { return read < 0 ? 0 : size_t(read); }
};

InputStart ReadStart(const Descriptor& input) {
  InputStart start;
  start.read = pread(input.get(), start.bytes, sizeof start.bytes, 0);
  return start;
}

// An input too short to hold any picture's header is said to be so,
// rather than refused for what its few bytes would make of a TGA header.
// One that cannot be read is left to the encoders' own read errors.
bool LongEnoughForAPicture(const std::string& path, const InputStart& start) {
  const ssize_t got = start.read;
  if (got < 0 || got == ssize_t(sizeof start.bytes)) return true;
  if (got == 0) {
    Complain(path, "empty file");
  } else {
    Complain(path, "too short to be a picture (" + std::to_string(got) +
                       (got == 1 ? " byte)" : " bytes)"));
  }
  return false;
}

// The reader for a picture the encoders do not read themselves (a PNG, a
// JPEG, a run-length, colour-mapped, grey or 15/16-bit TGA), or null with
// `error` empty for one they read.
std::unique_ptr<imgconv::PictureStream> OpenPicture(const Descriptor& input,
                                                    const InputStart& inputStart,
                                                    std::string& error) {
  const uint8_t* start = inputStart.bytes;
  const size_t got = inputStart.got();
  const bool png = LooksLikePng(start, got);
  if (png || LooksLikeJpeg(start, got)) {
    // The PNG and JPEG libraries read a stream of their own.
    korv::Expected<std::unique_ptr<LoadedPicture>> picture =
        OpenPngOrJpeg(png, input.ReopenPath());
    if (!picture) {
      error = picture.GetError().text;
      return nullptr;
    }
    return std::move(*picture);
  }
  // Unreadable files are left to the encoders' own read errors.
  if (got < sizeof inputStart.bytes ||
      imgconv::tga::IsConvertible(korv::tga::DecodeHeader(inputStart.bytes))) {
    return nullptr;
  }
  korv::Expected<std::unique_ptr<CodecPicture>> tga = OpenCodecTga(input);
  if (!tga) {
    error = tga.GetError().text;
    return nullptr;
  }
  return std::move(*tga);
}

}  // namespace

int Encode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  Descriptor inputFile;
  korv::PendingOutput pending;
  if (int status = Prepare(input, InputKind::kPicture, output, inputFile, pending);
      status != kSuccess) {
    return status;
  }
  const InputStart start = ReadStart(inputFile);
  if (!LongEnoughForAPicture(input, start)) return kRefused;
  std::string error;
  std::unique_ptr<imgconv::PictureStream> picture = OpenPicture(inputFile, start, error);
  if (!error.empty()) {
    Complain(input, error);
    return kRefused;
  }
  if (!StoreAvailable()) return kRefused;
  TerminalUi ui(input);
  const std::string inputName = ConverterName(input, false),
                    outputName = ConverterName(output, true);
  const imgconv::LongPath from(inputName), to(outputName);
  const pc::dos::HostFileLoan inputLoan(inputName, inputFile.get());
  const pc::dos::HostFileLoan outputLoan(outputName, pending.descriptor());
  // Rows as wide as a 6RN line: the tool has the memory for one.
  constexpr auto kWidest = imgconv::WidestRow::kSixRnLine;
  const korv::Status converted =
      picture != nullptr ? imgconv::ConvertTgaStreamTo6rn(*picture, from, to, !c.plain, ui, kWidest)
      : c.plain          ? imgconv::ConvertTgaToPlain6rn(from, to, ui, kWidest)
                         : imgconv::ConvertTgaToEncoded6rn(from, to, ui, kWidest);
  if (int status = Converted(input, output, converted, picture.get()); status != kSuccess) {
    return status;
  }
  return Finish(ui, pending, output);
}

}  // namespace sixrntool
