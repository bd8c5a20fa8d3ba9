#include "6rntool/codec_picture.h"

#include "codec/source.h"
#include "codec/tga_reader.h"

namespace sixrntool {
namespace {

korv::Expected<std::unique_ptr<korv::codec::Source>> SourceOf(const Descriptor& input) {
  return korv::codec::DescriptorSource(input.get(), korv::codec::GatherLimit(CodecOptions()));
}

}  // namespace

korv::codec::Options CodecOptions() {
  korv::codec::Options options;
  options.pixelBudget = uint64_t(65535) * 65535;
  return options;
}

korv::Expected<std::unique_ptr<korv::codec::SixRnReader>> OpenSixRn(const Descriptor& input) {
  korv::Expected<std::unique_ptr<korv::codec::Source>> source = SourceOf(input);
  if (!source) return source.GetError();
  return korv::codec::SixRnReader::Open(std::move(*source), CodecOptions());
}

CodecPicture::CodecPicture(std::unique_ptr<korv::codec::RowReader> rows) : rows_(std::move(rows)) {
  SetPictureSize(uint16_t(rows_->Width()), uint16_t(rows_->Height()));
}

// The encoders ask for the rows in order, so the reader's next row is row y.
bool CodecPicture::DecodeRow(uint32_t, uint8_t* bgr) {
  const korv::Status read = rows_->ReadRow(bgr, korv::codec::PixelOrder::kBgr);
  if (!read) error_ = read.GetError().text;
  return bool(read);
}

korv::Expected<std::unique_ptr<CodecPicture>> OpenCodecTga(
    std::unique_ptr<korv::codec::Source> source) {
  korv::Expected<std::unique_ptr<korv::codec::TgaReader>> tga =
      korv::codec::TgaReader::Open(std::move(source), CodecOptions());
  if (!tga) {
    korv::Error failure = tga.GetError();
    // The encoders' inputs are TGA, PNG or JPEG: too short for a TGA header
    // is none of the first two.
    if (failure.text == "shorter than a TGA header") {
      failure.text = "neither a TGA nor a PNG file (shorter than a TGA header)";
    }
    return failure;
  }
  return std::make_unique<CodecPicture>(std::move(*tga));
}

korv::Expected<std::unique_ptr<CodecPicture>> OpenCodecTga(const Descriptor& input) {
  korv::Expected<std::unique_ptr<korv::codec::Source>> source = SourceOf(input);
  if (!source) return source.GetError();
  return OpenCodecTga(std::move(*source));
}

}  // namespace sixrntool
