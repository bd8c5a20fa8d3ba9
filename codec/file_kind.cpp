/*
 * Names what a non-6RN file looks like by matching its opening bytes against signatures, then
 * testing for text. The descriptor overload gathers those bytes for the buffer overload, which
 * words ForeignKind's answer. An empty string means no objection.
 */
#include "codec/file_kind.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "codec/six_rn.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>

#include <cerrno>
#endif

namespace korv::codec {
namespace {

struct Signature {
  std::string_view bytes;
  const char* kind;
};

// Lengths are explicit because the TIFF marks contain a NUL, where a C-string length would stop
// early.
constexpr Signature kSignatures[] = {
    {{"\x89PNG\r\n\x1a\n", 8}, "a PNG file"},
    {{"\xff\xd8\xff", 3}, "a JPEG file"},
    {{"GIF87a", 6}, "a GIF file"},
    {{"GIF89a", 6}, "a GIF file"},
    {{"BM", 2}, "a BMP file"},
    {{"II*\0", 4}, "a TIFF file"},
    {{"MM\0*", 4}, "a TIFF file"},
};

// Letters, digits, punctuation, the white space of lines and UTF-8's
// bytes above 127; no control byte.
bool IsText(const uint8_t* head, size_t count) {
  // all_of is true for an empty range, so without this an empty file would count as text.
  if (count == 0) return false;
  return std::all_of(head, head + count, [](uint8_t b) {
    return b >= 0x20 ? b != 0x7f : b == '\t' || b == '\n' || b == '\r' || b == '\f';
  });
}

}  // namespace

std::string ForeignKind(const uint8_t* head, size_t count) {
  count = std::min(count, kKindBytes);
  if (count > six_rn::kLayoutOffset) {
    const uint8_t layout = head[six_rn::kLayoutOffset];
    if (layout == six_rn::kPlain || layout == six_rn::kEncoded) return "";
  }
  for (const Signature& s : kSignatures) {
    if (count >= s.bytes.size() && std::memcmp(head, s.bytes.data(), s.bytes.size()) == 0) {
      return s.kind;
    }
  }
  // Text comes last: a file holding just "GIF89a" would pass IsText too.
  return IsText(head, count) ? "a text file" : "";
}

std::string NotSixRnText(const uint8_t* head, size_t count) {
  const std::string kind = ForeignKind(head, count);
  return kind.empty() ? "" : "not a 6RN picture (it looks like " + kind + ")";
}

#if defined(__unix__) || defined(__APPLE__)
std::string NotSixRnText(int fd) {
  uint8_t head[kKindBytes];
  size_t got = 0;
  // pread may return less than asked: after 600 bytes, the next call asks for 424 at offset 600.
  while (got < sizeof head) {
    const ssize_t n = pread(fd, head + got, sizeof head - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  return NotSixRnText(head, got);
}
#endif

}  // namespace korv::codec
