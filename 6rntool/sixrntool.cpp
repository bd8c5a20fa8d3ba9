#include "6rntool/sixrntool.h"

#include <sys/stat.h>

#include <cstdio>

#include "6rntool/command_line.h"
#include "6rntool/pending_output.h"
#include "6rntool/png_writer.h"
#include "6rntool/six_rn_file.h"
#include "6rntool/terminal_ui.h"
#include "common/six_rn.h"
#include "imgconv/conv/conversion.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/image_store.h"
#include "pc/dos/dos.h"

namespace sixrntool {
namespace {

std::string DosErrorText(int error) {
  switch (error) {
    case pc::dos::kFileNotFound:
      return "file not found";
    case pc::dos::kPathNotFound:
      return "path not found";
    case pc::dos::kAccessDenied:
      return "access denied";
    case pc::dos::kInvalidDrive:
      return "invalid drive (not in PC_DRIVES)";
    default:
      return "DOS error " + std::to_string(error);
  }
}

// The converters hold paths of at most 255 characters and would cut a
// longer one, so such paths are refused rather than shortened.
bool FitsConverter(const std::string& path) {
  if (path.size() <= imgconv::LongPath::kCapacity) return true;
  Complain(path, "path longer than 255 characters");
  return false;
}

// The host file of an input the user named, which must be a readable file.
bool FindInput(const std::string& dosPath, std::string& hostPath) {
  pc::dos::Handle handle = 0;
  int error = pc::dos::Open(dosPath, pc::dos::Access::kRead, handle);
  if (error == pc::dos::kOk) {
    pc::dos::Close(handle);
    error = pc::dos::HostPath(dosPath, hostPath);
  }
  if (error == pc::dos::kOk) return true;
  Complain(dosPath, DosErrorText(error));
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Resolves the input and output of a conversion and starts the output
// under its temporary name. Returns kSuccess or the exit status.
int Prepare(const std::string& input, const std::string& output, std::string& inputHost,
            PendingOutput& pending) {
  if (!FitsConverter(input) || !FitsConverter(output)) return kRefused;
  if (!FindInput(input, inputHost)) return kRefused;
  std::string outputHost;
  if (int error = pc::dos::HostPath(output, outputHost); error != pc::dos::kOk) {
    Complain(output, DosErrorText(error));
    return kRefused;
  }
  if (SameFile(inputHost, outputHost)) {
    Complain(output, "is the input file as well; name another output");
    return kUsageError;
  }
  std::string error;
  if (!pending.Begin(outputHost, error)) {
    Complain(output, error);
    return kRefused;
  }
  if (pending.temporaryPath().size() > imgconv::LongPath::kCapacity) {
    Complain(output, "path too long for the temporary file beside it");
    return kRefused;
  }
  return kSuccess;
}

// The store failure screen waits for a key and clears the terminal, which
// has no place in a tool run from scripts: the store is checked up front.
bool StoreAvailable() {
  uint16_t largestKb = 0, totalKb = 0;
  uint8_t status = imgconv::QueryStoreSpace(largestKb, totalKb);
  if (status == 0 && largestKb < imgconv::kStoreSmallestBlockKb) status = imgconv::kStoreTooLittle;
  if (status == 0) return true;
  Complain("", "no extended memory for the image store: " + imgconv::StoreFailureReason(status) +
                   " (PC_XMS_KB)");
  return false;
}

int Finish(TerminalUi& ui, PendingOutput& pending, const std::string& output) {
  ui.EndStatus();
  if (ui.refused()) return kRefused;  // the pending output goes with `pending`
  std::string error;
  if (!pending.Commit(error)) {
    Complain(output, error);
    return kRefused;
  }
  return kSuccess;
}

int Encode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  std::string inputHost;
  PendingOutput pending;
  if (int status = Prepare(input, output, inputHost, pending); status != kSuccess) return status;
  if (!StoreAvailable()) return kRefused;
  TerminalUi ui(input, pending.temporaryPath(), output);
  const imgconv::LongPath from(input), to(pending.temporaryPath());
  if (c.plain) {
    imgconv::ConvertTgaToPlain6rn(from, to, ui);
  } else {
    imgconv::ConvertTgaToEncoded6rn(from, to, ui);
  }
  return Finish(ui, pending, output);
}

// The checks of `info`; a malformed file is refused before any output
// exists. (The decoder would take an unknown layout for an empty picture,
// and plain data that is too long or encoded lines beyond the height for
// part of the picture.)
bool SoundSixRn(const std::string& dosPath, const std::string& hostPath, SixRnFacts& facts) {
  std::string error;
  if (!ExamineSixRn(hostPath, facts, error)) {
    Complain(dosPath, error);
    return false;
  }
  if (facts.fault.empty()) return true;
  Complain(dosPath, "malformed: " + facts.fault);
  return false;
}

int Decode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  std::string inputHost;
  PendingOutput pending;
  if (int status = Prepare(input, output, inputHost, pending); status != kSuccess) return status;
  SixRnFacts facts;
  if (!SoundSixRn(input, inputHost, facts)) return kRefused;
  if (!StoreAvailable()) return kRefused;
  TerminalUi ui(input, pending.temporaryPath(), output);
  imgconv::Convert6rnToTga(imgconv::LongPath(input), imgconv::LongPath(pending.temporaryPath()),
                           !c.bits24, ui);
  return Finish(ui, pending, output);
}

class SixRnRows : public PngRowSource {
 public:
  explicit SixRnRows(SixRnFile& file) : file_(file) {}
  bool NextRow(uint8_t* rgb, std::string& error) override {
    error = file_.ReadLine(rgb);
    if (error.empty()) return true;
    error = "changed while it was read: " + error;
    failed_ = true;
    return false;
  }
  bool failed() const { return failed_; }

