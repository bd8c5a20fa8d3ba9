// The kind of a file that is plainly not a 6RN: each signature and text
// named, and a file with a 6RN layout byte never turned away.
#include "codec/file_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/six_rn.h"
#include "codec/tests/test_pictures.h"

namespace korv::codec::testing {
namespace {

Bytes Opening(std::string first, size_t size = kKindBytes) {
  Bytes bytes(first.begin(), first.end());
  bytes.resize(std::max(size, bytes.size()), 0);
  return bytes;
}

TEST(FileKind, NamesTheKindsA6RnIsTakenFor) {
  const struct {
    Bytes file;
    std::string kind;
  } cases[] = {
      {Opening("\x89PNG\r\n\x1a\n"), "a PNG file"},
      {Opening("\xff\xd8\xff\xe0"), "a JPEG file"},
      {Opening("GIF89a"), "a GIF file"},
      {Opening("GIF87a"), "a GIF file"},
      {Opening("BM"), "a BMP file"},
      {Opening(std::string("II*\0", 4)), "a TIFF file"},
      {Opening(std::string("MM\0*", 4)), "a TIFF file"},
      {Opening("\x89PNG\r\n\x1a\n", 40), "a PNG file"},  // shorter than a layout byte
      {Opening("[Board]\nPort=300\n", 17), "a text file"},
      {Opening("GIF8"), ""},  // no whole signature, zeros after
      {MakeSixRn(2, 1, six_rn::kEncoded, {}), ""},
      {Bytes{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ForeignKind(c.file.data(), c.file.size()), c.kind) << c.kind;
  }
  const Bytes png = Opening("\x89PNG\r\n\x1a\n");
  EXPECT_EQ(NotSixRnText(png.data(), png.size()), "not a 6RN picture (it looks like a PNG file)");
}

TEST(FileKind, AValidLayoutByteIsA6RnWhateverComesFirst) {
  for (uint8_t layout : {six_rn::kPlain, six_rn::kEncoded}) {
    Bytes file = Opening("\x89PNG\r\n\x1a\n");
    file[six_rn::kLayoutOffset] = layout;
    EXPECT_EQ(NotSixRnText(file.data(), file.size()), "");
    std::string text(kKindBytes, 'a');
    text[six_rn::kLayoutOffset] = char(layout);
    EXPECT_EQ(ForeignKind(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "");
  }
}

}  // namespace
}  // namespace korv::codec::testing
