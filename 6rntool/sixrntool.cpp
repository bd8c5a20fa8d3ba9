#include "6rntool/sixrntool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "6rntool/command_line.h"
#include "6rntool/png_reader.h"
#include "6rntool/png_writer.h"
#include "6rntool/six_rn_file.h"
#include "6rntool/terminal_ui.h"
#include "6rntool/tga_reader.h"
#include "common/pending_output.h"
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
  int error = pc::dos::HostPath(dosPath, hostPath);
  // A FIFO would hang the open, a device never end: only files are read.
  struct stat info;
  if (error == pc::dos::kOk && stat(hostPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
      !S_ISDIR(info.st_mode)) {
    Complain(dosPath, "not a regular file");
    return false;
  }
  pc::dos::Handle handle = 0;
  if (error == pc::dos::kOk) error = pc::dos::Open(dosPath, pc::dos::Access::kRead, handle);
  if (error == pc::dos::kOk) pc::dos::Close(handle);
  if (error == pc::dos::kOk) return true;
  Complain(dosPath, DosErrorText(error));
  return false;
}

bool ReachableAsDosPath(const std::string& hostPath) {
  std::string back;
  return pc::dos::HostPath(hostPath, back) == pc::dos::kOk && back == hostPath;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string DosFolderOf(const std::string& dosPath) {
  const size_t end = dosPath.find_last_of("\\/:");
  return end == std::string::npos ? "" : dosPath.substr(0, end + 1);
}

// Resolves the input and output of a conversion and starts the output
// aside. `converterOutput` receives the DOS path the converters write to.
// Returns kSuccess or the exit status.
int Prepare(const std::string& input, const std::string& output, std::string& inputHost,
            korv::PendingOutput& pending, std::string& converterOutput) {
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
  if (!pending.Begin("6rntool", outputHost, error)) {
    Complain(output, error);
    return kRefused;
  }
  // With the working directory on a mapped drive, a host path given to the
  // DOS layer is taken from the drive's root: then the file aside gets a
  // name in the output's own DOS folder (a device keeps its own name).
  converterOutput = pending.writtenPath();
  if (!ReachableAsDosPath(converterOutput)) {
    if (pending.direct()) {
      converterOutput = output;
    } else if (!pending.Begin("6rntool", outputHost, error, false)) {
      Complain(output, error);
      return kRefused;
    } else {
      const std::string& aside = pending.writtenPath();
      converterOutput = DosFolderOf(output) + aside.substr(aside.rfind('/') + 1);
      std::string back;
      if (pc::dos::HostPath(converterOutput, back) != pc::dos::kOk || back != aside) {
        Complain(output, "its folder cannot be reached by a DOS path (PC_DRIVES)");
        return kRefused;
      }
    }
  }
  if (converterOutput.size() > imgconv::LongPath::kCapacity) {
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

// The converters end the program with the run-time error stop when a file
// cannot be read or written. Here that stop ends only the conversion: its
// report (on standard output, where scripts take info's lines) is kept
// off, and the file and the cause are named on standard error instead.
// A picture read from another format names its own read failures.
// Returns kSuccess or kRefused.
int RunConverter(const std::string& input, const std::string& output,
                 const std::function<void()>& convert, const PictureStream* stream = nullptr) {
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedOutput >= 0 && nowhere >= 0) dup2(nowhere, STDOUT_FILENO);
  if (nowhere >= 0) close(nowhere);
  int cause = 0;  // errno of the failed call, seen before anything else runs
  bool completed = false;
  int code = pc::dos::RunProgram([&] {
    pc::dos::AtTerminate([&](int) { cause = errno; });
    convert();
    completed = true;
    return kSuccess;
  });
  // Any other stop (the memory-failure screen ends with 0) left the output
  // unfinished.
  if (!completed && code == kSuccess) code = kRefused;
  std::fflush(stdout);
  if (savedOutput >= 0) {
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);
  }
  if (code == kSuccess) return kSuccess;
  if (code == pc::dos::kDiskReadError && stream != nullptr && !stream->error().empty()) {
    Complain(input, stream->error());
  } else if (code == pc::dos::kDiskReadError) {
    Complain(input,
             "cannot be read" + (cause == 0 ? "" : ": " + std::string(std::strerror(cause))));
  } else if (code == pc::dos::kDiskWriteError) {
    const bool full = cause == ENOSPC || cause == EDQUOT;
    Complain(output, full ? std::string("cannot be written: disk full")
                          : "cannot be written" +
                                (cause == 0 ? "" : ": " + std::string(std::strerror(cause))));
  } else if (code == kRefused) {
    Complain(input, "the conversion was stopped; no output written");
  } else {
    Complain(input + " -> " + output, "stopped: " + DosErrorText(code));
  }
  return kRefused;
}

int Finish(TerminalUi& ui, korv::PendingOutput& pending, const std::string& output) {
  ui.EndStatus();
  if (ui.refused()) return kRefused;  // the pending output goes with `pending`
  std::string error;
  if (!pending.Commit(error)) {
    Complain(output, error);
    return kRefused;
  }
  return kSuccess;
}

// The reader for a picture the encoders do not read themselves (a PNG, a
// run-length, colour-mapped, grey, 15/16-bit or top-first TGA), or null
// with `error` empty for one they read byte for byte.
std::unique_ptr<PictureStream> OpenPicture(const std::string& hostPath, std::string& error) {
  uint8_t start[18] = {};
  size_t got = 0;
  if (std::FILE* file = std::fopen(hostPath.c_str(), "rb")) {
    got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
  }
  if (LooksLikePng(start, got)) {
    auto png = std::make_unique<PngReader>();
    if (!png->Open(hostPath, error)) return nullptr;
    return png;
  }
  // Short or unreadable files are left to the encoders' own refusals and
  // read errors.
  if (got < sizeof start || ConverterReadsTga(start)) return nullptr;
  auto tga = std::make_unique<TgaReader>();
  if (!tga->Open(hostPath, error)) return nullptr;
  return tga;
}

int Encode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  std::string inputHost, written;  // `written`: the DOS path the converter writes to
  korv::PendingOutput pending;
  if (int status = Prepare(input, output, inputHost, pending, written); status != kSuccess) {
    return status;
  }
  std::string error;
  std::unique_ptr<PictureStream> picture = OpenPicture(inputHost, error);
  if (!error.empty()) {
    Complain(input, error);
    return kRefused;
  }
  if (!StoreAvailable()) return kRefused;
  TerminalUi ui(input, written, output);
  const imgconv::LongPath from(input), to(written);
  const int status = RunConverter(
      input, output,
      [&] {
        if (picture != nullptr) {
          imgconv::ConvertTgaStreamTo6rn(*picture, from, to, !c.plain, ui);
        } else if (c.plain) {
          imgconv::ConvertTgaToPlain6rn(from, to, ui);
        } else {
          imgconv::ConvertTgaToEncoded6rn(from, to, ui);
        }
      },
      picture.get());
  if (status != kSuccess) return status;
  return Finish(ui, pending, output);
}

