#include "6rntool/sixrntool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "6rntool/command_line.h"
#include "6rntool/jpeg_reader.h"
#include "6rntool/png_reader.h"
#include "6rntool/shrunk_rows.h"
#include "6rntool/terminal_ui.h"
#include "6rntool/tga_reader.h"
#include "png/png_writer.h"
#include "common/pending_output.h"
#include "codec/six_rn.h"
#include "common/six_rn_file.h"
#include "common/unnamed_file.h"
#include "imgconv/conv/conversion.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/image_store.h"
#include "pc/dos/dos.h"

namespace sixrntool {
namespace {

using korv::six_rn::ExamineSixRn;
using korv::six_rn::OdditiesText;
using korv::six_rn::SixRnFacts;
using korv::six_rn::SixRnFile;

std::string DosErrorText(int error) {
  if (error == pc::dos::kAccessDenied) return "access denied";
  return "DOS error " + std::to_string(error);
}

std::string WriteFailure(int cause) {
  if (cause == ENOSPC || cause == EDQUOT) return "cannot be written: disk full";
  return "cannot be written" + (cause == 0 ? "" : ": " + std::string(std::strerror(cause)));
}

// The converters hold paths of at most 255 characters and would cut a
// longer one, so such paths are refused rather than shortened.
bool FitsConverter(const std::string& path) {
  if (path.size() <= imgconv::LongPath::kCapacity) return true;
  Complain(path, "path longer than 255 characters");
  return false;
}

// File names are host paths, taken exactly as given; one ending in '/'
// names a folder, whatever the part before it is.
bool NamesAFile(const std::string& path) {
  if (path.empty() || path.back() != '/') return true;
  Complain(path, "ends in '/': name a file, not a folder");
  return false;
}

// Why `path` could not be opened, in the words the tool has always used.
std::string OpenFailure(int cause, const std::string& path) {
  switch (cause) {
    case ENOENT: {
      const size_t slash = path.rfind('/');
      struct stat folder;
      const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
      const bool inFolder = slash == std::string::npos ||
                            (stat(parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode));
      return inFolder ? "file not found" : "path not found";
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return "path not found";
    case EACCES:
    case EPERM:
      return "access denied";
    default:
      return std::strerror(cause);
  }
}

// A descriptor the tool opened, closed with it.
class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  void Take(int fd) { fd_ = fd; }
  int get() const { return fd_; }
  // A name that opens the same file again, with a position of its own,
  // whatever became of the name it was opened by.
  std::string ReopenPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

// No input a verb takes is longer than this: a 6RN of 65535 x 65535 plain
// pixels. Standard input beyond it (an endless device) is refused.
constexpr uint64_t kLongestInput =
    korv::six_rn::kHeaderSize + uint64_t(korv::six_rn::kPlainPixelSize) * 65535 * 65535;

// Standard input from a pipe copied to an unnamed file in the temporary
// folder: the TGA and 6RN readers start from the end of their file.
bool SpoolStandardInput(Descriptor& input) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const int fd = korv::OpenUnnamedFile(folder);
  if (fd < 0) {
    Complain("-",
             "no temporary file for standard input in " + folder + ": " + std::strerror(errno));
    return false;
  }
  input.Take(fd);
  std::vector<uint8_t> chunk(1 << 20);
  uint64_t copied = 0;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Complain("-", std::string("cannot be read: ") + std::strerror(errno));
      return false;
    }
    if (got == 0) break;
    copied += uint64_t(got);
    if (copied > kLongestInput) {
      Complain("-", "longer than any picture 6rntool reads");
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(fd, chunk.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        Complain("-", "cannot be kept in " + folder + ": " + WriteFailure(errno));
        return false;
      }
      done += put;
    }
  }
  return lseek(fd, 0, SEEK_SET) == 0;
}

