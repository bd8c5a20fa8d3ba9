// What a file that is plainly not a 6RN picture looks like: the opening
// bytes of the picture formats a 6RN is confused with most (PNG, JPEG,
// GIF, BMP, TIFF) or text. A file whose layout byte is a 6RN layout is a
// 6RN for this purpose, whatever its first bytes are, so that nothing a
// 6RN reader reads today is turned away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korv::codec {

// The bytes looked at: the 6RN header's length.
inline constexpr size_t kKindBytes = 1024;

// "a PNG file", "a JPEG file", ..., "a text file", or "" when the first
// `count` bytes of a file (up to kKindBytes) may be a 6RN.
std::string ForeignKind(const uint8_t* head, size_t count);

// "not a 6RN picture (it looks like a PNG file)", or "".
std::string NotSixRnText(const uint8_t* head, size_t count);

#if defined(__unix__) || defined(__APPLE__)
// NotSixRnText of the first bytes of an open file, read where they are
// (its position is left alone); "" too when they cannot be read, which the
// reader that follows says.
std::string NotSixRnText(int fd);
#endif

}  // namespace korv::codec