// What the decoder would take for a picture that is not there (an unknown
// layout: an empty TGA) or finds only after writing most of it (plain data
// too short, encoded data with fewer records than lines) is refused from
// the header and the file size, before any output is written.
bool PlausibleSixRn(const std::string& dosPath, SixRnFile& file, const std::string& hostPath) {
  std::string error;
  if (!file.Open(hostPath, error)) {
    Complain(dosPath, error);
    return false;
  }
  const SixRnFacts& f = file.facts();
  std::string fault = f.fault;
  if (fault.empty() && f.encoded() && f.width > 0 && f.records < f.height) {
    fault =
        std::to_string(f.records) + " records cannot make " + std::to_string(f.height) + " lines";
  }
  if (fault.empty()) return true;
  Complain(dosPath, "malformed: " + fault);
  return false;
}

void WarnOddities(const std::string& dosPath, const std::string& oddities) {
  if (!oddities.empty()) Complain(dosPath, "warning: " + oddities + " (converted as imgconv does)");
}

int Decode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  std::string inputHost, written;  // `written`: the DOS path the converter writes to
  korv::PendingOutput pending;
  if (int status = Prepare(input, output, inputHost, pending, written); status != kSuccess) {
    return status;
  }
  {
    SixRnFile file;
    if (!PlausibleSixRn(input, file, inputHost)) return kRefused;
    // DOS file positions end at 4 GB: a larger TGA could never be finished.
    const uint64_t tgaSize =
        18 + uint64_t(file.facts().width) * file.facts().height * (c.bits24 ? 3 : 4);
    if (tgaSize > 0xFFFFFFFF) {
      Complain(input, "the TGA would be " + std::to_string(tgaSize) +
                          " bytes, more than the 4 GB a file can have here");
      return kRefused;
    }
  }
  if (!StoreAvailable()) return kRefused;
  TerminalUi ui(input, written, output);
  const int status = RunConverter(input, output, [&] {
    imgconv::Convert6rnToTga(imgconv::LongPath(input), imgconv::LongPath(written), !c.bits24, ui);
  });
  if (status != kSuccess) return status;
  const int finished = Finish(ui, pending, output);
  if (finished == kSuccess) WarnOddities(input, OdditiesText(ui.unusedBytes(), ui.emptyRuns()));
  return finished;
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

std::string WriteFailure(int cause) {
  if (cause == ENOSPC || cause == EDQUOT) return "cannot be written: disk full";
  return "cannot be written" + (cause == 0 ? "" : ": " + std::string(std::strerror(cause)));
}

int Png(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  std::string inputHost, unused;  // png writes the file aside itself
  korv::PendingOutput pending;
  if (int status = Prepare(input, output, inputHost, pending, unused); status != kSuccess) {
    return status;
  }
  SixRnFile file;
  if (!PlausibleSixRn(input, file, inputHost)) return kRefused;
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
  const SixRnFacts& facts = file.facts();
  if (!facts.fault.empty()) {
    Complain(input, "malformed: " + facts.fault);
    return kRefused;
  }
  std::FILE* out = std::fopen(pending.writtenPath().c_str(), "wb");
  if (out == nullptr) {
    Complain(output, WriteFailure(errno));
    return kRefused;
  }
  SixRnRows rows(file);
  errno = 0;
  bool written = WritePng(out, facts.width, facts.height, rows, error);
  int cause = errno;
  if (std::fclose(out) != 0 && written) {
    written = false;
    cause = errno;
  }
  if (!written) {
    Complain(rows.failed() ? input : output, rows.failed() ? error : WriteFailure(cause));
    return kRefused;
  }
  if (!pending.Commit(error)) {
    Complain(output, error);
    return kRefused;
  }
  WarnOddities(input, facts.Oddities());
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
    if (f.fault.empty() && !f.Oddities().empty()) line += ", " + f.Oddities();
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
