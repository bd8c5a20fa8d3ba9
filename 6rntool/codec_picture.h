// 6rntool's inputs read through the codec: the descriptor the tool holds as
// the codec's source, and a picture of the codec's readers offered to
// imgconv's encoders as the uncompressed TGA they take.
#pragma once

#include <memory>

#include "6rntool/input_files.h"
#include "base/expected.h"
#include "codec/picture.h"
#include "codec/six_rn_reader.h"
#include "imgconv/conv/picture_stream.h"

namespace sixrntool {

// The tool opens every size a header can say: it holds a row at a time,
// never the picture.
korv::codec::Options CodecOptions();

// The 6RN on the input's descriptor (borrowed: the Descriptor outlives the
// reader), its header read.
korv::Expected<std::unique_ptr<korv::codec::SixRnReader>> OpenSixRn(const Descriptor& input);

// The rows of a codec reader, top first, as the encoders ask for them.
class CodecPicture : public imgconv::PictureStream {
 public:
  explicit CodecPicture(std::unique_ptr<korv::codec::RowReader> rows);

 protected:
  bool DecodeRow(uint32_t y, uint8_t* bgr) override;

 private:
  std::unique_ptr<korv::codec::RowReader> rows_;
};

// A TGA of a kind the encoders do not read themselves, through the codec's
// TGA reader; its refusal in the tool's words.
korv::Expected<std::unique_ptr<CodecPicture>> OpenCodecTga(
    std::unique_ptr<korv::codec::Source> source);
korv::Expected<std::unique_ptr<CodecPicture>> OpenCodecTga(const Descriptor& input);

}  // namespace sixrntool
