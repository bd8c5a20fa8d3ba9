// png: a 6RN as a PNG for today's image viewers, its lines read from the
// file as the decoder finds them, shrunk on the way when asked.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "6rntool/png_jpeg.h"
#include "6rntool/run.h"
#include "6rntool/verbs.h"
#include "codec/errors.h"
#include "codec/shrunk_rows.h"
#include "codec/file_kind.h"
#include "imgconv/conv/conversion.h"

namespace sixrntool {
namespace {

// The host refused a read: the codec's text already says "cannot be read".
bool IsReadError(const korv::Error& failure) {
  return failure.code == int(korv::codec::ErrorCode::kRead);
}

}  // namespace

int Png(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  Descriptor inputFile;
  korv::PendingOutput pending;
  if (int status = Prepare(input, InputKind::kSixRn, output, inputFile, pending);
      status != kSuccess) {
    return status;
  }
  if (const std::string other = korv::codec::NotSixRnText(inputFile.get()); !other.empty()) {
    Complain(input, other);
    return kRefused;
  }
  std::unique_ptr<korv::codec::SixRnReader> file;
  if (!PlausibleSixRn(input, inputFile, file)) return kRefused;
  if (file->facts().width == 0 || file->facts().height == 0) {
    Complain(input, imgconv::kNoPixels);  // a PNG has at least one pixel
    return kRefused;
  }
  const korv::codec::PictureSize full{file->facts().width, file->facts().height};
  const korv::codec::PictureSize shown = c.size == 0 ? full : korv::codec::FitWithin(full, c.size);
  const bool whole = shown.width == full.width && shown.height == full.height;
  // Shrunk straight from the records, on the walk that finds the lines
  // where it can, the lines never made into pixels.
  std::optional<korv::codec::ShrunkRows> shrunk;
  if (!whole) shrunk.emplace(*file, shown);
  // The lines are found as the decoder finds them, from the end of the
  // data, before the first one can be written.
  if (const korv::Status indexed = whole ? file->Index() : shrunk->Prepare(); !indexed) {
    const korv::Error& failure = indexed.GetError();
    if (failure.code == int(korv::codec::ErrorCode::kFormat)) {
      Complain(input, "malformed: " + failure.text);
    } else {
      Complain(input, IsReadError(failure) ? failure.text : "cannot be read: " + failure.text);
    }
    return kRefused;
  }
  const korv::codec::SixRnFacts& facts = file->facts();
  const korv::Expected<const PngJpegModule*> writer = LoadPngJpeg();
  if (!writer) {
    Complain(output, writer.GetError().text);
    return kRefused;
  }
  const int fd = fcntl(pending.descriptor(), F_DUPFD_CLOEXEC, 0);
  std::FILE* out = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (out == nullptr) {
    Complain(output, WriteFailure(errno));
    if (fd >= 0) close(fd);
    return kRefused;
  }
  bool rowsFailed = false;
  // The input's failure, in the words of this command.
  auto inputRow = [&](const korv::Status& read) -> korv::Status {
    if (read) return {};
    rowsFailed = true;
    const korv::Error& failure = read.GetError();
    return korv::Error{IsReadError(failure) ? failure.text
                                            : "changed while it was read: " + failure.text};
  };
  PngRequest request;
  request.file = out;
  request.width = shown.width;
  request.height = shown.height;
  request.level = c.level;
  request.nextRow = [&](uint8_t* rgb) {
    return inputRow(whole ? file->ReadRow(rgb) : shrunk->NextRow(rgb));
  };
  const korv::Status png = (*writer)->writePng(request);
  const bool closed = std::fclose(out) == 0;
  if (!png) {
    Complain(rowsFailed ? input : output, png.GetError().text);
    return kRefused;
  }
  if (!closed) {
    Complain(output, WriteFailure(errno));
    return kRefused;
  }
  if (const korv::Status committed = pending.Commit(); !committed) {
    Complain(output, committed.GetError().text);
    return kRefused;
  }
  WarnOddities(input, facts.Oddities());
  return kSuccess;
}

}  // namespace sixrntool