 private:
  SixRnFile& file_;
  bool failed_ = false;
};

int Png(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  std::string inputHost;
  PendingOutput pending;
  if (int status = Prepare(input, output, inputHost, pending); status != kSuccess) return status;
  SixRnFacts facts;
  if (!SoundSixRn(input, inputHost, facts)) return kRefused;
  if (facts.width == 0 || facts.height == 0) {
    Complain(input, imgconv::kNoPixels);  // a PNG has at least one pixel
    return kRefused;
  }
  SixRnFile file;
  std::string error;
  if (!file.Open(inputHost, error)) {
    Complain(input, error);
    return kRefused;
  }
  std::FILE* out = std::fopen(pending.temporaryPath().c_str(), "wb");
  if (out == nullptr) {
    Complain(output, "cannot be written");
    return kRefused;
  }
  SixRnRows rows(file);
  bool written = WritePng(out, facts.width, facts.height, rows, error);
  if (std::fclose(out) != 0 && written) {
    written = false;
    error = "cannot be written";
  }
  if (!written) {
    Complain(rows.failed() ? input : output, error);
    return kRefused;
  }
  if (!pending.Commit(error)) {
    Complain(output, error);
    return kRefused;
  }
  return kSuccess;
}

std::string InfoLine(const std::string& name, const SixRnFacts& f) {
  std::string line = name + ": ";
  if (f.headerComplete) {
    line += "width " + std::to_string(f.width) + ", height " + std::to_string(f.height) + ", ";
    line += f.plain() ? "plain" : f.encoded() ? "encoded" : "layout " + std::to_string(f.layout);
    line += ", " + std::to_string(f.dataLength) + " data bytes";
    if (f.encoded() && f.dataLength % korv::six_rn::kRecordSize == 0) {
      line += ", " + std::to_string(f.records) + " records";
      if (f.fault.empty()) line += ", every line adds up to " + std::to_string(f.width);
    }
    if (!f.fault.empty()) line += ", ";
  }
  if (!f.fault.empty()) line += "malformed: " + f.fault;
  return line;
}

int Info(const Command& c) {
  int status = kSuccess;
  for (const std::string& name : c.files) {
    std::string hostPath, error;
    SixRnFacts facts;
    if (!FindInput(name, hostPath)) {
      status = kRefused;
    } else if (!ExamineSixRn(hostPath, facts, error)) {
      Complain(name, error);
      status = kRefused;
    } else {
      std::printf("%s\n", InfoLine(name, facts).c_str());
      if (!facts.fault.empty()) status = kRefused;
    }
  }
  return status;
}

}  // namespace

int Main(const std::vector<std::string>& arguments) {
  Command command;
  std::string problem;
  if (!ParseCommandLine(arguments, command, problem)) {
    Complain("", problem);
    std::fwrite(kSynopsis.data(), 1, kSynopsis.size(), stderr);
    return kUsageError;
  }
  // The run-time error stop reports on standard output, with the DOS
  // error number as the exit status; scripts look at standard error.
  pc::dos::AtTerminate([](int code) {
    if (code != kSuccess && code != kRefused && code != kUsageError) {
      Complain("", "stopped by run-time error " + std::to_string(code) + "; no output written");
    }
  });
  imgconv::DetectXmsDriver();
  switch (command.action) {
    case Action::kHelp:
      std::fwrite(kSynopsis.data(), 1, kSynopsis.size(), stdout);
      std::fwrite(kHelpDetails.data(), 1, kHelpDetails.size(), stdout);
      return kSuccess;
    case Action::kEncode:
      return Encode(command);
    case Action::kDecode:
      return Decode(command);
    case Action::kInfo:
      return Info(command);
    case Action::kPng:
      return Png(command);
  }
  return kUsageError;
}

}  // namespace sixrntool
