// decode: a 6RN into a 32- or 24-bit TGA through imgconv's decoder, the
// file's header and size checked first.
#include "6rntool/run.h"
#include "6rntool/verbs.h"
#include "imgconv/conv/converters.h"
#include "pc/dos/dos.h"

namespace sixrntool {

int Decode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  Descriptor inputFile;
  korv::PendingOutput pending;
  if (int status = Prepare(input, InputKind::kSixRn, output, inputFile, pending);
      status != kSuccess) {
    return status;
  }
  {
    std::unique_ptr<korv::codec::SixRnReader> file;
    if (!PlausibleSixRn(input, inputFile, file)) return kRefused;
    // DOS file positions end at 4 GB: a larger TGA could never be finished.
    const uint64_t tgaSize =
        18 + uint64_t(file->facts().width) * file->facts().height * (c.bits24 ? 3 : 4);
    if (tgaSize > 0xFFFFFFFF) {
      Complain(input, "the TGA would be " + std::to_string(tgaSize) +
                          " bytes, more than the 4 GB a file can have here");
      return kRefused;
    }
  }
  if (!StoreAvailable()) return kRefused;
  TerminalUi ui(input);
  const std::string inputName = ConverterName(input, false),
                    outputName = ConverterName(output, true);
  const pc::dos::HostFileLoan inputLoan(inputName, inputFile.get());
  const pc::dos::HostFileLoan outputLoan(outputName, pending.descriptor());
  const korv::Status converted = imgconv::Convert6rnToTga(
      imgconv::LongPath(inputName), imgconv::LongPath(outputName), !c.bits24, ui);
  if (int status = Converted(input, output, converted); status != kSuccess) return status;
  const int finished = Finish(ui, pending, output);
  if (finished == kSuccess) {
    WarnOddities(input, korv::codec::OdditiesText(ui.unusedBytes(), ui.emptyRuns()));
  }
  return finished;
}

}  // namespace sixrntool