// Standard input as an input: a file given by the shell is read where it
// is, a pipe is copied first, and a device (a terminal, /dev/zero) is
// refused as a named one is.
bool OpenStandardInput(Descriptor& input) {
  struct stat info;
  if (fstat(STDIN_FILENO, &info) != 0) {
    Complain("-", std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return SpoolStandardInput(input);
  if (!S_ISREG(info.st_mode)) {
    Complain("-", "not a regular file");
    return false;
  }
  input.Take(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
  return input.get() >= 0;
}

// Opens an input the user named, which must be a readable file: a FIFO
// would hold the reads up, a device never end. "-" is standard input.
bool OpenInput(const std::string& path, Descriptor& input) {
  if (path == "-") return OpenStandardInput(input);
  if (!NamesAFile(path)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Complain(path, OpenFailure(errno, path));
    return false;
  }
  input.Take(fd);
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    Complain(path, "access denied");
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    Complain(path, "not a regular file");
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return true;
}

// Opens the input and starts the output of a conversion, which is never
// the input by another name (a hard or symbolic link): that is refused
// before anything is created. Returns kSuccess or kRefused.
int Prepare(const std::string& input, const std::string& output, Descriptor& inputFile,
            korv::PendingOutput& pending) {
  if (!FitsConverter(input) || !FitsConverter(output)) return kRefused;
  if (!OpenInput(input, inputFile) || !NamesAFile(output)) return kRefused;
  struct stat in, out;
  const bool toStandardOutput = output == "-";
  const int outputFound =
      toStandardOutput ? fstat(STDOUT_FILENO, &out) : stat(output.c_str(), &out);
  if (fstat(inputFile.get(), &in) == 0 && outputFound == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino) {
    Complain(output, "is the input file as well; name another output");
    return kRefused;
  }
  if (toStandardOutput && pc::dos::StartedClosed(STDOUT_FILENO)) {
    Complain("standard output", WriteFailure(EBADF));
    return kRefused;
  }
  const korv::Status begun =
      toStandardOutput ? pending.BeginStandardOutput() : pending.Begin("6rntool", output);
  if (!begun) {
    Complain(output, begun.GetError().text);
    return kRefused;
  }
  return kSuccess;
}

// The name the converters know a file by: its own, or for "-" which
// standard stream it is, so that input and output keep apart.
std::string ConverterName(const std::string& name, bool output) {
  if (name != "-") return name;
  return output ? "(standard output)" : "(standard input)";
}

// What was printed on standard output reached it; otherwise the run fails
// with a message on standard error.
int Delivered(int status) {
  return pc::dos::ConsoleDelivered("6rntool") ? status : kRefused;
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
                 const std::function<void()>& convert,
                 const imgconv::PictureStream* stream = nullptr) {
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
    Complain(output, WriteFailure(cause));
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
  if (const korv::Status committed = pending.Commit(); !committed) {
    Complain(output, committed.GetError().text);
    return kRefused;
  }
  return kSuccess;
}

// The reader for a picture the encoders do not read themselves (a PNG, a JPEG, a
// run-length, colour-mapped, grey or 15/16-bit TGA), or null with `error`
// empty for one they read.
std::unique_ptr<imgconv::PictureStream> OpenPicture(const std::string& path, std::string& error) {
  uint8_t start[18] = {};
  size_t got = 0;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
  }
  if (LooksLikePng(start, got)) {
    auto png = std::make_unique<PngReader>();
    if (const korv::Status opened = png->Open(path); !opened) {
      error = opened.GetError().text;
      return nullptr;
    }
    return png;
  }
  if (LooksLikeJpeg(start, got)) {
    auto jpeg = std::make_unique<JpegReader>();
    if (const korv::Status opened = jpeg->Open(path); !opened) {
      error = opened.GetError().text;
      return nullptr;
    }
    return jpeg;
  }
  // Short or unreadable files are left to the encoders' own refusals and
  // read errors.
  if (got < sizeof start || ConverterReadsTga(start)) return nullptr;
  auto tga = std::make_unique<TgaReader>();
  if (!tga->Open(path, error)) return nullptr;
  return tga;
}

int Encode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  Descriptor inputFile;
  korv::PendingOutput pending;
  if (int status = Prepare(input, output, inputFile, pending); status != kSuccess) return status;
  std::string error;
  std::unique_ptr<imgconv::PictureStream> picture = OpenPicture(inputFile.ReopenPath(), error);
  if (!error.empty()) {
    Complain(input, error);
    return kRefused;
  }
  if (!StoreAvailable()) return kRefused;
  TerminalUi ui(input);
  const std::string inputName = ConverterName(input, false),
                    outputName = ConverterName(output, true);
  const imgconv::LongPath from(inputName), to(outputName);
  const pc::dos::HostFileLoan inputLoan(inputName, inputFile.get());
  const pc::dos::HostFileLoan outputLoan(outputName, pending.descriptor());
  const int status = RunConverter(
      input, output,
      [&] {
        // Rows as wide as a 6RN line: the tool has the memory for one.
        constexpr auto kWidest = imgconv::WidestRow::kSixRnLine;
        if (picture != nullptr) {
          imgconv::ConvertTgaStreamTo6rn(*picture, from, to, !c.plain, ui, kWidest);
        } else if (c.plain) {
          imgconv::ConvertTgaToPlain6rn(from, to, ui, kWidest);
        } else {
          imgconv::ConvertTgaToEncoded6rn(from, to, ui, kWidest);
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
bool PlausibleSixRn(const std::string& path, const Descriptor& input, SixRnFile& file) {
  std::string error;
  if (!file.Open(input.ReopenPath(), error)) {
    Complain(path, error);
    return false;
  }
  const SixRnFacts& f = file.facts();
  std::string fault = f.fault;
  if (fault.empty() && f.encoded() && f.width > 0 && f.records < f.height) {
    fault =
        std::to_string(f.records) + " records cannot make " + std::to_string(f.height) + " lines";
  }
  if (fault.empty()) return true;
  Complain(path, "malformed: " + fault);
  return false;
}

void WarnOddities(const std::string& dosPath, const std::string& oddities) {
  if (!oddities.empty()) Complain(dosPath, "warning: " + oddities + " (converted as imgconv does)");
}

int Decode(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  Descriptor inputFile;
  korv::PendingOutput pending;
  if (int status = Prepare(input, output, inputFile, pending); status != kSuccess) return status;
  {
    SixRnFile file;
    if (!PlausibleSixRn(input, inputFile, file)) return kRefused;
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
  TerminalUi ui(input);
  const std::string inputName = ConverterName(input, false),
                    outputName = ConverterName(output, true);
  const pc::dos::HostFileLoan inputLoan(inputName, inputFile.get());
  const pc::dos::HostFileLoan outputLoan(outputName, pending.descriptor());
  const int status = RunConverter(input, output, [&] {
    imgconv::Convert6rnToTga(imgconv::LongPath(inputName), imgconv::LongPath(outputName), !c.bits24,
                             ui);
  });
  if (status != kSuccess) return status;
  const int finished = Finish(ui, pending, output);
  if (finished == kSuccess) WarnOddities(input, OdditiesText(ui.unusedBytes(), ui.emptyRuns()));
  return finished;
}

int Png(const Command& c) {
  const std::string& input = c.files[0];
  const std::string& output = c.files[1];
  Descriptor inputFile;
  korv::PendingOutput pending;
  if (int status = Prepare(input, output, inputFile, pending); status != kSuccess) return status;
  SixRnFile file;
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
  const SixRnFacts& facts = file.facts();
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
  errno = 0;
  const korv::Status png =
      korv::WritePng(out, shown.width, shown.height,
                     shown.width == full.width && shown.height == full.height
                         ? lines
                         : korv::PngRowSource([&](uint8_t* rgb) { return shrunk.NextRow(rgb); }),
                     options);
  // A write that failed leaves its mark in the stream's error state.
  bool written = png.HasValue() && std::fflush(out) == 0 && !std::ferror(out);
  int cause = errno;
  if (std::fclose(out) != 0 && written) {
    written = false;
    cause = errno;
  }
  if (!written) {
    Complain(rowsFailed ? input : output, rowsFailed ? png.GetError().text : WriteFailure(cause));
    return kRefused;
  }
  if (const korv::Status committed = pending.Commit(); !committed) {
    Complain(output, committed.GetError().text);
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
    Descriptor file;
    std::string error;
    SixRnFacts facts;
    if (!OpenInput(name, file)) {
      status = kRefused;
    } else if (!ExamineSixRn(file.ReopenPath(), facts, error)) {
      Complain(name, error);
      status = kRefused;
    } else {
      std::printf("%s\n", InfoLine(name, facts).c_str());
      if (!facts.fault.empty()) status = kRefused;
    }
  }
  return Delivered(status);
}

}  // namespace

int Main(const std::vector<std::string>& arguments) {
  // This run's wiring: none. No screen, ports, event pump, runner display
  // or console colours; each conversion only notes, for its own report,
  // why a stop ended it.
  // A reader that goes away makes a failed write, which is reported, rather
  // than the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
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
      return Delivered(kSuccess);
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
