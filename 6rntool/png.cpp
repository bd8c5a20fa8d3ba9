// png: a 6RN as a PNG for today's image viewers, its lines read from the
// file as the decoder finds them, shrunk on the way when asked.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "6rntool/run.h"
#include "6rntool/shrunk_rows.h"
#include "6rntool/verbs.h"
#include "codec/file_kind.h"
#include "imgconv/conv/conversion.h"
#include "png/png_writer.h"

namespace sixrntool {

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
  korv::six_rn::SixRnFile file;
  if (!PlausibleSixRn(input, inputFile, file)) return kRefused;
  if (file.facts().width == 0 || file.facts().height == 0) {
    Complain(input, imgconv::kNoPixels);  // a PNG has at least one pixel
    return kRefused;
  }
  // The lines are found as the decoder finds them, from the end of the
  // data, before the first one can be written.
  std::string error;
  if (!file.Index(error)) {
    Complain(input, "cannot be read: " + error);
    return kRefused;
  }
  const korv::six_rn::SixRnFacts& facts = file.facts();
  if (!facts.fault.empty()) {
    Complain(input, "malformed: " + facts.fault);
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
  const korv::PngRowSource lines = [&](uint8_t* rgb) -> korv::Status {
    const std::string fault = file.ReadLine(rgb);
    if (fault.empty()) return {};
    rowsFailed = true;
    return korv::Error{"changed while it was read: " + fault};
  };
  const PictureSize full{facts.width, facts.height};
  const PictureSize shown = c.size == 0 ? full : FitWithin(full, c.size);
  ShrunkRows shrunk(lines, full, shown);
  korv::PngOptions options;
  options.level = c.level;
  const korv::Status png =
      korv::WritePng(out, shown.width, shown.height,
                     shown.width == full.width && shown.height == full.height
                         ? lines
                         : korv::PngRowSource([&](uint8_t* rgb) { return shrunk.NextRow(rgb); }),
                     options);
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
