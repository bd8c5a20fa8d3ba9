#include "ttf2kq/files.h"

#include <memory>
#include <new>

#include "common/byte_order.h"
#include "pc/dos/dos.h"

namespace ttf2kq {
namespace {

constexpr uint64_t kLargestSeek = 0xFFFFFFFF;  // DOS file positions are 32-bit

struct RunFiles {
  bool silent = false;
  bool inputOpen = false;
  pc::dos::Handle input = 0;
  std::unique_ptr<uint8_t[]> inputBytes;
  uint64_t inputSize = 0;
  bool outputCreated = false;
  pc::dos::Handle output = 0;
  std::string outputName;
};

RunFiles files;

const char* FixedMessage(int code) {
  switch (code) {
    case kBadMagic:
      return "Header magic number is incorrect.  Aborting.\n";
    case kNoEncodingTable:
      return "Can't find encoding table.  Aborting.\n";
    case kFontIncomplete:
      return "Font is incomplete.  Aborted.\n";
    case kFailedMalloc:
      return "Failed malloc.  Aborting.\n";
    case kReadError:
      return "Error reading input file.  Aborting.\n";
    case kWriteError:
      return "Error writing to output file.  Aborting.\n";
    case kInputSeekError:
      return "Error seeking within input file.  Aborting.\n";
    case kOutputSeekError:
      return "Error seeking within output file.  Aborting.\n";
    default:
      return "";
  }
}

// Both files are closed; the run's silence lasts to its end.
void ForgetFiles() {
  bool silent = files.silent;
  files = RunFiles{};
  files.silent = silent;
}

}  // namespace

void BeginRun(bool silent) {
  files = RunFiles{};
  files.silent = silent;
}

void Say(std::string_view text) {
  if (!files.silent) pc::dos::ConsoleWrite(text);
}

void ErrorExit(int code, std::string_view message) {
  Say(message);
  if (files.inputOpen) pc::dos::Close(files.input);
  if (files.outputCreated) {
    pc::dos::Close(files.output);
    pc::dos::Delete(files.outputName);
  }
  ForgetFiles();
  pc::dos::Terminate(code);
}

void ErrorExit(int code) {
  ErrorExit(code, FixedMessage(code));
}

void OpenInput(const std::string& name) {
  if (pc::dos::Open(name, pc::dos::Access::kRead, files.input) != pc::dos::kOk) {
    ErrorExit(kInputNotOpened, "Error opening input file: " + name + "\n");
  }
  files.inputOpen = true;
  uint32_t size = 0;
  if (pc::dos::FileSize(files.input, size) != pc::dos::kOk) ErrorExit(kReadError);
  files.inputBytes.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
  if (!files.inputBytes) ErrorExit(kFailedMalloc);
  uint32_t got = 0;
  if (pc::dos::Read(files.input, files.inputBytes.get(), size, got) != pc::dos::kOk ||
      got != size) {
    ErrorExit(kReadError);
  }
  files.inputSize = size;
}

void CreateOutput(const std::string& name) {
  pc::dos::Delete(name);  // a missing file is fine
  if (pc::dos::Create(name, files.output) != pc::dos::kOk) {
    ErrorExit(kOutputNotCreated, "Error opening output file: " + name + "\n");
  }
  files.outputCreated = true;
  files.outputName = name;
}

void CloseFiles() {
  if (files.inputOpen) pc::dos::Close(files.input);
  files.inputOpen = false;
  // Closing is the last chance for the system to report lost data.
  if (files.outputCreated && pc::dos::Close(files.output) != pc::dos::kOk) {
    files.outputCreated = false;
    pc::dos::Delete(files.outputName);
    ErrorExit(kWriteError);
  }
  ForgetFiles();
}

uint64_t InputSize() {
  return files.inputSize;
}

const uint8_t* ReadInput(uint64_t position, uint64_t count, uint64_t limit) {
  if (position > kLargestSeek) ErrorExit(kInputSeekError);
  uint64_t end = limit < files.inputSize ? limit : files.inputSize;
  if (position > end || count > end - position) ErrorExit(kReadError);
  return files.inputBytes.get() + position;
}

uint16_t ReadInput16(uint64_t position, uint64_t limit) {
  return korv::ReadBe16(ReadInput(position, 2, limit));
}

uint32_t ReadInput32(uint64_t position, uint64_t limit) {
  return korv::ReadBe32(ReadInput(position, 4, limit));
}

void WriteOutput(const void* bytes, size_t count) {
  uint32_t written = 0;
  if (pc::dos::Write(files.output, bytes, static_cast<uint32_t>(count), written) != pc::dos::kOk ||
      written != count) {
    ErrorExit(kWriteError);
  }
}

void SeekOutput(uint32_t position) {
  uint32_t reached = 0;
  if (pc::dos::Seek(files.output, static_cast<int32_t>(position), pc::dos::SeekFrom::kStart,
                    reached) != pc::dos::kOk) {
    ErrorExit(kOutputSeekError);
  }
}

}  // namespace ttf2kq
